#include "platform/net/Url.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace cr {
namespace {

bool unreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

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
    std::string_view authority =
        url.substr(from, authorityEnd == std::string_view::npos ? url.npos : authorityEnd - from);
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
    // The query goes before a fragment: after it, the parameters would never be sent.
    const size_t hash = base.find('#');
    const std::string fragment = hash == std::string::npos ? "" : base.substr(hash);
    base.resize(base.size() - fragment.size());
    for (const auto& [name, value] : params) {
        if (base.find('?') == std::string::npos) base += '?';
        else if (base.back() != '?' && base.back() != '&')
            base += '&';
        base += percentEncode(name) + "=" + percentEncode(value);
    }
    return base + fragment;
}

std::string maskedUrl(std::string_view original) {
    std::string url = maskUserPassword(original);
    // Every name=value after the first '?' or '#' is a parameter here, in the fragment too: a
    // base may carry either, and a key appended to a base that ends in a fragment lands there.
    size_t at = url.find_first_of("?#");
    if (at == std::string::npos) return url;
    std::string out = url.substr(0, at);
    while (at < url.size()) {
        out += url[at++]; // '?', '#' or '&'
        const size_t nameEnd = std::min(url.find_first_of("=?#&", at), url.size());
        out.append(url, at, nameEnd - at);
        if (nameEnd == url.size() || url[nameEnd] != '=') {
            at = nameEnd;
            continue;
        }
        const bool secret = secretName(std::string_view(url).substr(at, nameEnd - at));
        const size_t valueEnd = std::min(url.find_first_of("?#&", nameEnd + 1), url.size());
        out += secret ? std::string("=***") : url.substr(nameEnd, valueEnd - nameEnd);
        at = valueEnd;
    }
    return out;
}

} // namespace cr
