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
    return ec == std::errc() && end == piece.data() + piece.size() ? v : 0;
}

std::optional<ItemId> parseItemId(const std::string& text) {
    auto p = splitItemId(text);
    if (p.size() < 3) return std::nullopt;
    return ItemId{parsePiece(p[0]), parsePiece(p[1]), parsePiece(p[2])};
}

int32_t saturatingAdd(int32_t a, int32_t b) {
    int32_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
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

std::optional<int32_t> keyNumber(std::string_view key, std::string_view prefix) {
    if (!key.starts_with(prefix)) return std::nullopt;
    const std::string_view digits = key.substr(prefix.size());
    if (digits.empty() || digits[0] == '-' || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    int32_t n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

namespace {

std::optional<int32_t> entryNumber(std::string_view key) { return keyNumber(key, "InvId"); }

} // namespace

std::vector<int32_t> inventoryEntries(const SettingsStore& s) {
    std::vector<int32_t> entries;
    for (const auto& [key, _] : s.all())
        if (auto n = entryNumber(key)) entries.push_back(*n);
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::optional<int32_t> highestInventoryEntry(const SettingsStore& s) {
    std::optional<int32_t> highest;
    for (const auto& [key, _] : s.all())
        if (auto n = entryNumber(key); n && (!highest || *n > *highest)) highest = n;
    return highest;
}

int32_t inventoryCount(const SettingsStore& s, const std::vector<int32_t>& entries) {
    const int64_t bearable = entries.empty() ? 0 : int64_t{entries.back()} + 1;
    return static_cast<int32_t>(std::clamp<int64_t>(s.getInt("inv_count"), 0, bearable));
}

namespace {

// Entry numbers up to this far are looked up one by one; beyond it listing the keys is cheaper.
bool withinReach(const SettingsStore& s, int64_t count) { return count <= 2 * int64_t(s.size()) + 64; }

} // namespace

int32_t inventoryCount(const SettingsStore& s) {
    const int32_t stored = s.getInt("inv_count");
    if (stored <= 0) return 0;
    if (!withinReach(s, stored)) return inventoryCount(s, inventoryEntries(s));
    for (int32_t n = stored; n-- > 0;)
        if (s.hasKey(numberedKey("InvId", n))) return n + 1;
    return 0;
}

void forEachStoredEntry(const SettingsStore& s, const std::function<void(int32_t, const std::string&)>& visit) {
    const int32_t count = inventoryCount(s);
    if (withinReach(s, count)) {
        // One pass over the stored keys puts each entry below the count at its number; looking
        // every number up took a hash lookup, a cache miss or two and a copy an entry. The
        // texts are read while their key is at hand and kept as an index among the distinct
        // ones (a few hundred weapons), so the walk in number order touches no stored key
        // again. A value of another kind reads as the empty text, as getString gives it.
        static const std::string none;
        std::vector<const std::string*> distinct;
        std::unordered_map<std::string_view, uint32_t> indexOf;
        std::vector<uint32_t> byNumber(static_cast<size_t>(count)); // 0: no entry, else the index + 1
        for (const auto& [key, value] : s.all())
            if (auto n = entryNumber(key); n && *n < count) {
                const auto* text = std::get_if<std::string>(&value);
                const std::string& id = text ? *text : none;
                auto [at, added] = indexOf.try_emplace(id, uint32_t(distinct.size()));
                if (added) distinct.push_back(&id);
                byNumber[static_cast<size_t>(*n)] = at->second + 1;
            }
        for (int32_t n = 0; n < count; ++n)
            if (uint32_t k = byNumber[static_cast<size_t>(n)]) visit(n, *distinct[k - 1]);
        return;
    }
    for (int32_t n : inventoryEntries(s)) {
        if (n >= count) break;
        visit(n, s.getString(numberedKey("InvId", n)));
    }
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
    if (share > 0 && 100 * share < step / 2) {
        std::snprintf(text, sizeof text, "< %.*f %%", decimals, step);
        return text;
    }
    std::snprintf(text, sizeof text, "%.*f %%", decimals, 100 * share);
    return text;
}

std::string shortMoneyText(double amount) {
    double a = std::fabs(amount);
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
