#pragma once
// What the luck journal says: the figures over its rows.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/SettingsStore.h"

namespace cr {

struct JournalFigures {
    int32_t openings = 0;  // rows that reached a drop
    int32_t keysSpent = 0; // every row: each opening spends one key
    double dropValue = 0;  // the prices of every drop
    double keptValue = 0;  // the prices of the drops kept, sold later or not
    std::optional<size_t> bestDrop; // the row of the dearest drop, the first of equals
    // Openings since the last red (level 3) and the last gold (level 4) drop; none: never.
    std::optional<int32_t> sinceRed;
    std::optional<int32_t> sinceGold;
    std::array<int32_t, 5> perRarity{};
    // The share of the drops that were of `level`; 0 before any drop.
    double share(size_t level) const { return openings ? static_cast<double>(perRarity[level]) / openings : 0; }
    // The balance when each key was spent, then `balanceNow`.
    std::vector<float> balances;
};

JournalFigures journalFigures(const Journal& rows, float balanceNow);

// The row of the opening that kept its drop in inventory entry `entry`, still kept.
std::optional<size_t> keptRowOfEntry(const Journal& rows, int32_t entry);

// Applies `change` to the journal's row `index`, when there is such a row.
template <class Change>
void changeJournalRow(SettingsStore& s, std::optional<size_t> index, Change change) {
    if (!index || *index >= s.journal().size()) return;
    JournalRow row = s.journal()[*index];
    change(row);
    s.setJournalRow(*index, std::move(row));
}

// The journal's shares have one decimal.
inline constexpr int journalShareDecimals = 1;

// "12" or, for none, "never".
std::string sinceText(const std::optional<int32_t>& openings);

} // namespace cr
