#include "game/Journal.h"

#include "game/Rarity.h"

namespace cr {

JournalFigures journalFigures(const Journal& rows, float balanceNow) {
    JournalFigures f;
    for (size_t i = 0; i < rows.size(); ++i) {
        const JournalRow& row = rows[i];
        ++f.keysSpent;
        f.balances.push_back(row.balance);
        if (!isRarity(row.rarity)) continue;
        ++f.openings;
        ++f.perRarity[static_cast<size_t>(row.rarity)];
        f.dropValue += row.price;
        if (row.fate != JournalFate::Left) f.keptValue += row.price;
        if (!f.bestDrop || row.price > rows[*f.bestDrop].price) f.bestDrop = i;
        if (f.sinceRed) ++*f.sinceRed;
        if (f.sinceGold) ++*f.sinceGold;
        if (row.rarity == 3) f.sinceRed = 0;
        if (row.rarity == 4) f.sinceGold = 0;
    }
    f.balances.push_back(balanceNow);
    return f;
}

std::optional<size_t> keptRowOfEntry(const Journal& rows, int32_t entry) {
    for (size_t i = rows.size(); i-- > 0;)
        if (rows[i].entry == entry && rows[i].fate == JournalFate::Kept) return i;
    return std::nullopt;
}

std::string sinceText(const std::optional<int32_t>& openings) { return openings ? std::to_string(*openings) : "never"; }

} // namespace cr
