#pragma once
// The text forms that pass through the stored settings: item ids, the sold marker and
// money texts, and the names of the keys.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cr {

inline constexpr const char* soldMarker = "e-e-e";

// "{0}-{1}-{2}": case index, rarity level, weapon index in plain decimal.
std::string fillItemId(int32_t caseIndex, int32_t level, int32_t weapon);
// Split at "-", empty pieces dropped.
std::vector<std::string> splitItemId(const std::string& text);
// A whole decimal number, or 0 for anything that does not parse.
int32_t parsePiece(const std::string& piece);

struct ItemId {
    int32_t caseIndex = 0;
    int32_t level = 0;
    int32_t weapon = 0;
};
// The first three pieces; none when the text has fewer (the game never writes such an entry).
std::optional<ItemId> parseItemId(const std::string& text);

// Two decimals, always a point, no thousands separator, then " $": 1 -> "1.00 $".
std::string moneyText(float amount);

// Stored keys that take a number: "key3", "InvId12", "achievement0".
inline std::string numberedKey(const char* prefix, int32_t n) { return prefix + std::to_string(n); }

} // namespace cr
