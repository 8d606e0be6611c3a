#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace cr {

// A compiled regular expression over UTF-8 text. Character classes follow Unicode: \d is
// any decimal digit, not only 0-9.
class Regex {
public:
    explicit Regex(std::string_view pattern); // throws std::invalid_argument with the reason
    ~Regex();

    // The whole of `text` matches. Text that is not valid UTF-8 never matches.
    bool fullMatch(std::string_view text) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled;
};

} // namespace cr
