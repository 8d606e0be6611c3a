#pragma once
// The luck journal: one row per opening, kept in the game's own table of the settings file and
// written in the store's commit with the settings; and what it says: the figures over its rows.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/SettingsStore.h"

namespace cr {

// What became of an opening's drop: left (also an opening left before its drop), kept in the
// inventory, or kept and later sold.
enum class JournalFate { Left, Kept, Sold };
inline constexpr std::array<std::string_view, 3> journalFateNames{"left", "kept", "sold"};
std::optional<JournalFate> journalFateNamed(std::string_view name);

struct JournalRow {
    std::string time;    // local time the key was spent: "2026-12-23 21:55:30"
    int32_t caseIndex = 0;
    std::string item;    // the drop's item id; empty while there is no drop
    int32_t rarity = -1; // the drop's level, -1 while there is no drop
    float price = 0;     // the drop's own price when it dropped (by its condition and variant)
    float balance = 0;   // the balance when the key was spent
    int32_t entry = -1;  // the inventory entry it was kept in, -1 when it was not kept
    JournalFate fate = JournalFate::Left;
    friend bool operator==(const JournalRow&, const JournalRow&) = default;
};

using Journal = std::vector<JournalRow>;

// The layout of the journal's table; a file with another one keeps its journal untouched.
inline constexpr int journalSchemaVersion = 1;

// The journal of one settings store: its rows in memory, read from the store's database when
// first asked for (created empty in a file without one), and its changes written in the
// store's commits. A store without a database keeps the rows in memory only.
class JournalTable final : public StoreWriter {
public:
    explicit JournalTable(SettingsStore& store);
    static JournalTable& of(SettingsStore& store) { return store.table<JournalTable>(); }

    // Oldest first.
    const Journal& rows() const { return kept; }
    // Appends a row; returns its index.
    size_t add(JournalRow row);
    // Replaces the row at `index` (one add() returned).
    void set(size_t index, JournalRow row);
    // Why the rows are not saved: a journal of another layout, or the file's refusal, while
    // it lasts (the rows stay pending and the settings go in); empty while saving works.
    const std::string& failure() const { return refusal; }

    // Replaces the store's settings with `state` and the journal with `rows` in one
    // transaction, for an import; refused, neither changes (see SettingsStore::replaceAll).
    static std::optional<std::string> replaceAll(SettingsStore& store, SettingsStore::Values state, Journal rows);

    bool hasChanges() const override { return clearAll || !changed.empty(); }
    std::optional<std::string> write(StoreTables& tables) override;
    void settled(const std::optional<std::string>& refused) override;
    void clear() override;

private:
    std::optional<std::string> load(StoreTables& tables);

    SettingsStore& store;
    Journal kept;
    bool clearAll = false;        // every row goes first
    std::set<size_t> changed;     // then these rows, added or replaced
    std::string refusal;
    // Why the file's journal is left alone (a layout of another version); none while it is used.
    std::optional<std::string> unusable;
};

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
    JournalTable& journal = JournalTable::of(s);
    if (!index || *index >= journal.rows().size()) return;
    JournalRow row = journal.rows()[*index];
    change(row);
    journal.set(*index, std::move(row));
}

// The journal's shares have one decimal.
inline constexpr int journalShareDecimals = 1;

// "12" or, for none, "never".
std::string sinceText(const std::optional<int32_t>& openings);

} // namespace cr
