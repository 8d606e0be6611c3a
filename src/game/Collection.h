#pragma once
// A case's collection: every weapon of it kept at least once, and the reward for completing
// it, paid once.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/CasesSort.h"
#include "game/SavedState.h"

namespace cr {

class SettingsStore;

struct Collection {
    // + case index: per rarity level a "1" or "0" for each weapon in list order, the levels
    // parted by "-": "0110-101-10-01-1".
    static constexpr const char* heldPrefix = "Collected";
    // + case index: 1 once the reward for completing it has been paid.
    static constexpr const char* paidPrefix = "CollectionPaid";
    // The reward: the price of this many of the case's keys, and a badge on the profile.
    static constexpr float rewardKeys = 10;
    static constexpr const char* completedKey = "achievement6"; // the collections completed

    std::array<std::vector<bool>, 5> held; // by level, by weapon index

    // As many weapons per level as the case's lists hold, none of them kept.
    static Collection emptyFor(const std::array<int32_t, 5>& sizes);
    static std::array<int32_t, 5> sizesOf(const CasesSort::Case& c);
    // The text above for a case of those list sizes; none for any other text.
    static std::optional<Collection> parse(std::string_view text, const std::array<int32_t, 5>& sizes);
    std::string text() const;

    int32_t count() const; // the weapons kept
    int32_t size() const;  // the weapons of the case
    bool complete() const { return count() == size(); }
    bool has(int32_t level, int32_t weapon) const;
    // Marks a weapon of the case as kept; false for indexes beyond its lists.
    bool add(int32_t level, int32_t weapon);

    // Case `caseIndex`'s collection as stored. Until it is first stored (a save from before
    // collections), it is read off what the save holds: the weapons of that case in the
    // inventory's entries, and every drop of it the journal recorded as kept or later sold.
    static Collection of(SettingsStore& s, const CasesSort::Case& c, int32_t caseIndex);
    // Adds a weapon the player keeps and stores the collection.
    static void keep(SettingsStore& s, const CasesSort::Case& c, const ItemId& id);
    static bool paid(const SettingsStore& s, int32_t caseIndex);
    static float reward(const CasesSort::Case& c) { return rewardKeys * c.keyPrice; }
    // Pays a complete collection's reward into the balance once, with its journal row at
    // local time `time`; false when it is not complete or has been paid.
    static bool claim(SettingsStore& s, const CasesSort::Case& c, int32_t caseIndex, const std::string& time);
};

} // namespace cr
