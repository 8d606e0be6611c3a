/*
 * Keeps a numbered journal of openings and mode rewards in the settings store's SQLite tables, or
 * in memory where there are none, with running figures beside it. New and edited rows wait in
 * `changed`, which overrides the file on reading, until write puts them in the tables and settled
 * records that the save stood. The running figures in `counted` cover all rows but the last, which
 * may still change; figures adds that one to a copy. An edit the sums cannot follow marks them
 * stale, and they are then counted again from the rows. A layout the loader does not accept is
 * left untouched, and the session's rows stay in memory.
 */
#include "game/Journal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "game/Condition.h"
#include "game/Rarity.h"

namespace cr {

// The position of a name in journalFateNames is the enum's value, and addValues maps back the same
// way, so the two orders have to agree. An unknown name gives none: fateOf then reads it as Left,
// while load's row check calls the row out of order.
std::optional<JournalFate> journalFateNamed(std::string_view name) {
    for (size_t i = 0; i < journalFateNames.size(); ++i)
        if (journalFateNames[i] == name) return static_cast<JournalFate>(i);
    return std::nullopt;
}

// Works by position like journalFateNamed, so journalKindNames has to follow the enum's order.
std::optional<JournalKind> journalKindNamed(std::string_view name) {
    for (size_t i = 0; i < journalKindNames.size(); ++i)
        if (journalKindNames[i] == name) return static_cast<JournalKind>(i);
    return std::nullopt;
}

namespace {

using Row = StoreTables::Row;

// The layout of version journalSchemaVersion. Its own table holds the version, so that a
// later layout is recognised and left alone; journal_summary holds the figures over every
// row but the last (journalFiguresText) and journal_balance their balance line's spans,
// written with the rows.
#define CASEROLL_JOURNAL_TABLE(name)                                                                                   \
    "CREATE TABLE " name " (id INTEGER PRIMARY KEY, time TEXT NOT NULL, case_index INTEGER NOT NULL, "                 \
    "item TEXT NOT NULL, rarity INTEGER NOT NULL, price REAL NOT NULL, balance REAL NOT NULL, "                        \
    "entry INTEGER NOT NULL, fate TEXT NOT NULL CHECK (fate IN ('left', 'kept', 'sold', 'traded')), "                  \
    "wear REAL NOT NULL DEFAULT 0.35, tallied INTEGER NOT NULL DEFAULT 0 CHECK (tallied IN (0, 1)), "                  \
    "kind TEXT NOT NULL DEFAULT 'opening' "                                                                            \
    "CHECK (kind IN ('opening', 'trade-up', 'daily', 'collection', 'battle')), "                                       \
    "coins INTEGER NOT NULL DEFAULT 0, given TEXT NOT NULL DEFAULT '') STRICT;"
// One transaction, so the tables appear together or not at all. The 3 written here has to equal
// journalSchemaVersion and the columns have to match journalColumns, or load would turn away at
// the next start the very file this created.
constexpr const char* createJournal =
    "BEGIN; CREATE TABLE journal_schema (version INTEGER NOT NULL) STRICT;"
    "INSERT INTO journal_schema (version) VALUES (3);" CASEROLL_JOURNAL_TABLE(
        "journal") "CREATE TABLE journal_summary (id INTEGER PRIMARY KEY CHECK (id = 1), figures TEXT NOT NULL) STRICT;"
                   "CREATE TABLE journal_balance (span INTEGER PRIMARY KEY, low REAL NOT NULL, high REAL NOT NULL, "
                   "low_first INTEGER NOT NULL) STRICT;"
                   "CREATE INDEX journal_entry ON journal (entry); COMMIT";
// Version 1 taken up in place: its rows get earlierRowWear() and are not tallied; then, as
// version 2, every row is an opening.
constexpr const char* fromVersion1 =
    "ALTER TABLE journal ADD COLUMN wear REAL NOT NULL DEFAULT 0.35;"
    "ALTER TABLE journal ADD COLUMN tallied INTEGER NOT NULL DEFAULT 0 CHECK (tallied IN (0, 1));"
    "UPDATE journal SET wear = 0 WHERE rarity < 0;"
    "CREATE TABLE journal_summary (id INTEGER PRIMARY KEY CHECK (id = 1), figures TEXT NOT NULL) STRICT;"
    "CREATE TABLE journal_balance (span INTEGER PRIMARY KEY, low REAL NOT NULL, high REAL NOT NULL, "
    "low_first INTEGER NOT NULL) STRICT;";
// Version 2 copied into the layout of version 3: every row an opening. A copy, not added
// columns, because the fates' check takes a fourth name.
constexpr const char* fromVersion2 = CASEROLL_JOURNAL_TABLE(
    "journal_v3") "INSERT INTO journal_v3 (id, time, case_index, item, rarity, price, balance, "
                  "entry, fate, wear, tallied) SELECT id, time, case_index, item, rarity, price, "
                  "balance, entry, fate, wear, tallied FROM journal;"
                  "DROP TABLE journal; ALTER TABLE journal_v3 RENAME TO journal;"
                  "CREATE INDEX journal_entry ON journal (entry);"
                  "UPDATE journal_schema SET version = 3;";
#undef CASEROLL_JOURNAL_TABLE
// These three column lists are compared as text with the names load joins by ", " in table order,
// so order and spacing count as much as the names do.
constexpr const char* version1Columns = "id, time, case_index, item, rarity, price, balance, entry, fate";
constexpr const char* version2Columns =
    "id, time, case_index, item, rarity, price, balance, entry, fate, wear, tallied";
constexpr const char* journalColumns =
    "id, time, case_index, item, rarity, price, balance, entry, fate, wear, tallied, kind, coins, given";
// The store reads whole numbers in 32 bits: coins, in millionths, beyond them come as text.
#define CASEROLL_JOURNAL_COINS                                                                                         \
    "CASE WHEN coins BETWEEN -2147483648 AND 2147483647 THEN coins ELSE CAST(coins AS TEXT) END"
// rowOf reads by position: this list and the two "as taken up" lists need the same fourteen
// columns in the same order.
constexpr const char* rowColumns = "id, time, case_index, item, rarity, price, balance, entry, fate, wear, tallied, "
                                   "kind, " CASEROLL_JOURNAL_COINS ", given";
// A file of an earlier layout that is only read (the commands) reads as if taken up.
constexpr const char* version1AsTakenUp = "id, time, case_index, item, rarity, price, balance, entry, fate, "
                                          "CASE WHEN rarity < 0 THEN 0.0 ELSE 0.35 END, 0, 'opening', 0, ''";
constexpr const char* version2AsTakenUp = "id, time, case_index, item, rarity, price, balance, entry, fate, wear, "
                                          "tallied, 'opening', 0, ''";
// What the figures read of a row: its drop, its balance, its fate, its kind and its coins.
constexpr const char* rowFigureColumns = "id, rarity, price, balance, fate, kind, " CASEROLL_JOURNAL_COINS;
#undef CASEROLL_JOURNAL_COINS
// Serves both earlier layouts, since neither has a kind or coins; the constants stand at the
// positions where figuresRowOf looks for them.
constexpr const char* figuresAsTakenUp = "id, rarity, price, balance, fate, 'opening', 0";
// insertRows builds its statement from this text: it drops the leading verb, counts the question
// marks and cuts at the last bracket. The value list therefore has to stay last and hold one mark
// for each column.
constexpr const char* upsertRow =
    "INSERT OR REPLACE INTO journal (id, time, case_index, item, rarity, price, balance, entry, fate, wear, tallied, "
    "kind, coins, given) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)";
// The figures are a single row with id 1, which the table's check enforces, so each save replaces
// the one before.
constexpr const char* upsertFigures = "INSERT OR REPLACE INTO journal_summary (id, figures) VALUES (1, ?1)";
constexpr const char* upsertSpan =
    "INSERT OR REPLACE INTO journal_balance (span, low, high, low_first) VALUES (?1, ?2, ?3, ?4)";

// Lets a caller compare a column as text whatever type it came in: the version column is a whole
// number, yet load matches it against "1" and "2".
std::string textOf(const StoreValue& value) {
    if (const auto* number = std::get_if<int32_t>(&value)) return std::to_string(*number);
    if (const auto* real = std::get_if<float>(&value)) return std::to_string(*real);
    return std::get<std::string>(value);
}

// Any value that is not a whole number reads as 0, with no error raised.
int32_t intOf(const StoreValue& value) {
    const auto* number = std::get_if<int32_t>(&value);
    return number ? *number : 0;
}

// A whole number is taken too and converted; text reads as 0.
float floatOf(const StoreValue& value) {
    if (const auto* number = std::get_if<int32_t>(&value)) return static_cast<float>(*number);
    const auto* real = std::get_if<float>(&value);
    return real ? *real : 0;
}

JournalFate fateOf(const StoreValue& value) { return journalFateNamed(textOf(value)).value_or(JournalFate::Left); }

JournalKind kindOf(const StoreValue& value) { return journalKindNamed(textOf(value)).value_or(JournalKind::Opening); }

// Takes both forms the coins column is selected in. Coins of 3000 dollars are 3000000000
// millionths, past 2147483647, so they arrive as text and are parsed here; text that is no number
// leaves 0.
MoneySum coinsOf(const StoreValue& value) {
    if (const auto* number = std::get_if<int32_t>(&value)) return *number;
    const std::string text = textOf(value);
    MoneySum coins = 0;
    std::from_chars(text.data(), text.data() + text.size(), coins);
    return coins;
}

// The entries a trade-up signed away, as the column holds them: "3,5,8".
std::string givenText(const std::vector<int32_t>& given) {
    std::string text;
    for (int32_t entry : given) text += (text.empty() ? "" : ",") + std::to_string(entry);
    return text;
}

// The reverse of givenText; an empty text gives an empty list.
std::vector<int32_t> givenOf(const StoreValue& value) {
    const std::string text = textOf(value);
    std::vector<int32_t> given;
    for (const char *at = text.data(), *end = at + text.size(); at < end; ++at) {
        int32_t entry = 0;
        // from_chars stops on the comma and the loop's own step passes over it: in "3,5,8" the
        // reads start at 3, 5 and 8.
        at = std::from_chars(at, end, entry).ptr;
        given.push_back(entry);
    }
    return given;
}

// The id in row[0] is not kept in the row, as a row's index is always its id less one. The braces
// fill JournalRow in member order, so a member inserted among the first ten would shift the rest.
JournalRow rowOf(const Row& row) {
    JournalRow r{textOf(row[1]),  intOf(row[2]), textOf(row[3]), intOf(row[4]),   floatOf(row[5]),
                 floatOf(row[6]), intOf(row[7]), fateOf(row[8]), floatOf(row[9]), intOf(row[10]) != 0};
    r.kind = kindOf(row[11]);
    r.coins = coinsOf(row[12]);
    r.given = givenOf(row[13]);
    return r;
}

// Fills just the fields JournalFigures::add reads; the others keep their defaults, so such a row
// is not fit to be stored or shown.
JournalRow figuresRowOf(const Row& row) {
    JournalRow part;
    part.rarity = intOf(row[1]);
    part.price = floatOf(row[2]);
    part.balance = floatOf(row[3]);
    part.fate = fateOf(row[4]);
    part.kind = kindOf(row[5]);
    part.coins = coinsOf(row[6]);
    return part;
}

// Once its drop is in, a row changes only its fate: the kept and sold sums follow it as long
// as they only grow. False: the figures cannot follow `before` becoming `after`.
bool followChange(JournalFigures& f, const JournalRow& before, const JournalRow& after) {
    // A reward already lies in the rewards sum, and nothing here takes an amount back out, so a
    // changed kind or coin amount calls for a recount.
    if (before.kind != after.kind || before.coins != after.coins) return false;
    // A mode's row counts its coins alone, whatever becomes of its weapon.
    if (after.kind != JournalKind::Opening) return true;
    // Rarity, price and balance went into the counts, the best drop and the balance line, which
    // cannot be undone for a single row.
    if (std::tuple(before.rarity, before.price, before.balance) != std::tuple(after.rarity, after.price, after.balance))
        return false;
    // A row without a valid rarity added nothing to the value sums, so its fate does not matter to
    // them.
    if (!isRarity(after.rarity)) return true;
    // Kept means anything but left, so sold and traded weapons count as kept too. Going from kept
    // to traded moves no sum, and going straight from left to sold adds the price to both.
    const auto kept = [](const JournalRow& r) { return r.fate != JournalFate::Left; };
    const auto sold = [](const JournalRow& r) { return r.fate == JournalFate::Sold; };
    if ((kept(before) && !kept(after)) || (sold(before) && !sold(after))) return false;
    const MoneySum price = moneySum(after.price);
    if (!kept(before) && kept(after)) addMoney(f.keptValue, price);
    if (!sold(before) && sold(after)) addMoney(f.soldValue, price);
    return true;
}

// The values of upsertRow, after those of the rows before.
void addValues(Row& values, size_t index, const JournalRow& row) {
    // Appends without clearing, so that several rows can share one statement; the caller empties
    // `values` first. Ids start at 1, so index 0 is stored as id 1. Coins are bound as text
    // because they may not fit the store's 32-bit numbers; the column's INTEGER type turns them
    // back into a number.
    values.insert(values.end(),
                  {static_cast<int32_t>(index + 1), row.time, row.caseIndex, row.item, row.rarity, row.price,
                   row.balance, row.entry, std::string(journalFateNames[static_cast<size_t>(row.fate)]), row.wear,
                   static_cast<int32_t>(row.tallied), std::string(journalKindNames[static_cast<size_t>(row.kind)]),
                   std::to_string(row.coins), givenText(row.given)});
}

// Rows into a table emptied first go in many to a statement, a plain insert: a statement's
// own work (its cursors, its start and end, a statement journal to undo a replacement by)
// costs about as much as a row. Their values stay below 999, the most an older SQLite binds.
constexpr size_t rowsPerInsert = 64;

// Makes the insert for `rows` rows at once. Its marks carry no numbers and so bind in sequence,
// whereas the numbered marks of upsertRow would give each row the same values. With 14 columns, 64
// rows bind 896 values, under the 999 limit. Having no REPLACE, it fails on an id already present,
// so the table has to be emptied before.
std::string insertRows(size_t rows) {
    const std::string_view upsert = upsertRow, verb = "INSERT OR REPLACE";
    const auto columns = std::count(upsert.begin(), upsert.end(), '?');
    std::string sql = "INSERT" + std::string(upsert.substr(verb.size(), upsert.rfind('(') - verb.size()));
    // The first mark of a row opens its bracket and, from the second row on, closes the one
    // before: two rows of two columns would give "(?, ?), (?, ?" and the return adds the last
    // bracket.
    for (size_t i = 0; i < rows; ++i)
        for (auto c = 0; c < columns; ++c) sql += c ? ", ?" : i ? "), (?" : "(?";
    return sql + ")";
}

// Joins two neighbouring spans, `a` being the earlier. If both extremes come from one span, its
// own order holds; otherwise the low came first exactly when it is from `a`. Low 2, high 5 joined
// with low 1, high 4 gives low 1, high 5, high first.
BalanceLine::Span merged(const BalanceLine::Span& a, const BalanceLine::Span& b) {
    const bool lowOfA = a.low <= b.low, highOfA = a.high >= b.high;
    return {lowOfA ? a.low : b.low, highOfA ? a.high : b.high,
            lowOfA == highOfA ? (lowOfA ? a.lowFirst : b.lowFirst) : lowOfA};
}

} // namespace

// fromVersion1 states its own form of this rule in SQL with the numbers written out, so a change
// here does not reach journals taken up in place.
float earlierRowWear(int32_t rarity) { return isRarity(rarity) ? DropIdentity::unknownWear : 0; }

// Sums are kept in whole millionths so that adding many prices does not drift. Rounding matters
// because a float price lies slightly off: 0.35 is held as about 0.34999999 and would be cut to
// 349999 instead of 350000.
MoneySum moneySum(double dollars) {
    const double micros = std::round(dollars * 1e6);
    constexpr double limit = 9e18;
    // NaN passes through clamp unchanged, and converting it to an integer is undefined. The clamp
    // does the same duty for infinities and huge values, 9e18 being inside the signed 64-bit
    // range.
    if (std::isnan(micros)) return 0;
    return static_cast<MoneySum>(std::clamp(micros, -limit, limit));
}

// Stops at the type's limits instead of wrapping round. A sum can only overflow in the direction
// of the amount added, so the amount's sign picks the limit.
void addMoney(MoneySum& sum, MoneySum amount) {
    if (__builtin_add_overflow(sum, amount, &sum))
        sum = amount > 0 ? std::numeric_limits<MoneySum>::max() : std::numeric_limits<MoneySum>::min();
}

// Keeps a balance history of any length in at most `most` spans, each covering `width` balances by
// its low, its high and which came first. The number of spans is always `folded` divided by
// `width`, rounded up, and load relies on this to tell whether the stored spans are complete.
void BalanceLine::add(float balance) {
    // A new span is due but the list is full: neighbours are joined in pairs and each span now
    // covers twice as much. Were `most` 4 with width 1, the fifth balance would turn four spans
    // into two of width 2 and then open a third. This needs an even `most`, so that the count
    // still falls on a span's start after the doubling.
    if (folded % width == 0 && spans.size() == most) {
        // Joining in place works because slot i is written no earlier than it is read, slots 2i
        // and 2i + 1 never lying before it.
        for (size_t i = 0; i < most / 2; ++i) spans[i] = merged(spans[2 * i], spans[2 * i + 1]);
        spans.resize(most / 2);
        width *= 2;
    }
    if (folded++ % width == 0) {
        spans.push_back({balance, balance, true});
        return;
    }
    Span& last = spans.back();
    // A new low comes after the span's high so far, hence high first; a new high is the mirror
    // case. Equal values change nothing, so the earliest occurrence decides the order.
    if (balance < last.low) {
        last.low = balance;
        last.lowFirst = false;
    } else if (balance > last.high) {
        last.high = balance;
        last.lowFirst = true;
    }
}

// At width 1 a span is one balance and gives one point. Wider spans give two, their extremes in
// the order they occurred, so a drawn line keeps its peaks and dips. The spare place reserved is
// for the current balance that close appends.
std::vector<float> BalanceLine::points() const {
    std::vector<float> out;
    out.reserve(spans.size() * (width > 1 ? 2 : 1) + 1);
    for (const Span& s : spans) {
        if (width == 1) {
            out.push_back(s.low);
            continue;
        }
        out.push_back(s.lowFirst ? s.low : s.high);
        out.push_back(s.lowFirst ? s.high : s.low);
    }
    return out;
}

// Folds one row in. Rows have to come in index order and once each, since the balance line, the
// best drop's position and the since-counts depend on the sequence.
void JournalFigures::add(size_t index, const JournalRow& row) {
    if (row.kind != JournalKind::Opening) {
        addMoney(rewards, row.coins);
        return;
    }
    // An opening counts as a key spent and a point on the balance line even if its rarity is not
    // valid; what follows the rarity check needs a real drop. So `openings` can be lower than
    // `keysSpent`.
    ++keysSpent;
    balanceLine.add(row.balance);
    if (!isRarity(row.rarity)) return;
    ++openings;
    ++perRarity[static_cast<size_t>(row.rarity)];
    const MoneySum price = moneySum(row.price);
    addMoney(dropValue, price);
    if (row.fate != JournalFate::Left) addMoney(keptValue, price);
    if (row.fate == JournalFate::Sold) addMoney(soldValue, price);
    // A strict comparison keeps the earliest of equally dear drops. `bestDrop` is the journal
    // index and `bestAt` the position among openings: for an opening, a trade-up and then the best
    // opening they are 2 and 1.
    if (!bestDrop || row.price > bestPrice) {
        bestDrop = index;
        bestAt = keysSpent - 1;
        bestPrice = row.price;
    }
    // Both counters stay empty until their first hit. They advance before the reset, so the hit
    // itself reads 0 and the next drop 1.
    if (sinceRed) ++*sinceRed;
    if (sinceGold) ++*sinceGold;
    if (row.rarity == 3) sinceRed = 0;
    if (row.rarity == 4) sinceGold = 0;
}

// Rebuilds `balances` from the spans and ends it with the current balance, leaving the line itself
// as it was.
void JournalFigures::close(float balanceNow) {
    balances = balanceLine.points();
    balances.push_back(balanceNow);
}

// Counts a plain list in full, last row included. Key and video money stays at its default,
// because no row holds it.
JournalFigures journalFigures(const Journal& rows, float balanceNow) {
    JournalFigures f;
    for (size_t i = 0; i < rows.size(); ++i) f.add(i, rows[i]);
    f.close(balanceNow);
    return f;
}

// `rows` says how many rows the figures cover, which lets load detect figures that lag behind the
// journal. Of the balance line only the width and the count go in here; its spans have a table of
// their own.
std::string journalFiguresText(const JournalFigures& f, size_t rows) {
    using json = nlohmann::json;
    const auto optional = [](const auto& value) { return value ? json(*value) : json(); };
    return json{{"rows", rows},
                {"openings", f.openings},
                {"keysSpent", f.keysSpent},
                {"dropValue", f.dropValue},
                {"keptValue", f.keptValue},
                {"soldValue", f.soldValue},
                {"spentOnKeys", f.money.spentOnKeys},
                {"earnedFromVideos", f.money.earnedFromVideos},
                {"bestDrop", optional(f.bestDrop)},
                {"bestPrice", f.bestPrice},
                {"bestAt", f.bestAt},
                {"rewards", f.rewards},
                {"sinceRed", optional(f.sinceRed)},
                {"sinceGold", optional(f.sinceGold)},
                {"perRarity", f.perRarity},
                {"balanceWidth", f.balanceLine.width},
                {"balanceFolded", f.balanceLine.folded}}
        .dump();
}

// Text that does not parse, a missing field or a wrong type gives none instead of an exception,
// and load then has the rows counted again. The returned balance line has no spans yet; load reads
// those separately.
std::optional<std::pair<JournalFigures, size_t>> journalFiguresFrom(const std::string& text) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    try {
        JournalFigures f;
        // A null leaves the field empty, matching what journalFiguresText writes for a value not
        // set.
        const auto optional = [&](const char* name, auto& out) {
            if (!j.at(name).is_null())
                out = j.at(name).get<typename std::remove_reference_t<decltype(out)>::value_type>();
        };
        f.openings = j.at("openings").get<int32_t>();
        f.keysSpent = j.at("keysSpent").get<int32_t>();
        f.dropValue = j.at("dropValue").get<MoneySum>();
        f.keptValue = j.at("keptValue").get<MoneySum>();
        f.soldValue = j.at("soldValue").get<MoneySum>();
        f.money.spentOnKeys = j.at("spentOnKeys").get<MoneySum>();
        f.money.earnedFromVideos = j.at("earnedFromVideos").get<MoneySum>();
        optional("bestDrop", f.bestDrop);
        f.bestPrice = j.at("bestPrice").get<float>();
        // Figures of a journal of openings only (layout version 2) have neither: there the
        // best drop's row is its opening, and no reward was taken down.
        f.bestAt = j.value("bestAt", static_cast<int32_t>(f.bestDrop.value_or(0)));
        f.rewards = j.value("rewards", MoneySum{0});
        optional("sinceRed", f.sinceRed);
        optional("sinceGold", f.sinceGold);
        f.perRarity = j.at("perRarity").get<std::array<int32_t, 5>>();
        f.balanceLine.width = j.at("balanceWidth").get<uint64_t>();
        f.balanceLine.folded = j.at("balanceFolded").get<uint64_t>();
        // A width of 0 would make load and BalanceLine::add divide by zero.
        if (f.balanceLine.width == 0) return std::nullopt;
        return std::pair(f, j.at("rows").get<size_t>());
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// Loads the journal or settles for memory. `file` is set only once load has accepted the layout,
// and before countAgain, which reads the rows through it. For an unusable journal it stays unset,
// so rows() and row() answer from `kept`.
JournalTable::JournalTable(SettingsStore& store) : store(store), columns(rowColumns), figureColumns(rowFigureColumns) {
    StoreTables* tables = store.tables();
    if (!tables) return;
    unusable = load(*tables);
    if (!unusable) {
        file = tables;
        // Figures missing or behind their rows (a journal taken up from version 1): counted
        // once, and kept from then on by a game that writes the file.
        if (stale && tables->writable() && !countAgain()) {
            store.report("journal: counted the figures of " + std::to_string(count) + " rows of " + store.name());
            if (auto refused = writeFigures(*tables))
                store.report("journal: cannot keep the figures in " + store.name() + ": " + *refused);
            else
                settledFigures();
        }
        return;
    }
    count = inFile = 0;
    // With a refusal already recorded, settled does not report the same trouble again at each
    // save.
    refusal = *unusable;
    store.report("journal: " + store.name() + ": " + *unusable + "; openings are not saved");
}

// Brings an earlier layout up to the current one. A writable file is converted; for a read-only
// one the column lists are swapped, so that the queries supply the missing columns as constants.
std::optional<std::string> JournalTable::takeUp(StoreTables& tables, int version) {
    if (!tables.writable()) {
        columns = version == 1 ? version1AsTakenUp : version2AsTakenUp;
        figureColumns = figuresAsTakenUp;
        return std::nullopt;
    }
    // Version 1 passes through both steps, and the second sets the version number. All of it is
    // one transaction, so a failure part way is rolled back and the file keeps its earlier layout.
    const std::string steps = std::string("BEGIN;") + (version == 1 ? fromVersion1 : "") + fromVersion2 + "COMMIT";
    if (auto refused = tables.run(steps)) {
        tables.run("ROLLBACK");
        return "its journal of layout version " + std::to_string(version) + " cannot be taken up: " + *refused;
    }
    store.report("journal: " + store.name() + ": took up its journal of layout version " + std::to_string(version) +
                 (version == 1 ? "; its drops read as wear 0.35, not tallied, and its rows as openings"
                               : "; its rows read as openings"));
    return std::nullopt;
}

// A journal of another layout keeps the settings usable: the reason comes back, and the
// table is neither read nor written. The rows themselves are read only when asked for.
std::optional<std::string> JournalTable::load(StoreTables& tables) {
    std::string schema, found;
    const auto columnsOf = [&](const char* table, std::string& out) {
        return tables.query(std::string("SELECT name FROM pragma_table_info('") + table + "') ORDER BY cid",
                            [&](const Row& row) { out += (out.empty() ? "" : ", ") + textOf(row[0]); });
    };
    if (auto refused = columnsOf("journal_schema", schema)) return refused;
    if (auto refused = columnsOf("journal", found)) return refused;
    // A missing table lists no columns, so two empty lists mean there has never been a journal
    // here. One created now gets its figures at once, so the next load does not find them missing.
    if (schema.empty() && found.empty()) {
        if (!tables.writable()) return std::nullopt;
        if (auto refused = tables.run(createJournal)) return refused;
        if (auto refused = writeFigures(tables)) return refused;
        settledFigures();
        return std::nullopt;
    }
    // Read only if the schema table has the expected shape; otherwise it stays empty and is
    // reported as "(none)".
    std::string version;
    if (schema == "version")
        if (auto refused = tables.query("SELECT version FROM journal_schema LIMIT 1",
                                        [&](const Row& row) { version = textOf(row[0]); }))
            return refused;
    // Number and columns both have to match before anything is converted. A version 1 or 2 journal
    // with unexpected columns falls through to the next branch and is refused.
    if ((version == "1" && found == version1Columns) || (version == "2" && found == version2Columns)) {
        if (auto refused = takeUp(tables, version == "1" ? 1 : 2)) return refused;
    } else if (version != std::to_string(journalSchemaVersion)) {
        return "its journal has the layout version " + (version.empty() ? std::string("(none)") : version) +
               "; this game keeps version " + std::to_string(journalSchemaVersion) + " and leaves that journal alone";
    } else if (found != journalColumns) {
        return "its journal table has the columns " + found;
    }
    // Rows numbered 1 to their count are the only ones read by index; the table's own check
    // holds their fates to the four names. Counting walks the smallest index, the ends are
    // looked up: each in a query of its own, as min and max together scan the whole table.
    int32_t rows = 0, first = 0, last = 0;
    if (auto refused = tables.query("SELECT count(*) FROM journal", [&](const Row& row) { rows = intOf(row[0]); }))
        return refused;
    const char* ends = "SELECT ifnull((SELECT min(id) FROM journal), 0), ifnull((SELECT max(id) FROM journal), 0)";
    if (auto refused = tables.query(ends, [&](const Row& row) {
            first = intOf(row[0]);
            last = intOf(row[1]);
        }))
        return refused;
    // Ids are unique whole numbers, so starting at 1 and ending at the count proves there are no
    // gaps. Ids 1, 2, 4 give a count of 3 but a last id of 4; the slower scan then runs just to
    // name row 4 in the message.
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
    std::optional<std::pair<JournalFigures, size_t>> kept;
    // A version 1 file that is only read has no summary table, and asking for it would refuse the
    // whole journal.
    if (columns != version1AsTakenUp)
        if (auto refused = tables.query("SELECT figures FROM journal_summary WHERE id = 1",
                                        [&](const Row& row) { kept = journalFiguresFrom(textOf(row[0])); }))
            return refused;
    // `counted` is filled before the spans are checked. If they turn out incomplete, its money
    // totals still remain for countAgain to carry over, as no row could restore them.
    if (kept) {
        counted = kept->first;
        BalanceLine& line = counted.balanceLine;
        if (auto refused = tables.query(
                "SELECT span, low, high, low_first FROM journal_balance ORDER BY span", [&](const Row& row) {
                    // Takes spans while they are numbered without a gap; anything after a gap is
                    // dropped and the check below then fails.
                    if (intOf(row[0]) == static_cast<int32_t>(line.spans.size()))
                        line.spans.push_back({floatOf(row[1]), floatOf(row[2]), intOf(row[3]) != 0});
                }))
            return refused;
        // With 5 balances folded at width 2 there have to be 3 spans. A different number means the
        // line does not belong to these figures, so they are counted again.
        if (line.spans.size() == (line.folded + line.width - 1) / line.width) settledFigures();
        else
            kept.reset();
    }
    // Figures in step with the journal cover all rows but the last: 9 for a journal of 10, and 0
    // for an empty one.
    stale = !kept || kept->second != (count ? count - 1 : 0);
    if (tables.writable()) return tables.run("CREATE INDEX IF NOT EXISTS journal_entry ON journal (entry)");
    return std::nullopt;
}

// Reads one row from the file alone, without regard to unsaved changes; row() looks at those
// first. A failed query gives none, just like an index past the saved rows.
std::optional<JournalRow> JournalTable::stored(size_t index) const {
    std::optional<JournalRow> found;
    if (index < inFile)
        file->query(std::string("SELECT ") + columns + " FROM journal WHERE id = " + std::to_string(index + 1),
                    [&](const Row& row) { found = rowOf(row); });
    return found;
}

std::optional<JournalRow> JournalTable::row(size_t index) const {
    if (index >= count) return std::nullopt;
    // An unsaved change outranks the file, which still holds the row's earlier form.
    if (auto it = changed.find(index); it != changed.end()) return it->second;
    if (!file) return kept[index];
    return stored(index);
}

std::optional<std::string> JournalTable::each(const std::function<void(size_t, const JournalRow&)>& take) const {
    return each(columns, rowOf, take);
}

// Hands over the rows in index order, merging the file's rows with the unsaved ones, which the map
// keeps sorted. With rows 0 to 2 in the file and 1 and 3 changed, the order is 0 from the file,
// changed 1, 2 from the file, changed 3. `decode` has to fit `columns`.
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
    // The bound on inFile hides rows that clear() or replaceAll has given up but that still lie in
    // the file until the next write.
    if (auto refused = file->query(std::string("SELECT ") + columns +
                                       " FROM journal WHERE id <= " + std::to_string(inFile) + " ORDER BY id",
                                   [&](const Row& row) {
                                       const size_t index = static_cast<size_t>(intOf(row[0]) - 1);
                                       changedUpTo(index);
                                       // The file's form of this row is out of date; the changed
                                       // one is handed over by the next changedUpTo.
                                       if (next != changed.end() && next->first == index) return;
                                       take(index, decode(row));
                                   }))
        return refused;
    changedUpTo(count);
    return std::nullopt;
}

// With a file, each call reads the whole journal again into one shared list, so a returned
// reference shows new contents after the next call. If reading fails, the list holds the rows that
// came before the failure.
const Journal& JournalTable::rows() const {
    if (!file) return kept;
    everyRow.clear();
    if (auto refused = each([&](size_t, const JournalRow& row) { everyRow.push_back(row); }))
        store.report("journal: cannot read " + store.name() + ": " + *refused);
    return everyRow;
}

// `take` may get the same item more than once: the query drops repeats among the file's rows, but
// not between those and the changed ones, and the list in memory is passed on as it is.
std::optional<std::string> JournalTable::eachKeptItem(int32_t caseIndex,
                                                      const std::function<void(const std::string&)>& take) const {
    const auto wanted = [&](const JournalRow& row) {
        return row.fate != JournalFate::Left && row.caseIndex == caseIndex;
    };
    if (!file) {
        for (size_t i = 0; i < count; ++i)
            if (wanted(kept[i])) take(kept[i].item);
        return std::nullopt;
    }
    // Changed rows are judged by their new form and their ids left out of the query, so that an
    // outdated fate in the file cannot count. Indices 4 and 9 become "5, 10".
    std::string replaced;
    for (const auto& [index, row] : changed) {
        if (wanted(row)) take(row.item);
        replaced += (replaced.empty() ? "" : ", ") + std::to_string(index + 1);
    }
    // "+id": a bound on the key would have the rows walked in key order instead of by entry.
    return file->query("SELECT DISTINCT item FROM journal WHERE entry >= 0 AND case_index = " +
                           std::to_string(caseIndex) + " AND fate <> 'left' AND +id <= " + std::to_string(inFile) +
                           (replaced.empty() ? "" : " AND id NOT IN (" + replaced + ")"),
                       [&](const Row& row) { take(textOf(row[0])); });
}

// Finds the latest row that still has `entry` as kept. Sold and traded rows do not match, so an
// entry given up has none.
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
                    // A file row wins only if it is later than the changed match and was not
                    // itself changed. If row 7 was kept in the file but is now sold, it is passed
                    // over and an earlier kept row can be found.
                    if ((!found || index > *found) && !changed.contains(index)) found = index;
                });
    return found;
}

