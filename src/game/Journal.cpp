#include "game/Journal.h"

#include <cstdio>
#include <stdexcept>
#include <tuple>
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
    "entry INTEGER NOT NULL, fate TEXT NOT NULL CHECK (fate IN ('left', 'kept', 'sold'))) STRICT;"
    "CREATE INDEX journal_entry ON journal (entry); COMMIT";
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

namespace {

JournalRow rowOf(const Row& row) {
    return {
        textOf(row[1]),  intOf(row[2]),   textOf(row[3]), intOf(row[4]),
        floatOf(row[5]), floatOf(row[6]), intOf(row[7]),  journalFateNamed(textOf(row[8])).value_or(JournalFate::Left)};
}

// What the figures read of a row: its drop, its balance and whether it was left.
constexpr const char* figureColumns = "id, rarity, price, balance, fate = 'left'";

JournalRow figuresRowOf(const Row& row) {
    JournalRow part;
    part.rarity = intOf(row[1]);
    part.price = floatOf(row[2]);
    part.balance = floatOf(row[3]);
    part.fate = intOf(row[4]) ? JournalFate::Left : JournalFate::Kept;
    return part;
}

// What a row adds to the figures.
auto figuresPartOf(const JournalRow& row) {
    return std::tuple(row.rarity, row.price, row.balance, row.fate == JournalFate::Left);
}

} // namespace

void JournalFigures::add(size_t index, const JournalRow& row) {
    ++keysSpent;
    balances.push_back(row.balance);
    if (!isRarity(row.rarity)) return;
    ++openings;
    ++perRarity[static_cast<size_t>(row.rarity)];
    dropValue += row.price;
    if (row.fate != JournalFate::Left) keptValue += row.price;
    if (!bestDrop || row.price > bestPrice) {
        bestDrop = index;
        bestPrice = row.price;
    }
    if (sinceRed) ++*sinceRed;
    if (sinceGold) ++*sinceGold;
    if (row.rarity == 3) sinceRed = 0;
    if (row.rarity == 4) sinceGold = 0;
}

JournalFigures journalFigures(const Journal& rows, float balanceNow) {
    JournalFigures f;
    for (size_t i = 0; i < rows.size(); ++i) f.add(i, rows[i]);
    f.close(balanceNow);
    return f;
}

JournalTable::JournalTable(SettingsStore& store) : store(store) {
    StoreTables* tables = store.tables();
    if (!tables) return;
    unusable = load(*tables);
    if (!unusable) {
        file = tables;
        return;
    }
    count = inFile = 0;
    refusal = *unusable;
    store.report("journal: " + store.name() + ": " + *unusable + "; openings are not saved");
}

// A journal of another layout keeps the settings usable: the reason comes back, and the
// table is neither read nor written. The rows themselves are read only when asked for.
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
    // Rows numbered 1 to their count are the only ones read by index; the table's own check
    // holds their fates to the three names. Counting walks the smallest index, the ends are
    // looked up.
    int32_t rows = 0, first = 0, last = 0;
    if (auto refused = tables.query("SELECT count(*) FROM journal", [&](const Row& row) { rows = intOf(row[0]); }))
        return refused;
    if (auto refused = tables.query("SELECT ifnull(min(id), 0), ifnull(max(id), 0) FROM journal", [&](const Row& row) {
            first = intOf(row[0]);
            last = intOf(row[1]);
        }))
        return refused;
    if (rows > 0 && (first != 1 || last != rows)) {
        std::optional<std::string> outOfOrder;
        int32_t expected = 1;
        if (auto refused = tables.query("SELECT id, fate FROM journal ORDER BY id", [&](const Row& row) {
                if (!outOfOrder && (intOf(row[0]) != expected++ || !journalFateNamed(textOf(row[1]))))
                    outOfOrder = "its journal row " + textOf(row[0]) + " is out of order";
            }))
            return refused;
        return outOfOrder;
    }
    count = inFile = static_cast<size_t>(rows);
    if (tables.writable()) return tables.run("CREATE INDEX IF NOT EXISTS journal_entry ON journal (entry)");
    return std::nullopt;
}

std::optional<JournalRow> JournalTable::stored(size_t index) const {
    std::optional<JournalRow> found;
    if (index < inFile)
        file->query(std::string("SELECT ") + journalColumns + " FROM journal WHERE id = " + std::to_string(index + 1),
                    [&](const Row& row) { found = rowOf(row); });
    return found;
}

std::optional<JournalRow> JournalTable::row(size_t index) const {
    if (index >= count) return std::nullopt;
    if (auto it = changed.find(index); it != changed.end()) return it->second;
    if (!file) return kept[index];
    return stored(index);
}

std::optional<std::string> JournalTable::each(const std::function<void(size_t, const JournalRow&)>& take) const {
    return each(journalColumns, rowOf, take);
}

std::optional<std::string> JournalTable::each(const char* columns, JournalRow (*decode)(const Row&),
                                              const std::function<void(size_t, const JournalRow&)>& take) const {
    if (!file) {
        for (size_t i = 0; i < count; ++i) take(i, kept[i]);
        return std::nullopt;
    }
    auto next = changed.begin();
    const auto changedUpTo = [&](size_t end) {
        for (; next != changed.end() && next->first < end; ++next) take(next->first, next->second);
    };
    if (auto refused = file->query(std::string("SELECT ") + columns +
                                       " FROM journal WHERE id <= " + std::to_string(inFile) + " ORDER BY id",
                                   [&](const Row& row) {
                                       const size_t index = static_cast<size_t>(intOf(row[0]) - 1);
                                       changedUpTo(index);
                                       if (next != changed.end() && next->first == index) return;
                                       take(index, decode(row));
                                   }))
        return refused;
    changedUpTo(count);
    return std::nullopt;
}

