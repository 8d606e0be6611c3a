/*
 * Tracks which weapons of a case have been kept, as flags per rarity level, and pays the reward
 * for a full set. The flags are rebuilt from the settings store on each call, either from the
 * stored text or, when that is absent or does not fit the case, from the inventory and the
 * journal. Keeping a weapon writes the text back; claiming reads the flags, then records and pays
 * the reward.
 */
#include "game/Collection.h"

#include <algorithm>

#include "game/Journal.h"
#include "platform/storage/SettingsStore.h"

namespace cr {

Collection Collection::emptyFor(const std::array<int32_t, 5>& sizes) {
    Collection c;
    for (size_t l = 0; l < sizes.size(); ++l) c.held[l].assign(static_cast<size_t>(std::max(sizes[l], 0)), false);
    return c;
}

std::array<int32_t, 5> Collection::sizesOf(const CasesSort::Case& c) {
    std::array<int32_t, 5> sizes{};
    for (int32_t l = 0; l < 5; ++l) sizes[static_cast<size_t>(l)] = static_cast<int32_t>(c.level(l)->size());
    return sizes;
}

// Walks the text once, with `at` on the next unread character. For sizes 2, 1, 1, 1, 1 the text
// "10-1-0-0-1" ends with `at` at 10, its full length. A level without weapons takes no characters
// but keeps its dash.
std::optional<Collection> Collection::parse(std::string_view text, const std::array<int32_t, 5>& sizes) {
    Collection c = emptyFor(sizes);
    size_t at = 0;
    for (size_t l = 0; l < c.held.size(); ++l) {
        if (l > 0) {
            if (at >= text.size() || text[at] != '-') return std::nullopt;
            ++at;
        }
        for (size_t w = 0; w < c.held[l].size(); ++w, ++at) {
            if (at >= text.size() || (text[at] != '0' && text[at] != '1')) return std::nullopt;
            c.held[l][w] = text[at] == '1';
        }
    }
    // Leftover characters mean the text was written for longer lists, so it is refused whole.
    if (at != text.size()) return std::nullopt;
    return c;
}

std::string Collection::text() const {
    std::string t;
    for (size_t l = 0; l < held.size(); ++l) {
        if (l > 0) t += '-';
        for (bool h : held[l]) t += h ? '1' : '0';
    }
    return t;
}

int32_t Collection::count() const {
    int32_t n = 0;
    for (const auto& level : held) n += static_cast<int32_t>(std::count(level.begin(), level.end(), true));
    return n;
}

int32_t Collection::size() const {
    int32_t n = 0;
    for (const auto& level : held) n += static_cast<int32_t>(level.size());
    return n;
}

bool Collection::has(int32_t level, int32_t weapon) const {
    if (level < 0 || level >= static_cast<int32_t>(held.size())) return false;
    const auto& list = held[static_cast<size_t>(level)];
    return weapon >= 0 && weapon < static_cast<int32_t>(list.size()) && list[static_cast<size_t>(weapon)];
}

bool Collection::add(int32_t level, int32_t weapon) {
    if (level < 0 || level >= static_cast<int32_t>(held.size())) return false;
    auto& list = held[static_cast<size_t>(level)];
    if (weapon < 0 || weapon >= static_cast<int32_t>(list.size())) return false;
    list[static_cast<size_t>(weapon)] = true;
    return true;
}

Collection Collection::of(SettingsStore& s, const CasesSort::Case& c, int32_t caseIndex) {
    const auto sizes = sizesOf(c);
    const std::string key = numberedKey(heldPrefix, caseIndex);
    // Text that does not parse, such as after a list changed its size, falls through to the
    // derivation below.
    if (s.hasKey(key))
        if (std::optional<Collection> stored = parse(s.getString(key), sizes)) return *stored;
    Collection derived = emptyFor(sizes);
    // Ids that do not parse or belong to another case are skipped. A weapon met in both sources
    // just sets the same flag twice.
    const auto take = [&](const std::string& item) {
        if (const std::optional<ItemId> id = parseItemId(item); id && id->caseIndex == caseIndex)
            derived.add(id->level, id->weapon);
    };
    forEachStoredEntry(s, [&](int32_t, const std::string& item) { take(item); });
    // A journal the file cannot give leaves the inventory's weapons.
    JournalTable::of(s).eachKeptItem(caseIndex, take);
    return derived;
}

// The first call for a case also stores what was derived from the save, and later reads then use
// that text. Indexes beyond the lists write nothing.
void Collection::keep(SettingsStore& s, const CasesSort::Case& c, const ItemId& id) {
    Collection held = of(s, c, id.caseIndex);
    if (held.add(id.level, id.weapon)) s.setString(numberedKey(heldPrefix, id.caseIndex), held.text());
}

bool Collection::paid(const SettingsStore& s, int32_t caseIndex) {
    return s.getInt(numberedKey(paidPrefix, caseIndex)) == 1;
}

bool Collection::claim(SettingsStore& s, const CasesSort::Case& c, int32_t caseIndex, const std::string& time) {
    if (paid(s, caseIndex) || !of(s, c, caseIndex).complete()) return false;
    JournalRow paid;
    paid.kind = JournalKind::Collection;
    paid.time = time;
    paid.caseIndex = caseIndex;
    // Read before addToBalance, so the row carries the balance from before the reward. With a key
    // price of 2.5 the reward is 25.
    paid.balance = storedBalance(s);
    paid.coins = moneySum(reward(c));
    JournalTable::of(s).add(std::move(paid));
    addToBalance(s, reward(c));
    // Without this mark the next claim would pay again, as the collection stays complete.
    s.setInt(numberedKey(paidPrefix, caseIndex), 1);
    addToCounter(s, completedKey, 1);
    return true;
}

} // namespace cr