// Rebuilds the running figures from the rows. If reading fails, `counted` and `stale` stay as they
// were, so a later call tries again.
std::optional<std::string> JournalTable::countAgain() const {
    JournalFigures fresh;
    // Money for keys and from videos stands in no row and would be lost by a recount, so it is
    // carried over.
    fresh.money = counted.money;
    const size_t upTo = count ? count - 1 : 0;
    if (auto refused = each(figureColumns, figuresRowOf, [&](size_t index, const JournalRow& row) {
            if (index < upTo) fresh.add(index, row);
        })) {
        store.report("journal: cannot read " + store.name() + ": " + *refused);
        return refused;
    }
    counted = std::move(fresh);
    stale = false;
    figuresChanged = true;
    // No balance line has width 0, so this makes writeFigures replace all the stored spans.
    widthInFile = 0;
    return std::nullopt;
}

// Leaves the bookkeeping of what is in the file to settledFigures, since the save around it can
// still be refused.
std::optional<std::string> JournalTable::writeFigures(StoreTables& tables) const {
    const BalanceLine& line = counted.balanceLine;
    // The spans change at the end, but for a fold of them all (the width doubles).
    const bool every = widthInFile != line.width || spansInFile > line.spans.size();
    if (every)
        if (auto refused = tables.run("DELETE FROM journal_balance")) return refused;
    // Starts at the last span already saved, because later balances may have widened it. With 5
    // spans in the file and 7 now, spans 4, 5 and 6 are written. Taking the larger of the count
    // and 1 keeps the subtraction from wrapping when nothing is saved.
    for (size_t i = every ? 0 : std::max<size_t>(spansInFile, 1) - 1; i < line.spans.size(); ++i) {
        const BalanceLine::Span& span = line.spans[i];
        if (auto refused = tables.run(
                upsertSpan, {static_cast<int32_t>(i), span.low, span.high, static_cast<int32_t>(span.lowFirst)}))
            return refused;
    }
    return tables.run(upsertFigures, {journalFiguresText(counted, count ? count - 1 : 0)});
}

