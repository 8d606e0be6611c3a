/*
 * Reads a game's stored settings and journal through a SQLite connection of its own and checks
 * that they agree with each other and with the catalogue. SettingsFile turns the file into plain
 * values, CatalogueFacts::of takes level sizes and key prices from the running engine, and the two
 * checkers work only on those values. ledgerProblems judges the settings alone; booksProblems
 * replays the journal against them and solves for the money. Both return one text for each broken
 * rule, so an empty list means the rules held. stateText flattens the same data into a string that
 * two runs can be compared by.
 */
#include "harness/Ledger.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <set>
#include <stdexcept>
#include <variant>

#include "game/BattlePanel.h"
#include "game/CasesSort.h"
#include "game/Collection.h"
#include "game/SavedState.h"
#include "game/TradeUp.h"
#include "menus/DailyReward.h"
#include "menus/IAP_Rewarded.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

namespace cr {

// Raised only around the sqlite3_open_v2 call in connect(), so whatever runs inside that call can
// tell this reader's open from another. One flag serves all SettingsFile objects.
bool SettingsFile::openingOwn = false;

// Amounts go through std::to_string, so two prices that agree to six decimals look the same here.
// Fate and kind are used as indexes into their name tables, so the enum values must stay in step
// with those tables.
std::string stateText(const StoredSettings& s, const Journal& journal) {
    std::string out;
    for (const auto& [key, v] : s) out += key + "\t" + v.kind + "\t" + v.text + "\n";
    for (size_t i = 0; i < journal.size(); ++i) {
        const JournalRow& r = journal[i];
        // Not its time: that is the clock's, and differs between two runs of one seed.
        out += "journal " + std::to_string(i + 1) + "\t" + std::to_string(r.caseIndex) + " " + r.item + " " +
               std::to_string(r.rarity) + " " + std::to_string(r.price) + " " + std::to_string(r.balance) + " " +
               std::to_string(r.entry) + " " + std::string(journalFateNames[static_cast<size_t>(r.fate)]) + " " +
               std::string(journalKindNames[static_cast<size_t>(r.kind)]) + "\n";
    }
    return out;
}

// Without a CasesSort in the scene the facts come back with no cases, and contains() then refuses
// every item. startBalance is not read here and keeps the value it was constructed with.
CatalogueFacts CatalogueFacts::of(Engine& e) {
    CatalogueFacts c;
    const CasesSort* screen = e.findComponent<CasesSort>();
    if (!screen) return c;
    c.startKeys = screen->startKeyCount;
    for (const auto& one : screen->casesList) {
        std::array<size_t, 5> sizes{};
        for (int l = 0; l < 5; ++l) sizes[static_cast<size_t>(l)] = one.level(l)->size();
        c.levels.push_back(sizes);
    }
    // A store button sets its price and buys its case's key in one click.
    c.keyPrices.assign(c.levels.size(), 0);
    // Buttons on inactive objects are visited too; a case whose only key button is hidden would
    // otherwise keep the price 0 and make the check below throw.
    e.forEachObject(
        [&](Object& obj) {
            const Button* b = obj.getComponent<Button>();
            if (!b) return;
            std::optional<float> price;
            std::optional<int32_t> caseIndex;
            for (const ClickBinding& click : b->onClick) {
                if (!click.op) continue;
                if (click.op->name == "SetPrice" && std::holds_alternative<float>(click.arg))
                    price = std::get<float>(click.arg);
                if (click.op->name == "BuyKeyButton" && std::holds_alternative<int32_t>(click.arg))
                    caseIndex = std::get<int32_t>(click.arg);
            }
            // Both bindings must sit on the same button: SetPrice with 2.5 and BuyKeyButton with 3
            // make keyPrices[3] 2.5. An index outside the catalogue is ignored, and a later button
            // for the same case overwrites an earlier one.
            if (price && caseIndex && *caseIndex >= 0 && static_cast<size_t>(*caseIndex) < c.keyPrices.size())
                c.keyPrices[static_cast<size_t>(*caseIndex)] = *price;
        },
        /*includeInactive=*/true);
    // Without its price, a key would look free and the money rule could not see a wrong charge.
    for (size_t i = 0; i < c.keyPrices.size(); ++i)
        if (c.keyPrices[i] <= 0)
            throw std::runtime_error("the store has no priced key button for case " + std::to_string(i));
    return c;
}

// Takes 64-bit numbers so that parsed text is compared before any narrowing. The case and level
// tests must come first, since the last comparison uses both as indexes.
bool CatalogueFacts::contains(int64_t caseIndex, int64_t level, int64_t weapon) const {
    return caseIndex >= 0 && caseIndex < static_cast<int64_t>(levels.size()) && level >= 0 && level < 5 &&
           weapon >= 0 &&
           weapon < static_cast<int64_t>(levels[static_cast<size_t>(caseIndex)][static_cast<size_t>(level)]);
}

SettingsFile::SettingsFile(std::filesystem::path file) : file(std::move(file)) {}

// Closing a null handle does nothing in SQLite, so an object that never connected needs no test
// here.
SettingsFile::~SettingsFile() { sqlite3_close_v2(db); }

// Opens on first use and keeps the handle for later reads. A missing file is no error: it returns
// false, the readers answer with empty data, and the next call looks again.
bool SettingsFile::connect() {
    if (db) return true;
    if (!std::filesystem::exists(file)) return false;
    openingOwn = true;
    // There is no SQLITE_OPEN_CREATE, so reading never leaves behind an empty database if the file
    // goes away after the check above.
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    openingOwn = false;
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and the message lives in it,
        // so the text is copied before the close. Resetting db lets a later call try again and
        // keeps the destructor from closing the handle twice.
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        db = nullptr;
        throw std::runtime_error("cannot open " + file.string() + ": " + message);
    }
    // Another connection may hold a lock on the file; this waits up to two seconds for it instead
    // of failing at once.
    sqlite3_busy_timeout(db, 2000);
    return true;
}

