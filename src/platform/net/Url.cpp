#include "platform/net/Url.h"

#include <array>
#include <cctype>

namespace cr {
namespace {

bool unreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parameter names are compared decoded and in lower case, so "API%5FKey" is caught too.
std::string decodedLower(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            c = static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else if (c == '+') {
            c = ' ';
        }
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

bool secretName(std::string_view encodedName) {
    static const std::array<std::string_view, 5> endings{"key", "token", "secret", "password", "signature"};
    std::string name = decodedLower(encodedName);
    for (std::string_view e : endings)
        if (name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) return true;
    return false;
}

// "scheme://user:password@host..." -> "scheme://user:***@host...".
std::string maskUserPassword(std::string_view url) {
    size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::string(url);
    size_t from = scheme + 3;
    size_t authorityEnd = url.find_first_of("/?#", from);
    std::string_view authority = url.substr(from, authorityEnd == std::string_view::npos ? url.npos : authorityEnd - from);
    size_t at = authority.rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    size_t colon = authority.find(':');
    if (colon == std::string_view::npos || colon > at) return std::string(url);
    return std::string(url.substr(0, from + colon + 1)) + "***" + std::string(url.substr(from + at));
}

} // namespace

std::string percentEncode(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string urlWithQuery(std::string base, const QueryParams& params) {
    for (const auto& [name, value] : params) {
        if (base.find('?') == std::string::npos) base += '?';
        else if (base.back() != '?' && base.back() != '&') base += '&';
        base += percentEncode(name) + "=" + percentEncode(value);
    }
    return base;
}

std::string maskedUrl(std::string_view original) {
    std::string url = maskUserPassword(original);
    size_t query = url.find('?');
    if (query == std::string::npos) return url;
    size_t end = url.find('#', query);
    if (end == std::string::npos) end = url.size();
    std::string out = url.substr(0, query + 1);
    size_t at = query + 1;
    while (at <= end) {
        size_t next = url.find('&', at);
        if (next == std::string::npos || next > end) next = end;
        std::string_view part(url.data() + at, next - at);
        size_t eq = part.find('=');
        if (eq != std::string_view::npos && secretName(part.substr(0, eq)))
            out += std::string(part.substr(0, eq + 1)) + "***";
        else
            out += part;
        if (next < end) out += '&';
        at = next + 1;
    }
    return out + url.substr(end);
}

} // namespace cr