// To be called only when the figures are known to be in the file: the next writeFigures skips
// spans on the strength of these numbers.
void JournalTable::settledFigures() const {
    figuresChanged = false;
    spansInFile = counted.balanceLine.spans.size();
    widthInFile = counted.balanceLine.width;
}

// Works on a copy, so the last row can be added without entering `counted`; otherwise its later
// changes would be hard to follow and add() would count it twice.
JournalFigures JournalTable::figures(float balanceNow) const {
    if (stale) countAgain();
    JournalFigures f = counted;
    if (count > 0)
        if (const std::optional<JournalRow> last = row(count - 1)) f.add(count - 1, *last);
    f.close(balanceNow);
    return f;
}

// Counts from the rows without using or changing the running sums, apart from the money no row
// holds, so the result can be compared with figures().
JournalFigures JournalTable::recount(float balanceNow) const {
    JournalFigures f;
    f.money = counted.money;
    if (auto refused =
            each(figureColumns, figuresRowOf, [&](size_t index, const JournalRow& row) { f.add(index, row); }))
        store.report("journal: cannot read " + store.name() + ": " + *refused);
    f.close(balanceNow);
    return f;
}

// Belongs to no row; the amount waits in `counted` until the next write stores the figures.
void JournalTable::keyBought(float price) {
    addMoney(counted.money.spentOnKeys, moneySum(price));
    figuresChanged = true;
}