const Journal& JournalTable::rows() const {
    if (!file) return kept;
    everyRow.clear();
    if (auto refused = each([&](size_t, const JournalRow& row) { everyRow.push_back(row); }))
        store.report("journal: cannot read " + store.name() + ": " + *refused);
    return everyRow;
}

std::optional<size_t> JournalTable::keptRowOfEntry(int32_t entry) const {
    const auto keeps = [&](const JournalRow& row) { return row.entry == entry && row.fate == JournalFate::Kept; };
    if (!file) {
        for (size_t i = count; i-- > 0;)
            if (keeps(kept[i])) return i;
        return std::nullopt;
    }
    std::optional<size_t> found;
    for (auto it = changed.rbegin(); !found && it != changed.rend(); ++it)
        if (keeps(it->second)) found = it->first;
    // The latest one in the file that no change replaced, if it comes later.
    file->query("SELECT id FROM journal WHERE entry = " + std::to_string(entry) +
                    " AND fate = 'kept' AND id <= " + std::to_string(inFile) + " ORDER BY id DESC",
                [&](const Row& row) {
                    const size_t index = static_cast<size_t>(intOf(row[0]) - 1);
                    if ((!found || index > *found) && !changed.contains(index)) found = index;
                });
    return found;
}

JournalFigures JournalTable::figures(float balanceNow) const {
    // The last row is left out of the kept figures: an opening's drop comes in after its row.
    const size_t keep = count > 0 ? count - 1 : 0;
    if (countedRows > keep) {
        counted = {};
        countedRows = 0;
    }
    JournalFigures f = counted;
    if (countedRows < keep) {
        const auto refused = each(figureColumns, figuresRowOf, [&](size_t index, const JournalRow& row) {
            if (index >= countedRows && index < keep) f.add(index, row);
        });
        if (refused) {
            store.report("journal: cannot read " + store.name() + ": " + *refused);
        } else {
            counted = f;
            countedRows = keep;
        }
    }
    for (size_t i = keep; i < count; ++i)
        if (const std::optional<JournalRow> last = row(i)) f.add(i, *last);
    f.close(balanceNow);
    return f;
}

size_t JournalTable::add(JournalRow row) {
    if (!file) kept.push_back(row);
    changed.insert_or_assign(count, std::move(row));
    return count++;
}

void JournalTable::set(size_t index, JournalRow row) {
    if (index >= count) throw std::out_of_range("journal row " + std::to_string(index));
    if (index < countedRows) {
        const std::optional<JournalRow> before = this->row(index);
        if (!before || figuresPartOf(*before) != figuresPartOf(row)) {
            counted = {};
            countedRows = 0;
        }
    }
    if (!file) kept[index] = row;
    changed.insert_or_assign(index, std::move(row));
}

std::optional<std::string> JournalTable::write(StoreTables& tables) {
    if (unusable) return unusable;
    std::optional<std::string> error;
    if (clearAll) error = tables.run("DELETE FROM journal");
    for (auto it = changed.begin(); !error && it != changed.end(); ++it) {
        const JournalRow& row = it->second;
        error = tables.run(upsertRow, {static_cast<int32_t>(it->first + 1), row.time, row.caseIndex, row.item,
                                       row.rarity, row.price, row.balance, row.entry,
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
    inFile = count;
    if (!refusal.empty()) store.report("journal: saving to " + store.name() + " works again");
    refusal.clear();
}

void JournalTable::clear() {
    kept.clear();
    changed.clear();
    count = inFile = 0;
    counted = {};
    countedRows = 0;
    clearAll = true;
}

std::optional<std::string> JournalTable::replaceAll(SettingsStore& store, SettingsStore::Values state, Journal rows) {
    JournalTable& journal = of(store);
    std::map<size_t, JournalRow> every;
    for (size_t i = 0; i < rows.size(); ++i) every.emplace_hint(every.end(), i, rows[i]);
    const size_t rowCount = rows.size();
    Journal keptBefore = std::exchange(journal.kept, journal.file ? Journal{} : std::move(rows));
    const bool clearBefore = std::exchange(journal.clearAll, true);
    std::map<size_t, JournalRow> changedBefore = std::exchange(journal.changed, std::move(every));
    const size_t countBefore = std::exchange(journal.count, rowCount);
    const size_t inFileBefore = std::exchange(journal.inFile, 0);
    journal.counted = {};
    journal.countedRows = 0;
    std::optional<std::string> refused = store.replaceAll(std::move(state));
    if (refused) {
        journal.kept = std::move(keptBefore);
        journal.clearAll = clearBefore;
        journal.changed = std::move(changedBefore);
        journal.count = countBefore;
        journal.inFile = inFileBefore;
    }
    return refused;
}

std::string sinceText(const std::optional<int32_t>& openings) { return openings ? std::to_string(*openings) : "never"; }

} // namespace cr
