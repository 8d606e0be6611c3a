#pragma once
// The text forms that pass through the stored settings: item ids, the sold marker and
// money texts, and the names of the keys.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/SettingsStore.h"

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
// The money text for a label of fixed width that shows a sum without bound (the balance, the
// inventory's value): from a thousand million on, two decimals of the leading digit and the
// power of ten, 1e20 -> "1.00e20 $"; below that the money text itself. A double, so that a
// sum of many floats (the journal's values) is shown as it is, beyond the range of a float.
std::string shortMoneyText(double amount);

// A share as a percentage with `decimals` decimals and " %": 0.1234 -> "12.3 %" with one.
// A share above 0 that would show as 0 reads "< 0.1 %" (one decimal), "< 0.01 %" (two).
std::string percentText(double share, int decimals);

// a + b, held at the int32 limits instead of wrapping.
int32_t saturatingAdd(int32_t a, int32_t b);
// Adds to a stored int counter, saturating.
void addToCounter(SettingsStore& s, const std::string& key, int32_t delta);

// "Balance" as the game reckons with it: NaN and the infinities read as 0. The game never writes
// them (its sums stop at the float limits), so one comes from a damaged file and names no amount;
// 0 neither invents money nor locks the player out of buying for good, and it shows as money.
float storedBalance(const SettingsStore& s);
// Adds to the balance as read above, held at the float limits instead of reaching infinity.
void addToBalance(SettingsStore& s, float delta);

// The keys stored for a case ("key" + index); a negative count reads as 0.
int32_t keyCount(const SettingsStore& s, int32_t caseIndex);
// Adds to that count as read above, saturating.
void addKeys(SettingsStore& s, int32_t caseIndex, int32_t delta);

// The numbers n of the stored "InvId" + n entries, ascending, from the store's list of them;
// only keys in the form the game writes them count ("InvId7", not "InvId07" or "InvId-5").
std::vector<int32_t> inventoryEntries(const SettingsStore& s);
// The last of them, without sorting them all; none when no entry is stored.
std::optional<int32_t> highestInventoryEntry(const SettingsStore& s);
// "inv_count" as far as the stored entries bear it out: below 0 it reads as 0, beyond the
// highest stored entry as that entry's number plus one. A damaged count can then neither
// hide an entry from the next keep nor make a reader walk billions of absent entries.
int32_t inventoryCount(const SettingsStore& s, const std::vector<int32_t>& entries);
// The same count from the store's list: while the count is within reach of the number of keys
// it is the highest entry below it plus one (the usual store holds every entry up to the
// count, so that is the count itself).
int32_t inventoryCount(const SettingsStore& s);
// Calls `visit(n, id)` for every stored entry below the bounded count, in entry order, with
// its id as getString reads it, from the store's list of the entries. The ids are the
// store's own: `visit` must not change or delete entries while the walk runs.
void forEachStoredEntry(const SettingsStore& s, const std::function<void(int32_t, const std::string&)>& visit);

// Stored keys that take a number: "key3", "InvId12", "achievement0".
inline std::string numberedKey(const char* prefix, int32_t n) { return prefix + std::to_string(n); }

} // namespace cr
