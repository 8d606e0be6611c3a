#include "harness/Ledger.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "game/CasesSort.h"
#include "game/SavedState.h"

namespace cr {

bool SettingsFile::openingOwn = false;

std::string stateText(const StoredSettings& s) {
    std::string out;
    for (const auto& [key, v] : s) out += key + "\t" + v.kind + "\t" + v.text + "\n";
    return out;
}

CatalogueSizes CatalogueSizes::of(const CasesSort& screen) {
    CatalogueSizes c;
    for (const auto& one : screen.casesList) {
        std::array<size_t, 5> sizes{};
        for (int l = 0; l < 5; ++l) sizes[static_cast<size_t>(l)] = one.level(l)->size();
        c.levels.push_back(sizes);
    }
    return c;
}

bool CatalogueSizes::contains(int64_t caseIndex, int64_t level, int64_t weapon) const {
    return caseIndex >= 0 && caseIndex < static_cast<int64_t>(levels.size()) && level >= 0 && level < 5 &&
           weapon >= 0 && weapon < static_cast<int64_t>(levels[static_cast<size_t>(caseIndex)][static_cast<size_t>(level)]);
}

SettingsFile::SettingsFile(std::filesystem::path file) : file(std::move(file)) {}

SettingsFile::~SettingsFile() { sqlite3_close_v2(db); }

bool SettingsFile::connect() {
    if (db) return true;
    if (!std::filesystem::exists(file)) return false;
    openingOwn = true;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    openingOwn = false;
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        db = nullptr;
        throw std::runtime_error("cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(db, 2000);
    return true;
}

namespace {

struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("cannot read the settings: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(s); }
    std::string text(int column) const {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(s, column))) : std::string();
    }
};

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
        Statement table(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'settings'");
        if (!step(db, table) || sqlite3_column_int(table.s, 0) == 0) return out;
    }
    Statement rows(db, "SELECT key, kind, value FROM settings");
    while (step(db, rows)) out[rows.text(0)] = StoredValue{rows.text(1), rows.text(2)};
    return out;
}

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
    if (s.empty() || s.size() > 12 || (s.size() > 1 && s[0] == '0')) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out >= 0;
}

bool numbered(const std::string& key, const std::string& prefix, int64_t& n) {
    return key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0 &&
           plainNumber(key.substr(prefix.size()), n);
}

} // namespace

std::vector<std::string> ledgerProblems(const StoredSettings& s, const CatalogueSizes& catalogue) {
    std::vector<std::string> problems;
    auto show = [](const std::string& key, const StoredValue& v) { return "\"" + key + "\" = " + v.text + " (" + v.kind + ")"; };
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
            if (v.text == soldMarker) continue;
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
    if (intOf("inv_count", count) && (count != entries || highest + 1 != entries))
        problems.push_back("\"inv_count\" is " + std::to_string(count) + " but " + std::to_string(entries) +
                           " entries are stored (highest \"InvId" + std::to_string(highest) + "\")");

    if (auto it = s.find("Balance"); it != s.end()) {
        if (it->second.kind != "float") problems.push_back(show("Balance", it->second) + " is not a float");
        else if (!std::isfinite(std::stod(it->second.text))) problems.push_back(show("Balance", it->second) + " is not finite");
    }

    int64_t opened0 = 0, opened4 = 0, drops = 0;
    if (intOf("achievement0", opened0) && intOf("achievement4", opened4) && opened0 != opened4)
        problems.push_back("the opening counters differ: \"achievement0\" " + std::to_string(opened0) +
                           ", \"achievement4\" " + std::to_string(opened4));
    if (intOf("CasesAll", drops) && drops > opened0)
        problems.push_back("more drops than openings: \"CasesAll\" " + std::to_string(drops) + ", \"achievement0\" " +
                           std::to_string(opened0));
    return problems;
}

} // namespace cr
