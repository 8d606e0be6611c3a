#include "game/Journal.h"

#include <cstdio>
#include <utility>

#include "game/Rarity.h"

namespace cr {

std::optional<JournalFate> journalFateNamed(std::string_view name) {
    for (size_t i = 0; i < journalFateNames.size(); ++i)
        if (journalFateNames[i] == name) return static_cast<JournalFate>(i);
    return std::nullopt;
}

namespace {

using Row = StoreTables::Row;

// The layout of version journalSchemaVersion. Its own table holds the version, so that a
// later layout is recognised and left alone.
constexpr const char* createJournal =
    "BEGIN; CREATE TABLE journal_schema (version INTEGER NOT NULL) STRICT;"
    "INSERT INTO journal_schema (version) VALUES (1);"
    "CREATE TABLE journal (id INTEGER PRIMARY KEY, time TEXT NOT NULL, case_index INTEGER NOT NULL, "
    "item TEXT NOT NULL, rarity INTEGER NOT NULL, price REAL NOT NULL, balance REAL NOT NULL, "
    "entry INTEGER NOT NULL, fate TEXT NOT NULL CHECK (fate IN ('left', 'kept', 'sold'))) STRICT; COMMIT";
constexpr const char* journalColumns = "id, time, case_index, item, rarity, price, balance, entry, fate";
constexpr const char* upsertRow = "INSERT OR REPLACE INTO journal (id, time, case_index, item, rarity, price, balance, "
                                  "entry, fate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";

std::string textOf(const StoreValue& value) {
    if (const auto* number = std::get_if<int32_t>(&value)) return std::to_string(*number);
    if (const auto* real = std::get_if<float>(&value)) return std::to_string(*real);
    return std::get<std::string>(value);
}

int32_t intOf(const StoreValue& value) {
    const auto* number = std::get_if<int32_t>(&value);
    return number ? *number : 0;
}

float floatOf(const StoreValue& value) {
    if (const auto* number = std::get_if<int32_t>(&value)) return static_cast<float>(*number);
    const auto* real = std::get_if<float>(&value);
    return real ? *real : 0;
}

} // namespace

JournalTable::JournalTable(SettingsStore& store) : store(store) {
    StoreTables* tables = store.tables();
    if (!tables) return;
    unusable = load(*tables);
    if (!unusable) return;
    kept.clear();
    refusal = *unusable;
    store.report("journal: " + store.name() + ": " + *unusable + "; openings are not saved");
}

// A journal of another layout keeps the settings usable: the reason comes back, and the
// table is neither read nor written.
std::optional<std::string> JournalTable::load(StoreTables& tables) {
    std::string schema, columns;
    const auto columnsOf = [&](const char* table, std::string& out) {
        return tables.query(std::string("SELECT name FROM pragma_table_info('") + table + "') ORDER BY cid",
                            [&](const Row& row) { out += (out.empty() ? "" : ", ") + textOf(row[0]); });
    };
    if (auto refused = columnsOf("journal_schema", schema)) return refused;
    if (auto refused = columnsOf("journal", columns)) return refused;
    if (schema.empty() && columns.empty()) return tables.writable() ? tables.run(createJournal) : std::nullopt;
    std::string version;
    if (schema == "version")
        if (auto refused = tables.query("SELECT version FROM journal_schema LIMIT 1",
                                        [&](const Row& row) { version = textOf(row[0]); }))
            return refused;
    if (version != std::to_string(journalSchemaVersion))
        return "its journal has the layout version " + (version.empty() ? std::string("(none)") : version) +
               "; this game keeps version " + std::to_string(journalSchemaVersion) + " and leaves that journal alone";
    if (columns != journalColumns) return "its journal table has the columns " + columns;
    std::optional<std::string> outOfOrder;
    const auto refused =
        tables.query(std::string("SELECT ") + journalColumns + " FROM journal ORDER BY id", [&](const Row& row) {
            const std::optional<JournalFate> fate = journalFateNamed(textOf(row[8]));
            if (outOfOrder || intOf(row[0]) != static_cast<int64_t>(kept.size()) + 1 || !fate) {
                if (!outOfOrder) outOfOrder = "its journal row " + textOf(row[0]) + " is out of order";
                return;
            }
            kept.push_back({textOf(row[1]), intOf(row[2]), textOf(row[3]), intOf(row[4]), floatOf(row[5]),
                            floatOf(row[6]), intOf(row[7]), *fate});
        });
    return refused ? refused : outOfOrder;
}

size_t JournalTable::add(JournalRow row) {
    kept.push_back(std::move(row));
    changed.insert(kept.size() - 1);
    return kept.size() - 1;
}

void JournalTable::set(size_t index, JournalRow row) {
    kept.at(index) = std::move(row);
    changed.insert(index);
}

std::optional<std::string> JournalTable::write(StoreTables& tables) {
    if (unusable) return unusable;
    std::optional<std::string> error;
    if (clearAll) error = tables.run("DELETE FROM journal");
    for (auto it = changed.begin(); !error && it != changed.end(); ++it) {
        const JournalRow& row = kept[*it];
        error = tables.run(upsertRow, {static_cast<int32_t>(*it + 1), row.time, row.caseIndex, row.item, row.rarity,
                                       row.price, row.balance, row.entry,
                                       std::string(journalFateNames[static_cast<size_t>(row.fate)])});
    }
    return error;
}

void JournalTable::settled(const std::optional<std::string>& refused) {
    if (refused) {
        if (refusal.empty())
            store.report("journal: could not save to " + store.name() + ": " + *refused +
                         "; the openings are kept and saved as soon as writing works again");
        refusal = *refused;
        return;
    }
    clearAll = false;
    changed.clear();
    if (!refusal.empty()) store.report("journal: saving to " + store.name() + " works again");
    refusal.clear();
}

void JournalTable::clear() {
    kept.clear();
    changed.clear();
    clearAll = true;
}

std::optional<std::string> JournalTable::replaceAll(SettingsStore& store, SettingsStore::Values state, Journal rows) {
    JournalTable& journal = of(store);
    std::set<size_t> every;
    for (size_t i = 0; i < rows.size(); ++i) every.insert(every.end(), i);
    Journal rowsBefore = std::exchange(journal.kept, std::move(rows));
    const bool clearBefore = std::exchange(journal.clearAll, true);
    std::set<size_t> changedBefore = std::exchange(journal.changed, std::move(every));
    std::optional<std::string> refused = store.replaceAll(std::move(state));
    if (refused) {
        journal.kept = std::move(rowsBefore);
        journal.clearAll = clearBefore;
        journal.changed = std::move(changedBefore);
    }
    return refused;
}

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
