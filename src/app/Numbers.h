#pragma once
// Numbers from the command line and from scenario lines: the whole text must be the number,
// in range and finite, or there is none. A caller says what it expected; these only judge.
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace cr {

template <class T>
std::optional<T> wholeNumber(std::string_view text, T lo, T hi) {
    T value{};
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end || value < lo || value > hi) return std::nullopt;
    return value;
}

// NaN and the infinities are never numbers here: they would be cast to integers or frame counts.
inline std::optional<double> decimalNumber(std::string_view text, double lo, double hi) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end || !std::isfinite(value) || value < lo || value > hi)
        return std::nullopt;
    return value;
}

} // namespace cr
