/*
 * Turns item ids, counts and amounts into stored or shown text and back, and keeps damaged
 * settings from spreading. Balance and key changes start from the same repaired value that readers
 * get, then store a sum held at the type's limits. Inventory readers walk the store's list of
 * InvId keys, cut off at a count those keys must bear out.
 */
#include "game/SavedState.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace cr {

std::string fillItemId(int32_t caseIndex, int32_t level, int32_t weapon) {
    return std::to_string(caseIndex) + "-" + std::to_string(level) + "-" + std::to_string(weapon);
}

std::vector<std::string> splitItemId(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        // The end of the text stands in for a last dash, so the final piece takes the same path
        // and the loop then ends. A leading dash only makes an empty piece: "-5-2-3" gives 5, 2,
        // 3.
        size_t dash = text.find('-', start);
        if (dash == std::string::npos) dash = text.size();
        if (dash > start) pieces.push_back(text.substr(start, dash - start));
        start = dash + 1;
    }
    return pieces;
}

int32_t parsePiece(const std::string& piece) {
    int32_t v = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    // from_chars stops at the first character it cannot use, hence the check of the end: "12x"
    // gives 0, not 12, as does a number too large for int32.
    return ec == std::errc() && end == piece.data() + piece.size() ? v : 0;
}

std::optional<ItemId> parseItemId(const std::string& text) {
    auto p = splitItemId(text);
    if (p.size() < 3) return std::nullopt;
    // A piece that is no number becomes 0 and does not fail the parse, so soldMarker comes out as
    // 0-0-0; callers must compare with it first.
    return ItemId{parsePiece(p[0]), parsePiece(p[1]), parsePiece(p[2])};
}

int32_t saturatingAdd(int32_t a, int32_t b) {
    int32_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // Overflow needs two operands of one sign, so b alone tells which limit was passed.
    return b > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

void addToCounter(SettingsStore& s, const std::string& key, int32_t delta) {
    s.setInt(key, saturatingAdd(s.getInt(key), delta));
}

float storedBalance(const SettingsStore& s) {
    const float stored = s.getFloat("Balance");
    return std::isfinite(stored) ? stored : 0;
}

void addToBalance(SettingsStore& s, float delta) {
    constexpr float max = std::numeric_limits<float>::max();
    const float sum = storedBalance(s) + delta;
    s.setFloat("Balance", std::isinf(sum) ? std::copysign(max, sum) : sum);
}

int32_t keyCount(const SettingsStore& s, int32_t caseIndex) {
    return std::max(s.getInt(numberedKey("key", caseIndex)), 0);
}

void addKeys(SettingsStore& s, int32_t caseIndex, int32_t delta) {
    s.setInt(numberedKey("key", caseIndex), saturatingAdd(keyCount(s, caseIndex), delta));
}

namespace {

const NumberedKeys& storedEntries(const SettingsStore& s) { return s.numbered("InvId"); }

} // namespace

std::vector<int32_t> inventoryEntries(const SettingsStore& s) {
    std::vector<int32_t> entries;
    entries.reserve(storedEntries(s).size());
    storedEntries(s).forEach(int64_t{1} << 32, [&](int32_t n, const StoreValue&) { entries.push_back(n); });
    return entries;
}

std::optional<int32_t> highestInventoryEntry(const SettingsStore& s) { return storedEntries(s).highest(); }

int32_t inventoryCount(const SettingsStore& s, const std::vector<int32_t>& entries) {
    // The last entry is taken as the highest, so the list must be ascending. Entries 0, 1, 4 turn
    // a count of 50 into 5; int64 keeps the plus one from overflowing.
    const int64_t bearable = entries.empty() ? 0 : int64_t{entries.back()} + 1;
    return static_cast<int32_t>(std::clamp<int64_t>(s.getInt("inv_count"), 0, bearable));
}

int32_t inventoryCount(const SettingsStore& s) {
    const int32_t stored = s.getInt("inv_count");
    if (stored <= 0) return 0;
    // Within reach of the number of keys, the highest entry below the count bounds it.
    const bool withinReach = stored <= 2 * int64_t(s.size()) + 64;
    // With entries 0, 1, 2, 7 a count of 5 gives 3, from entry 2. A count of 1000000 in a small
    // store is out of reach, so entry 7 bounds it to 8.
    const std::optional<int32_t> highest = storedEntries(s).highest(withinReach ? stored : int64_t{1} << 32);
    return highest ? static_cast<int32_t>(std::min<int64_t>(stored, int64_t{*highest} + 1)) : 0;
}

// A value of another kind reads as the empty text, as getString gives it.
void forEachStoredEntry(const SettingsStore& s, const std::function<void(int32_t, const std::string&)>& visit) {
    static const std::string none;
    storedEntries(s).forEach(inventoryCount(s), [&](int32_t n, const StoreValue& value) {
        const auto* text = std::get_if<std::string>(&value);
        visit(n, text ? *text : none);
    });
}

std::string moneyText(float amount) {
    char buf[64];
    // The program never changes the C locale, so the separator is always a point.
    std::snprintf(buf, sizeof buf, "%.2f $", static_cast<double>(amount));
    // A small negative left by float arithmetic (1.0 + 5.0 - four key prices) rounds to zero
    // and would read "-0.00 $".
    if (std::string_view(buf) == "-0.00 $") return "0.00 $";
    return buf;
}

std::string percentText(double share, int decimals) {
    char text[32];
    const double step = std::pow(10.0, -decimals);
    // Below half a step the number would round to 0: with one decimal, 0.0004 is 0.04 %, under
    // 0.05, and reads "< 0.1 %". An exact 0 still prints "0.0 %".
    if (share > 0 && 100 * share < step / 2) {
        std::snprintf(text, sizeof text, "< %.*f %%", decimals, step);
        return text;
    }
    std::snprintf(text, sizeof text, "%.*f %%", decimals, 100 * share);
    return text;
}

std::string shortMoneyText(double amount) {
    double a = std::fabs(amount);
    // The negated test sends NaN to moneyText as well, away from the logarithm.
    if (!(a >= 1e9)) return moneyText(static_cast<float>(amount));
    int power = static_cast<int>(std::floor(std::log10(a)));
    double lead = a / std::pow(10.0, power);
    // 9.996 would print as 10.00: it is 1.00 of the next power.
    if (lead >= 9.995) lead /= 10, ++power;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%.2fe%d $", amount < 0 ? "-" : "", lead, power);
    return buf;
}

} // namespace cr
