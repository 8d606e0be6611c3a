#pragma once
// URLs for background fetches: built with percent-encoded query values, and shown in the log
// with the values of secret-looking query parameters masked.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cr {

using QueryParams = std::vector<std::pair<std::string, std::string>>;

// Every byte outside the unreserved set (letters, digits, - . _ ~) becomes %XX.
std::string percentEncode(std::string_view text);

// `base` with the parameters appended as a query, names and values percent-encoded; joins an
// existing query with '&', and keeps a fragment of the base after the query.
std::string urlWithQuery(std::string base, const QueryParams& params);

// The URL as a log line may show it: the value of every query parameter whose name ends with
// "key", "token", "secret", "password" or "signature" (any case, so "api_key", "access_token",
// "Key"), and a password in the user part, are replaced by "***". A parameter counts after
// the first '?' or '#', in a fragment too.
std::string maskedUrl(std::string_view url);

} // namespace cr
