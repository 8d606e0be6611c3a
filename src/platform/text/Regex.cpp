/*
 * Compiles a pattern once with PCRE2 and tests whole texts against it. The constructor either
 * stores usable code or throws, so fullMatch uses the code without a check. Each call makes and
 * frees its own match data.
 */
#include "platform/text/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>

namespace cr {

struct Regex::Compiled {
    pcre2_code* code = nullptr;
    // pcre2_code_free ignores null, so the throw after a failed compile cleans up the same way.
    ~Compiled() { pcre2_code_free(code); }
};

namespace {

std::string errorText(int code) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(code, buffer, sizeof buffer);
    return reinterpret_cast<const char*>(buffer);
}

} // namespace

Regex::Regex(std::string_view pattern) : compiled(std::make_unique<Compiled>()) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    // ENDANCHORED with an anchored start makes every match a whole-text match.
    compiled->code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                      PCRE2_UTF | PCRE2_UCP | PCRE2_ANCHORED | PCRE2_ENDANCHORED, &error, &offset, nullptr);
    if (!compiled->code)
        throw std::invalid_argument("bad regular expression \"" + std::string(pattern) + "\" at " +
                                    std::to_string(offset) + ": " + errorText(error));
}

Regex::~Regex() = default;

bool Regex::fullMatch(std::string_view text) const {
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(compiled->code, nullptr);
    if (!data) throw std::bad_alloc();
    int rc = pcre2_match(compiled->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data, nullptr);
    pcre2_match_data_free(data);
    // No match and errors are both negative and read as false. Zero still means a match, with too
    // little room for its groups.
    return rc >= 0;
}

} // namespace cr