void JournalTable::videoRewarded(float reward) {
    addMoney(counted.money.earnedFromVideos, moneySum(reward));
    figuresChanged = true;
}

size_t JournalTable::add(JournalRow row) {
    // The row before is complete now: it joins the kept figures.
    if (count > 0 && !stale) {
        // If the row cannot be read back, the sums would miss it, so they are marked for a
        // recount.
        const std::optional<JournalRow> before = this->row(count - 1);
        if (before) counted.add(count - 1, *before);
        else
            stale = true;
    }
    figuresChanged = true;
    // The copy for `kept` has to be made before the row is moved into `changed`.
    if (!file) kept.push_back(row);
    changed.insert_or_assign(count, std::move(row));
    return count++;
}

// Replaces a row. The last one is not in the running figures yet and can change freely; an earlier
// one has to be followed by followChange or marks them stale. The old form is read before
// `changed` is overwritten, since it is what the sums contain.
void JournalTable::set(size_t index, JournalRow row) {
    if (index >= count) throw std::out_of_range("journal row " + std::to_string(index));
    if (index + 1 < count) {
        if (!stale) {
            const std::optional<JournalRow> before = this->row(index);
            if (!before || !followChange(counted, *before, row)) stale = true;
        }
        figuresChanged = true;
    }
    if (!file) kept[index] = row;
    changed.insert_or_assign(index, std::move(row));
}

