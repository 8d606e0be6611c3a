#pragma once
// Floating-point from_chars and to_chars as the standard has them, for the web toolchain's
// libc++ 13, which lacks them (WebStandardLibrary.h puts them into std there). Plain header
// code, so that the desktop's tests hold them to its own library's answers.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace cr::web {

using std::errc;
using std::from_chars_result;
using std::string;
using std::to_chars_result;

namespace detail {

// strtod's C locale is the only one on the web; what it takes beyond from_chars (leading
// space or '+') is refused, and of "0x..." only the 0 is read.
template <class T, T (*parse)(const char*, char**)>
from_chars_result parseFloating(const char* first, const char* last, T& value) {
    const char* digits = first != last && *first == '-' ? first + 1 : first;
    if (digits == last || !(*digits == '.' || (*digits >= '0' && *digits <= '9') || *digits == 'i' || *digits == 'I' ||
                            *digits == 'n' || *digits == 'N'))
        return {first, errc::invalid_argument};
    if (last - digits > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) last = digits + 1;
    const string text(first, last);
    char* end = nullptr;
    errno = 0;
    const T parsed = parse(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* at = first + (end - text.c_str());
    if (errno == ERANGE) return {at, errc::result_out_of_range};
    value = parsed;
    return {at, errc()};
}

inline float toFloat(const char* s, char** end) { return strtof(s, end); }
inline double toDouble(const char* s, char** end) { return strtod(s, end); }

} // namespace detail

inline from_chars_result fromChars(const char* first, const char* last, double& value) {
    return detail::parseFloating<double, detail::toDouble>(first, last, value);
}

inline from_chars_result fromChars(const char* first, const char* last, float& value) {
    return detail::parseFloating<float, detail::toFloat>(first, last, value);
}

// The shortest digits that read back as `value`, written fixed or with an exponent, whichever
// is shorter (fixed on a tie), as the standard's to_chars does.
inline to_chars_result toChars(char* first, char* last, float value) {
    char text[64];
    if (value != value || value - value != 0) {
        snprintf(text, sizeof text, "%g", value);
    } else {
        char sci[32];
        for (int precision = 0;; ++precision) {
            snprintf(sci, sizeof sci, "%.*e", precision, static_cast<double>(value));
            if (strtof(sci, nullptr) == value || precision == 9) break;
        }
        // sci is [-]d[.ddd]e±XX: the digits and the exponent give the fixed form.
        const char* e = strchr(sci, 'e');
        const int exponent = atoi(e + 1);
        string digits;
        for (const char* c = sci; c != e; ++c)
            if (*c >= '0' && *c <= '9') digits += *c;
        string fixed = value < 0 ? "-" : "";
        if (exponent < 0) {
            fixed += "0." + string(static_cast<size_t>(-exponent - 1), '0') + digits;
        } else if (static_cast<size_t>(exponent) + 1 >= digits.size()) {
            // A whole number is written exactly: of the forms as short, the nearest.
            char whole[64];
            snprintf(whole, sizeof whole, "%.0f", static_cast<double>(value));
            fixed = whole;
        } else {
            fixed += digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
        }
        string scientific = value < 0 ? "-" : "";
        scientific += digits.substr(0, 1);
        if (digits.size() > 1) scientific += "." + digits.substr(1);
        char tail[16];
        snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
        scientific += tail;
        const string& shortest = scientific.size() < fixed.size() ? scientific : fixed;
        snprintf(text, sizeof text, "%s", shortest.c_str());
    }
    const size_t n = strlen(text);
    if (static_cast<size_t>(last - first) < n) return {last, errc::value_too_large};
    memcpy(first, text, n);
    return {first + n, errc()};
}

} // namespace cr::web
