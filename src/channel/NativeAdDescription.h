#pragma once
// The host's text for a self-drawn native advert: entries separated by ";", each a key and a
// value separated by ",", e.g. "clickBnText,Play;logo,http://…/logo.png;img,…;icon,…".
#include <map>
#include <string>
#include <string_view>

namespace cr {

class NativeAdDescription {
public:
    // Keys and values stand as written (no trimming, keys case-sensitive). A value ends at
    // the next ","; an entry without "," or with an empty key is skipped; of a repeated key
    // the last entry counts.
    static NativeAdDescription parse(std::string_view text);

    // The value of `key`; empty when the description has none.
    const std::string& get(const std::string& key) const;
    const std::map<std::string, std::string>& entries() const { return values; }

private:
    std::map<std::string, std::string> values;
};

} // namespace cr