// Puts all that is pending into the tables, stopping at the first error. `changed` and `clearAll`
// are not reset here: settled does that once the save stands, so a refused save can be tried
// again.
std::optional<std::string> JournalTable::write(StoreTables& tables) {
    if (unusable) return unusable;
    std::optional<std::string> error;
    // Comes before the DELETE, because a recount reads rows that may be only in the file.
    if (stale) error = countAgain();
    if (!error && clearAll) error = tables.run("DELETE FROM journal");
    static const std::string insertMany = insertRows(rowsPerInsert);
    Row values;
    // 150 rows go in as 64, 64 and 22; only the shorter last batch needs a statement built for it.
    for (size_t i = 0; !error && i < replacing.size(); i += rowsPerInsert) {
        const size_t rows = std::min(rowsPerInsert, replacing.size() - i);
        values.clear();
        for (size_t k = i; k < i + rows; ++k) addValues(values, k, replacing[k]);
        error = tables.run(rows == rowsPerInsert ? insertMany : insertRows(rows), values);
    }
    // Runs after the bulk insert so that an edit replaces the row just inserted.
    for (auto it = changed.begin(); !error && it != changed.end(); ++it) {
        values.clear();
        addValues(values, it->first, it->second);
        error = tables.run(upsertRow, values);
    }
    if (!error && figuresChanged) error = writeFigures(tables);
    return error;
}