namespace {

// Owns one prepared statement and finalizes it on scope exit, also when a step throws. Pass it by
// reference, because a copy would finalize the same handle again. A failed prepare leaves the
// handle null, so the throwing constructor leaks nothing.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("cannot read the settings: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(s); }
    // sqlite3_column_text comes before sqlite3_column_bytes because it may convert the value, and
    // the length must be that of the converted text. Using the length keeps embedded zero bytes.
    // The copy is needed since the pointer dies at the next step; NULL reads as an empty string.
    std::string text(int column) const {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(s, column))) : std::string();
    }
};

// True for a row, false at the end. Any other result throws, a lock that outlasts the timeout
// included, so the reading loops cannot take an error for the last row.
bool step(sqlite3* db, Statement& st) {
    const int rc = sqlite3_step(st.s);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("cannot read the settings: ") + sqlite3_errmsg(db));
}

} // namespace

StoredSettings SettingsFile::read() {
    StoredSettings out;
    if (!connect()) return out;
    // A file the game has not created its table in yet holds no settings.
    {
        // count(*) gives one row even when nothing matches. Asking first matters because preparing
        // a SELECT on a table that does not exist fails, and that would throw.
        Statement table(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'settings'");
        if (!step(db, table) || sqlite3_column_int(table.s, 0) == 0) return out;
    }
    Statement rows(db, "SELECT key, kind, value FROM settings");
    while (step(db, rows)) out[rows.text(0)] = StoredValue{rows.text(1), rows.text(2)};
    return out;
}

// Rows come in id order, and the checkers name them by their place in this list counted from 1,
// not by id. A missing file or table gives an empty journal.
Journal SettingsFile::readJournal() {
    Journal out;
    if (!connect()) return out;
    {
        Statement table(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'journal'");
        if (!step(db, table) || sqlite3_column_int(table.s, 0) == 0) return out;
    }
    // The columns are read by position below, so this list and the indexes in the loop must change
    // together.
    Statement rows(db,
                   "SELECT time, case_index, item, rarity, price, balance, entry, fate, kind FROM journal ORDER BY id");
    while (step(db, rows)) {
        JournalRow r;
        r.time = rows.text(0);
        r.caseIndex = sqlite3_column_int(rows.s, 1);
        r.item = rows.text(2);
        r.rarity = sqlite3_column_int(rows.s, 3);
        r.price = static_cast<float>(sqlite3_column_double(rows.s, 4));
        r.balance = static_cast<float>(sqlite3_column_double(rows.s, 5));
        r.entry = sqlite3_column_int(rows.s, 6);
        // An unknown fate name reads as Left, so booksProblems then reports the row if it names an
        // entry.
        r.fate = journalFateNamed(rows.text(7)).value_or(JournalFate::Left);
        // An unknown kind reads as Opening and so counts as having spent a key.
        r.kind = journalKindNamed(rows.text(8)).value_or(JournalKind::Opening);
        out.push_back(std::move(r));
    }
    return out;
}

// A file that does not exist gives "ok", the same word SQLite returns for a sound database.
// Several findings are joined with "; ".
std::string SettingsFile::integrity() {
    if (!connect()) return "ok";
    Statement check(db, "PRAGMA integrity_check");
    std::string verdict;
    while (step(db, check)) verdict += (verdict.empty() ? "" : "; ") + check.text(0);
    return verdict;
}

namespace {

// A whole decimal number as the game writes one: digits, no sign, no leading zero.
bool plainNumber(const std::string& s, int64_t& out) {
    // Twelve characters cannot overflow int64_t. "0" passes and "007" does not; "12x" is refused
    // because from_chars stops before the end.
    if (s.empty() || s.size() > 12 || (s.size() > 1 && s[0] == '0')) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out >= 0;
}

// With the prefix "key", "key3" gives 3, while "key" and "key03" are refused. n may be overwritten
// even when the answer is false, so use it only after true.
bool numbered(const std::string& key, const std::string& prefix, int64_t& n) {
    return key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0 &&
           plainNumber(key.substr(prefix.size()), n);
}

} // namespace

std::vector<std::string> ledgerProblems(const StoredSettings& s, const CatalogueFacts& catalogue) {
    std::vector<std::string> problems;
    auto show = [](const std::string& key, const StoredValue& v) {
        return "\"" + key + "\" = " + v.text + " (" + v.kind + ")";
    };
    // Returns false after reporting a value of the wrong kind, which lets callers skip a
    // comparison that would mean nothing.
    auto intOf = [&](const std::string& key, int64_t& out) {
        auto it = s.find(key);
        out = 0;
        if (it == s.end()) return true; // absent reads as 0
        if (it->second.kind != "int") {
            problems.push_back(show(key, it->second) + " is not an int");
            return false;
        }
        out = std::stoll(it->second.text);
        return true;
    };

    // Starting highest at -1 makes an empty inventory satisfy highest + 1 == entries.
    int64_t entries = 0, n = 0, highest = -1;
    for (const auto& [key, v] : s) {
        if (numbered(key, "key", n) || numbered(key, "achievement", n) || key == "CasesAll" || key == "inv_count") {
            int64_t count = 0;
            if (intOf(key, count) && count < 0) problems.push_back(show(key, v) + " is negative");
        } else if (numbered(key, "InvId", n)) {
            ++entries;
            highest = std::max(highest, n);
            if (v.kind != "string") {
                problems.push_back(show(key, v) + " is not a string");
                continue;
            }
            // A sold entry keeps its key and its place in the numbering, so it was counted above,
            // but it no longer names an item to look up.
            if (v.text == soldMarker) continue;
            // splitItemId gives no empty pieces, so "1--2-3" can yield the same three as "1-2-3".
            // Joining them again and comparing with the text lets only the exact written form
            // through.
            auto pieces = splitItemId(v.text);
            int64_t c = 0, l = 0, w = 0;
            bool written = pieces.size() == 3 && plainNumber(pieces[0], c) && plainNumber(pieces[1], l) &&
                           plainNumber(pieces[2], w) && v.text == pieces[0] + "-" + pieces[1] + "-" + pieces[2];
            if (!written || !catalogue.contains(c, l, w))
                problems.push_back(show(key, v) + " is neither \"e-e-e\" nor a catalogue item");
        } else if (key.compare(0, 5, "InvId") == 0) {
            problems.push_back(show(key, v) + " is an entry key the game never writes");
        }
    }

    int64_t count = 0;
    // Keys are unique, so these two tests together prove the numbering has no gaps. InvId0 to
    // InvId2 give 3 entries and highest 2, which fits a count of 3; InvId0 and InvId2 alone give 2
    // entries but highest + 1 is 3.
    if (intOf("inv_count", count) && (count != entries || highest + 1 != entries))
        problems.push_back("\"inv_count\" is " + std::to_string(count) + " but " + std::to_string(entries) +
                           " entries are stored (highest \"InvId" + std::to_string(highest) + "\")");

    // A balance not yet stored is fine. std::stod accepts "inf" and "nan", hence the separate test
    // for a finite value.
    if (auto it = s.find("Balance"); it != s.end()) {
        if (it->second.kind != "float") problems.push_back(show("Balance", it->second) + " is not a float");
        else if (!std::isfinite(std::stod(it->second.text)))
            problems.push_back(show("Balance", it->second) + " is not finite");
    }

    // Absent counters read as 0, so a file with no openings passes both comparisons.
    int64_t opened0 = 0, opened4 = 0, drops = 0;
    if (intOf("achievement0", opened0) && intOf("achievement4", opened4) && opened0 != opened4)
        problems.push_back("the opening counters differ: \"achievement0\" " + std::to_string(opened0) +
                           ", \"achievement4\" " + std::to_string(opened4));
    if (intOf("CasesAll", drops) && drops > opened0)
        problems.push_back("more drops than openings: \"CasesAll\" " + std::to_string(drops) + ", \"achievement0\" " +
                           std::to_string(opened0));
    return problems;
}

// Counts openings, sales and named entries from the journal, works out the keys bought from what
// is left of them, and then asks whether the remaining money is a whole number of video rewards.
// Stored numbers are parsed with std::stod, which throws on text that is not a number.
std::vector<std::string> booksProblems(const StoredSettings& s, const Journal& journal,
                                       const CatalogueFacts& catalogue) {
    std::vector<std::string> problems;
    auto stored = [&](const std::string& key) -> const StoredValue* {
        auto it = s.find(key);
        return it == s.end() ? nullptr : &it->second;
    };
    // The second argument is what a key counts as while it is not stored: 0 for counters, the
    // starting amount for keys and balance.
    auto number = [&](const std::string& key, double absent) {
        const StoredValue* v = stored(key);
        return v ? std::stod(v->text) : absent;
    };

    std::vector<int64_t> spent(catalogue.levels.size(), 0);
    std::set<int32_t> named;
    size_t openingRows = 0;
    size_t contractRows = 0;
    double sales = 0, magnitude = 0;
    for (size_t i = 0; i < journal.size(); ++i) {
        const JournalRow& r = journal[i];
        const std::string row = "journal row " + std::to_string(i + 1) + " (" + r.item + ", " +
                                std::string(journalFateNames[static_cast<size_t>(r.fate)]) + ", entry " +
                                std::to_string(r.entry) + ")";
        if (r.kind == JournalKind::TradeUp) ++contractRows;
        // Only an opening spends a key; a daily reward belongs to no case.
        if (r.kind == JournalKind::Daily) {
            if (r.caseIndex != -1) problems.push_back(row + " is a daily reward but names a case");
        } else if (r.caseIndex >= 0 && static_cast<size_t>(r.caseIndex) < spent.size()) {
            if (r.kind == JournalKind::Opening) ++spent[static_cast<size_t>(r.caseIndex)], ++openingRows;
        } else {
            problems.push_back(row + " names no case of the catalogue");
        }
        if (r.fate == JournalFate::Sold) sales += r.price;
        // Adds the price of each row, sold or not, as part of the upper bound on amounts that the
        // rounding tolerance needs.
        magnitude += std::abs(r.price);
        if (r.fate == JournalFate::Left) {
            if (r.entry != -1) problems.push_back(row + " was left but names an entry");
            continue;
        }
        // One entry belongs to at most one row. A kept "1-2-0" with entry 4 needs InvId4 to hold
        // "1-2-0"; once the row is sold, InvId4 must hold the sold marker.
        if (!named.insert(r.entry).second) problems.push_back(row + " names an entry another row names");
        const StoredValue* entry = stored(numberedKey("InvId", r.entry));
        const std::string want = r.fate == JournalFate::Kept ? r.item : std::string(soldMarker);
        if (!entry || entry->text != want)
            problems.push_back(row + ": the entry holds " +
                               (entry ? "\"" + entry->text + "\"" : std::string("nothing")) + ", not \"" + want + "\"");
    }
    // A trade-up contract's weapon comes from no opening, nor a bot's drop won in a battle:
    // kept before those had rows of their own, as many as were signed and taken have none.
    std::vector<std::string> rowless;
    for (const auto& [key, v] : s) {
        int64_t n = 0;
        if (numbered(key, "InvId", n) && v.text != soldMarker && !named.count(static_cast<int32_t>(n)))
            rowless.push_back("\"" + key + "\" = " + v.text + " has no kept row in the journal");
    }
    // When there are more such entries than the two counters explain, all of them are listed,
    // since nothing stored tells which ones are the surplus.
    if (static_cast<double>(rowless.size()) > number(TradeUp::signedKey, 0) + number(BattlePanel::takenKey, 0))
        problems.insert(problems.end(), rowless.begin(), rowless.end());

    if (const double openings = number("achievement0", 0); openings != static_cast<double>(openingRows))
        problems.push_back("\"achievement0\" counts " + std::to_string(static_cast<int64_t>(openings)) +
                           " openings, the journal has " + std::to_string(openingRows) + " rows of openings");

    double prices = 0;
    int64_t operations = static_cast<int64_t>(journal.size());
    for (size_t c = 0; c < spent.size(); ++c) {
        const std::string key = numberedKey("key", static_cast<int32_t>(c));
        // A case's keys are written when the case screen first starts; absent, it still holds its first ones.
        const int64_t bought = static_cast<int64_t>(number(key, catalogue.startKeys)) - catalogue.startKeys + spent[c];
        // With 3 starting keys, 2 stored and 4 openings, 2 - 3 + 4 means 3 keys were bought. With
        // 1 stored and 1 opening the result is -1: one key went without an opening row.
        if (bought < 0)
            problems.push_back("case " + std::to_string(c) + ": " + std::to_string(spent[c]) + " rows, but " +
                               std::to_string(-bought) + " more of its keys are gone: a key was spent without its row");
        else
            prices += static_cast<double>(bought) * catalogue.keyPrices[c], operations += bought;
    }

    // Every amount went through a float sum, each rounding by at most half a unit of the
    // running balance, which never exceeds the sales and rewards taken together.
    const double balance = number("Balance", catalogue.startBalance);
    // The daily rewards of the stored row of days (a harness game plays within one row), and
    // the collections' rewards.
    const double days = std::max(number(DailyStreak::streakKey, 0), 0.0);
    // Days past the full streak each pay the full-streak amount, and the loop adds the days up to
    // it. If the full streak were 7, 9 stored days would give two extra payments of amount(7) plus
    // amount(1) to amount(7).
    double otherRewards = std::max(days - DailyStreak::fullStreak, 0.0) * DailyStreak::amount(DailyStreak::fullStreak);
    for (int32_t day = 1; day <= DailyStreak::fullStreak && day <= days; ++day)
        otherRewards += DailyStreak::amount(day);
    // A collection marked as paid gave money worth rewardKeys keys at that case's price, not the
    // keys themselves.
    for (size_t c = 0; c < catalogue.keyPrices.size(); ++c)
        if (number(numberedKey(Collection::paidPrefix, static_cast<int32_t>(c)), 0) == 1)
            otherRewards += Collection::rewardKeys * catalogue.keyPrices[c];
    // What no other source explains must come from videos. Starting at 10, with sales of 5, keys
    // bought for 4 and a balance of 31, 20 is left over: two videos if one paid 10.
    const double rewards = balance - catalogue.startBalance - sales + prices - otherRewards;
    magnitude += std::abs(balance) + std::abs(catalogue.startBalance) + prices;
    const double reward = IAP_Rewarded::reward;
    const double videos = std::round(rewards / reward);
    // 2^-24 is half a unit in the last place relative to a float's 24-bit significand. With
    // operations + videos + 1 at 100 and a magnitude of 1000 this allows about 0.005 + 0.006 =
    // 0.011.
    const double tolerance = 0.005 + static_cast<double>(operations + videos + 1) * magnitude * std::ldexp(1.0, -24);
    // A contract signed before contracts had rows of their own left its ten inputs sold in the
    // journal for no money: the journal then no longer says which sales paid.
    const bool signedAway = number(TradeUp::signedKey, 0) > static_cast<double>(contractRows);
    // A negative count is refused whatever the tolerance. A tiny shortfall still passes, because
    // it rounds to minus zero, which is not below 0.
    if (!signedAway && (videos < 0 || std::abs(rewards - videos * reward) > tolerance)) {
        // snprintf cuts a longer message to fit the buffer. For a negative count the distance
        // shown is measured from zero rewards.
        char line[256];
        std::snprintf(
            line, sizeof line,
            "the balance %.2f is not the first %.2f plus the sales %.2f minus the keys bought %.2f plus a whole "
            "number of %.0f rewards, beside the daily and collection ones (%.4f off)",
            balance, double(catalogue.startBalance), sales, prices, reward,
            std::abs(rewards - std::max(videos, 0.0) * reward));
        problems.push_back(line);
    }
    return problems;
}

} // namespace cr