// Takes the outcome of a save. A run of failures is reported once, at its start, and its end once
// more; the pending rows stay in place in between.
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
    settledFigures();
    // From here on the file answers for these rows, as `changed` no longer overrides them.
    inFile = count;
    if (!refusal.empty()) store.report("journal: saving to " + store.name() + " works again");
    refusal.clear();
}

// Empties the journal, money totals included, at once for readers; the file's rows go with the
// next write. Until then inFile at 0 keeps them out of sight.
void JournalTable::clear() {
    kept.clear();
    changed.clear();
    count = inFile = 0;
    counted = {};
    stale = false;
    figuresChanged = true;
    widthInFile = 0;
    clearAll = true;
}

// Swaps in a whole new journal together with the new settings. The old state is set aside first
// and put back if the store refuses, so the two change together or not at all.
std::optional<std::string> JournalTable::replaceAll(SettingsStore& store, SettingsStore::Values state, Journal rows,
                                                    JournalMoney money) {
    JournalTable& journal = of(store);
    JournalFigures figures;
    figures.money = money;
    // Written as i + 1 < size because size - 1 would wrap round for an empty list; the last row is
    // left out as everywhere in `counted`.
    for (size_t i = 0; i + 1 < rows.size(); ++i) figures.add(i, rows[i]);
    const size_t rowCount = rows.size();
    // Written from the list itself: a copy of every row would double an import's memory.
    Journal keptBefore = std::exchange(journal.kept, {});
    (journal.file ? journal.replacing : journal.kept) = std::move(rows);
    const bool clearBefore = std::exchange(journal.clearAll, true);
    std::map<size_t, JournalRow> changedBefore = std::exchange(journal.changed, {});
    const size_t countBefore = std::exchange(journal.count, rowCount);
    const size_t inFileBefore = std::exchange(journal.inFile, 0);
    JournalFigures countedBefore = std::exchange(journal.counted, std::move(figures));
    const bool staleBefore = std::exchange(journal.stale, false);
    journal.figuresChanged = true;
    journal.widthInFile = 0;
    // `replacing` and `clearAll` have to be set before this call, as write takes the rows from
    // them, and `replacing` is emptied straight after whatever the outcome.
    std::optional<std::string> refused = store.replaceAll(std::move(state));
    journal.replacing = {};
    // figuresChanged and widthInFile are not put back: the next write then stores the old figures
    // and all their spans anew.
    if (refused) {
        journal.counted = std::move(countedBefore);
        journal.stale = staleBefore;
        journal.kept = std::move(keptBefore);
        journal.clearAll = clearBefore;
        journal.changed = std::move(changedBefore);
        journal.count = countBefore;
        journal.inFile = inFileBefore;
    }
    return refused;
}

// An engaged 0 reads "0", meaning the latest drop was the hit; only an empty count reads "never".
std::string sinceText(const std::optional<int32_t>& openings) { return openings ? std::to_string(*openings) : "never"; }

} // namespace cr
