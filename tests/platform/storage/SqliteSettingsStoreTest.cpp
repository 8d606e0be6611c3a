/*
 * Runs the SQLite store against real files in a temporary folder. Many tests open the store,
 * write, let it close and open it again, since closing commits what is pending. Raw SQLite
 * connections and plain byte writes play the outside world: they damage files, hold locks, leave a
 * log file behind and read the rows another process would see. The fixture supplies the log, the
 * folder and the path, and most outcomes are judged by three things together: the values read
 * back, the lines logged and the files left in the folder.
 */
#include "platform/storage/SqliteSettingsStore.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/TempDir.h"
#include "support/KilledChild.h"
#include "support/SettingsFileRows.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <stdexcept>

namespace cr {
namespace {
namespace fs = std::filesystem;

// A file that does not exist gives an empty string, which the bad-file test relies on when there
// is no -wal file.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole content. The stream creates the file but no folders, so the parent must
// exist.
void writeBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// With leaveLog the changes stay in the -wal file, as after a crash.
void execRaw(const fs::path& file, const char* sql, bool leaveLog = false) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    if (leaveLog) {
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        // When the last connection closes, SQLite normally copies the log into the database and
        // deletes it. This setting stops that, so the changes stay in the -wal file alone.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

void writeManyKeys(const fs::path& file) {
    Log quiet;
    auto store = SqliteSettingsStore::open(file, quiet, StoreMode::Play);
    // 300 values of 200 bytes make 60,000 bytes, far more than one page of SQLite's default size,
    // so cutting the file or spoiling one page hits real content. Nothing is committed here; the
    // store saves as it goes out of scope.
    for (int i = 0; i < 300; ++i) store->setString(std::string("k").append(std::to_string(i)), std::string(200, 'v'));
}

bool contains(const std::string& text, const std::string& fragment) { return text.find(fragment) != std::string::npos; }

class SqliteSettingsStoreTest : public testing::Test {
protected:
    // Moved-aside databases, without their -wal and -shm files.
    std::vector<fs::path> setAside() const {
        std::vector<fs::path> found;
        // Throws when the folder is missing, so call this only once the store or the test has made
        // it. The order of the entries is unspecified.
        for (const auto& entry : fs::directory_iterator(file.parent_path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("settings.sqlite3.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
                found.push_back(entry.path());
        }
        return found;
    }

    Log log; // where the store reports
    // Has to stay ahead of the path below, which is built from it: members are initialised in the
    // order of their declaration.
    test::TempDir dir;
    // The directory does not exist yet: opening must create it.
    const fs::path file = dir.path / "data" / "settings.sqlite3";
};

TEST_F(SqliteSettingsStoreTest, ValuesSurviveReopenExactly) {
    const std::pair<std::string, int32_t> ints[] = {{"i.min", std::numeric_limits<int32_t>::min()},
                                                    {"i.max", std::numeric_limits<int32_t>::max()}};
    const std::pair<std::string, float> floats[] = {{"f.tenth", 0.1f},
                                                    {"f.negativeZero", -0.0f},
                                                    {"f.denormal", std::numeric_limits<float>::denorm_min()},
                                                    {"f.max", std::numeric_limits<float>::max()},
                                                    {"f.minusInfinity", -std::numeric_limits<float>::infinity()}};
    // The length 3 is given because a bare literal would end at the NUL and leave just "a".
    const std::pair<std::string, std::string> strings[] = {
        {"s.宝箱", "宝箱"}, {"s.withNul", std::string("a\0b", 3)}, {"s.long", std::string(100000, 'x')}};
    {
        auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
        for (const auto& [key, value] : ints) store->setInt(key, value);
        for (const auto& [key, value] : floats) store->setFloat(key, value);
        for (const auto& [key, value] : strings) store->setString(key, value);
    }
    const auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    for (const auto& [key, value] : ints) EXPECT_EQ(store->getInt(key), value) << key;
    // The bits are compared because == holds -0.0f and 0.0f to be equal and would miss a lost
    // sign.
    for (const auto& [key, value] : floats)
        EXPECT_EQ(std::bit_cast<uint32_t>(store->getFloat(key)), std::bit_cast<uint32_t>(value)) << key;
    for (const auto& [key, value] : strings) EXPECT_EQ(store->getString(key), value) << key;
    EXPECT_TRUE(log.lines().empty());
}

// The key would end a quoted literal and drop the table if it were pasted into a statement. The
// deleted key would turn its condition into one that matches every row, so "other" still being
// there shows that it was taken as plain text.
TEST_F(SqliteSettingsStoreTest, KeysAndValuesNeverBecomeSql) {
    const std::string key = "it's \"quoted\"'); DROP TABLE settings; --";
    const std::string value = "x'); DELETE FROM settings; --";
    {
        auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
        store->setString(key, value);
        store->setInt("other", 1);
        store->deleteKey("' OR '1'='1");
    }
    const auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    EXPECT_EQ(store->getString(key), value);
    EXPECT_EQ(store->getInt("other"), 1);
    EXPECT_TRUE(log.lines().empty());
}

// Fills a page of the key index with garbage; the rows stay readable.
void damageKeyIndex(const fs::path& file) {
    writeManyKeys(file);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* index = nullptr;
    // SQLite itself makes and names this index for the key constraint of the table. Its root page
    // number and the page size together locate its bytes in the file.
    sqlite3_prepare_v2(db,
                       "SELECT rootpage, (SELECT page_size FROM pragma_page_size()) "
                       "FROM sqlite_schema WHERE name = 'sqlite_autoindex_settings_1'",
                       -1, &index, nullptr);
    ASSERT_EQ(sqlite3_step(index), SQLITE_ROW);
    const size_t page = sqlite3_column_int(index, 0);
    const size_t pageSize = sqlite3_column_int(index, 1);
    sqlite3_finalize(index);
    // Closed before the bytes are read and written back, so that no connection has the file open
    // while it changes underneath.
    sqlite3_close(db);
    std::string bytes = readBytes(file);
    ASSERT_GE(bytes.size(), page * pageSize);
    // Pages count from 1: root page 3 with pages of 4096 bytes would fill bytes 8192 to 12287. The
    // page is overwritten whole and the file keeps its length.
    std::fill_n(bytes.begin() + (page - 1) * pageSize, pageSize, '\xff');
    writeBytes(file, bytes);
}

// One way to spoil a file. make may count on the folder being there, and lostKey must be missing
// from the store that opens afterwards.
struct BadFile {
    const char* name;
    void (*make)(const fs::path& file);
    const char* lostKey;
};

void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

const BadFile badFiles[] = {
    {"RandomBytes",
     [](const fs::path& file) {
         // A fixed seed, so every run meets the same bytes.
         std::mt19937 random(7);
         std::string bytes(8192, '\0');
         for (char& byte : bytes) byte = static_cast<char>(random());
         writeBytes(file, bytes);
     },
     "coins"},
    {"TruncatedDatabase",
     [](const fs::path& file) {
         writeManyKeys(file);
         std::string bytes = readBytes(file);
         // The header at the start survives the cut, so the file still looks like a database but
         // lacks pages that it counts on.
         bytes.resize(bytes.size() / 2);
         writeBytes(file, bytes);
     },
     "k0"},
    // Reading every row never touches the key index, so only the whole-file check sees this;
    // it runs after a run that left its log file behind (the unclean start below).
    {"DamagedKeyIndex",
     [](const fs::path& file) {
         damageKeyIndex(file);
         // An empty log holds nothing to replay; that it exists is enough to mark the last run as
         // unclean and bring on the check of the whole file.
         writeBytes(file.string() + "-wal", "");
     },
     "k0"},
    {"OtherColumns",
     [](const fs::path& file) {
         // A sound database whose table has the right name but not the columns the store uses.
         execRaw(file, "CREATE TABLE settings (name TEXT, number INTEGER);"
                       "INSERT INTO settings VALUES ('coins', 5);");
     },
     "coins"},
    {"OtherColumnsWithUncheckpointedLog",
     [](const fs::path& file) {
         // The same table, but with its rows still in the log file. The test then requires that
         // the log moves along with the database, byte for byte.
         execRaw(file,
                 "CREATE TABLE settings (name TEXT, number INTEGER);"
                 "INSERT INTO settings VALUES ('coins', 5);",
                 true);
     },
     "coins"},
    {"NoSettingsTable",
     [](const fs::path& file) {
         // Here the columns fit and the table name does not.
         execRaw(file, "CREATE TABLE scores (key TEXT PRIMARY KEY, kind, value);"
                       "INSERT INTO scores VALUES ('coins', 'int', 5);");
     },
     "coins"},
    {"ValueOfAnotherKind",
     [](const fs::path& file) {
         Log quiet;
         // The temporary store closes at the end of this statement and so saves the row before the
         // raw connection changes it.
         SqliteSettingsStore::open(file, quiet, StoreMode::Play)->setInt("coins", 5);
         // Only the value changes; the kind stored beside it still says int, so the two no longer
         // agree.
         execRaw(file, "UPDATE settings SET value = 'lots' WHERE key = 'coins'");
     },
     "coins"},
};

class SqliteBadFile : public SqliteSettingsStoreTest, public testing::WithParamInterface<BadFile> {};

TEST_P(SqliteBadFile, IsMovedAsideAndTheStoreStartsEmpty) {
    fs::create_directories(file.parent_path());
    GetParam().make(file);
    const fs::path wal = file.string() + "-wal";
    // Taken before the opening, which moves these files away.
    const std::string bytes = readBytes(file), logBytes = readBytes(wal);
    const bool hadLog = fs::exists(wal);

    auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    EXPECT_FALSE(store->hasKey(GetParam().lostKey));

    const auto aside = setAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::regex_match(aside[0].filename().string(), std::regex(R"(settings\.sqlite3\.corrupt-\d{8}-\d{6})")))
        << aside[0];
    // Moving aside must keep the content as it was, so that nothing in the bad file is lost.
    EXPECT_EQ(readBytes(aside[0]), bytes);
    if (hadLog) {
        EXPECT_EQ(readBytes(aside[0].string() + "-wal"), logBytes);
    }
    // With a log file left behind, the line that says the whole file is checked comes first.
    ASSERT_EQ(log.lines().size(), hadLog ? 2u : 1u);
    if (hadLog) {
        EXPECT_TRUE(contains(log.lines()[0], "checking the whole of " + file.string())) << log.lines()[0];
    }
    const std::string& line = log.lines().back();
    EXPECT_FALSE(contains(line, "\n")) << line;
    EXPECT_TRUE(contains(line, file.string() + " is not a valid settings database (")) << line;
    EXPECT_TRUE(contains(line, "moved it to " + aside[0].string() + " and started with empty settings")) << line;

    // The store that took the place of the bad file has to be a lasting one: its value survives a
    // reopen, and the second opening logs nothing more and sets nothing else aside.
    store->setInt("after", 5);
    store.reset();
    store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    EXPECT_EQ(store->getInt("after"), 5);
    EXPECT_EQ(log.lines().size(), hadLog ? 2u : 1u);
    EXPECT_EQ(setAside().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SqliteBadFile, testing::ValuesIn(badFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The names of moved files carry a time in whole seconds, and these two openings can fall within
// the same second. Both contents must still be found afterwards.
TEST_F(SqliteSettingsStoreTest, SecondBadFileDoesNotReplaceTheFirstSetAside) {
    fs::create_directories(file.parent_path());
    const std::string first(4096, 'a'), second(4096, 'b');
    writeBytes(file, first);
    SqliteSettingsStore::open(file, log, StoreMode::Play).reset();
    writeBytes(file, second);
    SqliteSettingsStore::open(file, log, StoreMode::Play).reset();

    // Compared without order, since the folder may list the two files either way round.
    std::multiset<std::string> kept;
    for (const auto& aside : setAside()) kept.insert(readBytes(aside));
    EXPECT_EQ(kept, (std::multiset<std::string>{first, second}));
}

// Every file in the folder with a hash of its bytes (a failure shows no database).
std::map<std::string, size_t> folderBytes(const fs::path& dir) {
    std::map<std::string, size_t> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] = std::hash<std::string>{}(readBytes(entry.path()));
    return files;
}

// A clean start trusts the file and reads only what it needs: the damaged index goes unseen.
// The commands that read or replace a save check the whole file and refuse it, leaving it as
// it is; after a run that left its log file behind the game checks it too, and moves it aside.
TEST_F(SqliteSettingsStoreTest, TheWholeFileIsCheckedOnlyAfterAnUncleanRunOrForACommand) {
    fs::create_directories(file.parent_path());
    damageKeyIndex(file);
    ASSERT_EQ(folderBytes(file.parent_path()).size(), 1u) << "a clean close leaves no log file";
    // This row is read correctly although the index page is garbage, and the empty log below shows
    // that the damage was not noticed.
    EXPECT_EQ(SqliteSettingsStore::open(file, log, StoreMode::Play)->getString("k0"), std::string(200, 'v'));
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    const auto damaged = folderBytes(file.parent_path());
    ASSERT_EQ(damaged.size(), 1u);

    // For a command the refusal is an exception, not a move: names and bytes in the folder must be
    // the same after each attempt, with nothing logged.
    for (const StoreMode mode : {StoreMode::ReadOnly, StoreMode::Import}) {
        try {
            SqliteSettingsStore::open(file, log, mode);
            ADD_FAILURE() << "a damaged file opened for a command";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(contains(e.what(), file.string() + " is not a valid settings database (")) << e.what();
        }
        EXPECT_EQ(folderBytes(file.parent_path()), damaged);
    }
    EXPECT_TRUE(log.lines().empty());

    writeBytes(file.string() + "-wal", ""); // what a killed run leaves
    const auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    EXPECT_FALSE(store->hasKey("k0"));
    // First the notice that the whole file is checked, then the one that it was moved aside.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0],
              "settings: checking the whole of " + file.string() + ": the last run did not end cleanly");
    EXPECT_EQ(setAside().size(), 1u);
}

// A read-only store reads every commit, also those still in the log file of a killed run, and
// creates, moves and changes nothing; without a file it is an error and makes no folder.
TEST_F(SqliteSettingsStoreTest, AReadOnlyStoreLeavesTheFolderAsItIs) {
    SqliteSettingsStore::open(file, log, StoreMode::Play)->setInt("coins", 3);
    const auto clean = folderBytes(file.parent_path());
    EXPECT_EQ(SqliteSettingsStore::open(file, log, StoreMode::ReadOnly)->getInt("coins"), 3);
    EXPECT_EQ(folderBytes(file.parent_path()), clean);

    // Now the database file alone still says 3 and only the log holds 4, so a reader that ignored
    // the log would answer 3.
    execRaw(file, "UPDATE settings SET value = 4 WHERE key = 'coins'", true);
    ASSERT_TRUE(fs::exists(file.string() + "-wal"));
    const std::string main = readBytes(file), logFile = readBytes(file.string() + "-wal");
    const auto files = folderBytes(file.parent_path());
    EXPECT_EQ(SqliteSettingsStore::open(file, log, StoreMode::ReadOnly)->getInt("coins"), 4);
    // Compared inside EXPECT_TRUE so that a failure does not print a whole database.
    EXPECT_TRUE(readBytes(file) == main);
    EXPECT_TRUE(readBytes(file.string() + "-wal") == logFile);
    // For the folder as a whole only the names are compared: the -shm file, SQLite's shared index
    // of the log, can change while a connection merely reads.
    std::set<std::string> before, after;
    for (const auto& [name, bytes] : files) before.insert(name);
    for (const auto& [name, bytes] : folderBytes(file.parent_path())) after.insert(name);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(log.lines().empty());

    const fs::path none = dir.path / "none" / "settings.sqlite3";
    try {
        SqliteSettingsStore::open(none, log, StoreMode::ReadOnly);
        ADD_FAILURE() << "opened a missing file";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "no saved game here: " + none.string() + " does not exist");
    }
    EXPECT_FALSE(fs::exists(none.parent_path()));
}

// Another connection's write lock, for as long as it lives.
class WriteLock {
public:
    explicit WriteLock(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // Takes the write lock at once without changing a thing. Other connections can go on
        // reading in WAL mode, but a write of theirs fails with "database is locked".
        EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~WriteLock() {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

private:
    sqlite3* db = nullptr;
};

using test::rowsSeenFromOutside;

TEST_F(SqliteSettingsStoreTest, WritesReachTheFileOnlyTogetherAtCommit) {
    auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    store->setInt("keep", 1);
    store->commit();

    // One sale: the entry marked and the money paid, plus a key that goes.
    store->setString("InvId0", "e-e-e");
    store->setFloat("Balance", 3.5f);
    store->deleteKey("keep");
    EXPECT_EQ(store->getString("InvId0"), "e-e-e") << "reads see pending writes";
    using Rows = std::map<std::string, std::string>;
    // An outside reader still sees the state of the last commit: neither of the new keys, and
    // "keep" not yet gone.
    EXPECT_EQ(rowsSeenFromOutside(file), (Rows{{"keep", "1"}}));

    store->commit();
    EXPECT_EQ(rowsSeenFromOutside(file), (Rows{{"Balance", "3.5"}, {"InvId0", "e-e-e"}}));

    store->setInt("a", 1);
    // The order within a batch counts: this drops the pending "a" and the rows already committed,
    // while "b", written after it, stays.
    store->deleteAll();
    store->setInt("b", 2);
    store->commit();
    EXPECT_EQ(rowsSeenFromOutside(file), (Rows{{"b", "2"}}));
    EXPECT_TRUE(log.lines().empty());
}

struct KillPoint {
    const char* name;
    bool committed; // the second action was committed before the kill
};

void PrintTo(const KillPoint& c, std::ostream* out) { *out << c.name; }

class SqliteKilled : public SqliteSettingsStoreTest, public testing::WithParamInterface<KillPoint> {};

// A process killed with SIGKILL between two writes of one action, or right after its
// commit: the action is wholly undone or wholly done, and the one before it stays.
TEST_P(SqliteKilled, LeavesEachActionWholeOrAbsent) {
    ASSERT_TRUE(test::killedAfter([&] {
        // Released on purpose: a unique_ptr would destroy the store at the end of the lambda, and
        // closing commits, which would save "InvId1" in the case that must lose it.
        SettingsStore* store = SqliteSettingsStore::open(file, log, StoreMode::Play).release();
        store->setInt("inv_count", 1);
        store->setString("InvId0", "1-0-2");
        store->commit();
        store->setString("InvId1", "2-4-0");
        // Without this branch "InvId1" is written but the count that belongs to it is not, which
        // is the half-done action the reopened file must not show.
        if (GetParam().committed) {
            store->setInt("inv_count", 2);
            store->commit();
        }
    }));

    const auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    // With the kill before the commit the count is 1 and "InvId1" absent; after it the count is 2
    // and the key present. Any other pair would be half an action.
    EXPECT_EQ(store->getString("InvId0"), "1-0-2");
    EXPECT_EQ(store->getInt("inv_count"), GetParam().committed ? 2 : 1);
    EXPECT_EQ(store->hasKey("InvId1"), GetParam().committed);
    // What a kill leaves behind is recovered and must not be mistaken for a damaged file.
    EXPECT_TRUE(setAside().empty());
}

const KillPoint killPoints[] = {{"BetweenTwoWritesOfOneAction", false}, {"AfterTheActionsCommit", true}};

INSTANTIATE_TEST_SUITE_P(Cases, SqliteKilled, testing::ValuesIn(killPoints),
                         [](const auto& info) { return std::string(info.param.name); });

struct LockedWrite {
    const char* name;
    void (*write)(SettingsStore&);
    // What memory holds after the write, although the file refuses it; nullopt means the key is
    // gone and reads as 0.
    std::optional<int32_t> coinsInMemory;
};

void PrintTo(const LockedWrite& c, std::ostream* out) { *out << c.name; }

const LockedWrite lockedWrites[] = {
    {"Set", [](SettingsStore& s) { s.setInt("coins", 2); }, 2},
    {"Delete", [](SettingsStore& s) { s.deleteKey("coins"); }, std::nullopt},
    {"DeleteAll", [](SettingsStore& s) { s.deleteAll(); }, std::nullopt},
};

class SqliteFailedWrite : public SqliteSettingsStoreTest, public testing::WithParamInterface<LockedWrite> {};

// Starts from a committed coins = 1, so that an outside reader can tell the old state from the
// refused one. The key "other" is part of the same refused batch and has to arrive together with
// the first write later on.
TEST_P(SqliteFailedWrite, IsLoggedOnceKeptAndSavedWhenTheFileTakesWritesAgain) {
    auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    store->setInt("coins", 1);
    store->commit();
    const auto coins = GetParam().coinsInMemory;
    {
        WriteLock holder(file);
        GetParam().write(*store);
        store->setInt("other", 7);
        // Three refused commits must yield one log line, not one for each frame.
        for (int frame = 0; frame < 3; ++frame) store->commit();
        EXPECT_EQ(store->saveFailure(), "database is locked");
        EXPECT_EQ(store->hasKey("coins"), coins.has_value());
        EXPECT_EQ(store->getInt("coins"), coins.value_or(0));
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(
        contains(log.lines()[0], "could not save to " + file.string() + ": database is locked; the changes are kept"))
        << log.lines()[0];
    using Rows = std::map<std::string, std::string>;
    EXPECT_EQ(rowsSeenFromOutside(file), (Rows{{"coins", "1"}})) << "nothing of the batch went in";

    // Once the lock is gone the kept changes reach the file, whole.
    store->commit();
    // An empty text means that the last save went in. The recovery is logged as well, which makes
    // the second line.
    EXPECT_EQ(store->saveFailure(), "");
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(contains(log.lines()[1], "saving to " + file.string() + " works again"));
    store.reset();
    const auto reopened = SqliteSettingsStore::open(file, log, StoreMode::Play);
    EXPECT_EQ(reopened->getInt("coins"), coins.value_or(0));
    EXPECT_EQ(reopened->getInt("other"), 7);
}

INSTANTIATE_TEST_SUITE_P(Cases, SqliteFailedWrite, testing::ValuesIn(lockedWrites),
                         [](const auto& info) { return std::string(info.param.name); });

// The game's store outlives the engine whose log it reports to: what is pending goes in, and
// is reported, as the store leaves the engine, and its own last commit reports nothing.
TEST_F(SqliteSettingsStoreTest, LeavingTheEngineCommitsWhileItsLogIsAlive) {
    // Declared outside the engine's block so that it lives longer than the engine and its log.
    std::unique_ptr<SqliteSettingsStore> store;
    {
        Engine engine;
        store = SqliteSettingsStore::open(file, engine.log(), StoreMode::Play);
        {
            // When this guard ends, the store commits what is pending while the engine's log still
            // exists.
            auto installed = engine.install(*store);
            {
                WriteLock holder(file);
                engine.settings().setInt("coins", 3);
                // The frame commits, and the lock refuses it, so coins = 3 is kept as pending.
                engine.frame(1.f / 60);
                EXPECT_EQ(store->saveFailure(), "database is locked");
            }
            // No frame runs after this write and the lock is gone by now. Only leaving the engine
            // can save it, together with the coins refused before.
            engine.settings().setInt("other", 4);
        }
        using Rows = std::map<std::string, std::string>;
        EXPECT_EQ(rowsSeenFromOutside(file), (Rows{{"coins", "3"}, {"other", "4"}}));
        ASSERT_FALSE(engine.log().lines().empty());
        EXPECT_TRUE(contains(engine.log().lines().back(), "saving to " + file.string() + " works again"));
    }
    // Pending again, after the log has gone: saved without a word.
    store->setInt("coins", 5);
    // Destroying the store commits the 5. It must not reach for the engine's log here, since that
    // is already destroyed.
    store.reset();
    Log quiet;
    EXPECT_EQ(SqliteSettingsStore::open(file, quiet, StoreMode::Play)->getInt("coins"), 5);
}

// A table of a test's own: one text per row, written through the store's hook.
class NotesTable final : public StoreWriter {
public:
    explicit NotesTable(SettingsStore& store) {
        // tables() gives null for a store that has no tables, and then nothing is created. IF NOT
        // EXISTS lets the same file be opened again with its notes in place.
        if (StoreTables* tables = store.tables()) tables->run("CREATE TABLE IF NOT EXISTS notes (note TEXT NOT NULL)");
    }
    // Notes not yet in the file. They are dropped only once settled reports success, so a refused
    // batch is offered again at the next commit.
    std::vector<std::string> waiting;
    // One entry for each call of settled: nullopt when the notes went in, otherwise the text of
    // the refusal.
    std::vector<std::optional<std::string>> settlements;
    int clears = 0;

    bool hasChanges() const override { return !waiting.empty(); }
    std::optional<std::string> write(StoreTables& tables) override {
        // Stops at the first refused row and returns its text. Rows inserted before it are not
        // undone here; the savepoint around the call does that.
        for (const std::string& note : waiting)
            if (auto refused = tables.run("INSERT INTO notes (note) VALUES (?1)", {note})) return refused;
        return std::nullopt;
    }
    void settled(const std::optional<std::string>& refusal) override {
        settlements.push_back(refusal);
        if (!refusal) waiting.clear();
    }
    void clear() override { ++clears; }
};

std::vector<std::string> notesIn(SettingsStore& store) {
    std::vector<std::string> notes;
    // Rows come in the order of their insertion. The store must have tables and each note must be
    // text, as std::get throws on another type.
    store.tables()->query("SELECT note FROM notes ORDER BY rowid",
                          [&](const StoreTables::Row& row) { notes.push_back(std::get<std::string>(row[0])); });
    return notes;
}

// A table goes in with the settings of the commit, under a savepoint of its own: refused, it
// waits and the settings still go in; in a replacement it refuses everything.
TEST_F(SqliteSettingsStoreTest, TablesAreWrittenInTheCommitOfTheSettings) {
    auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    NotesTable& notes = store->table<NotesTable>();
    EXPECT_EQ(&store->table<NotesTable>(), &notes) << "one table per store";
    store->commit();
    EXPECT_TRUE(notes.settlements.empty()) << "a table without changes is not written";

    store->setInt("coins", 1);
    notes.waiting = {"first", "second"};
    {
        // The lock refuses the commit as a whole, so the notes are not told of any outcome and
        // both stay waiting.
        WriteLock holder(file);
        store->commit();
        EXPECT_TRUE(notes.settlements.empty()) << "a refused commit settles nothing";
    }
    store->commit();
    EXPECT_EQ(notes.settlements, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_EQ(notesIn(*store), (std::vector<std::string>{"first", "second"}));

    // Added through a second connection: the trigger refuses the note 'bad' alone, with the
    // message "notes full".
    execRaw(file, "CREATE TRIGGER full BEFORE INSERT ON notes WHEN NEW.note = 'bad' BEGIN SELECT RAISE(ABORT, 'notes "
                  "full'); END");
    store->setInt("coins", 2);
    // "good" is accepted before "bad" fails, so its absence afterwards shows that the savepoint
    // undoes the whole batch of the table.
    notes.waiting = {"good", "bad"};
    store->commit();
    EXPECT_EQ(notes.settlements.back(), "notes full");
    // The settings themselves were saved, so a refusing table does not count as a failed save.
    EXPECT_EQ(store->saveFailure(), "");
    using Rows = std::map<std::string, std::string>;
    EXPECT_EQ(rowsSeenFromOutside(file), (Rows{{"coins", "2"}}));
    EXPECT_EQ(notesIn(*store), (std::vector<std::string>{"first", "second"})) << "the table's changes undone alone";

    // "good" and "bad" are still waiting from the refused commit, so the table refuses again. This
    // time it takes the settings down with it: "gems" reaches neither the file nor memory.
    EXPECT_EQ(store->replaceAll({{"gems", 1}}), "notes full");
    EXPECT_EQ(rowsSeenFromOutside(file), (Rows{{"coins", "2"}}));
    EXPECT_EQ(store->getInt("coins"), 2);

    store->deleteAll();
    // Exactly one clear: the refused replacement above did not call it.
    EXPECT_EQ(notes.clears, 1);
}

// Refused, a replacement changes neither the file nor the mirror nor what is pending; taken,
// it is the whole state, the pending writes included.
TEST_F(SqliteSettingsStoreTest, ReplaceAllIsOneTransactionOrNothing) {
    auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    store->setInt("coins", 1);
    store->commit();
    // Left uncommitted, to show that a refused replacement keeps it and an accepted one drops it.
    store->setInt("pending", 2);
    const SettingsStore::Values replacement{{"gems", 5}, {"name", std::string("x")}};
    {
        WriteLock holder(file);
        EXPECT_EQ(store->replaceAll(replacement), "database is locked");
        EXPECT_EQ(store->all(), (SettingsStore::Values{{"coins", 1}, {"pending", 2}}));
    }
    using Rows = std::map<std::string, std::string>;
    EXPECT_EQ(rowsSeenFromOutside(file), (Rows{{"coins", "1"}}));
    EXPECT_EQ(store->replaceAll(replacement), std::nullopt);
    EXPECT_EQ(store->all(), replacement);
    // Nothing is left over from before the replacement: were "pending" still queued, this commit
    // would bring it back into the file.
    store->commit();
    EXPECT_EQ(rowsSeenFromOutside(file), (Rows{{"gems", "5"}, {"name", "x"}}));
}

// The backup is a database of its own with the committed state, beside the file, and never
// over an earlier one.
TEST_F(SqliteSettingsStoreTest, BackUpCopiesTheCommittedStateToANewFileBesideIt) {
    auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    store->setInt("coins", 3);
    store->commit();
    // Present in memory only, so it must be missing from both copies.
    store->setInt("uncommitted", 1);
    const fs::path first = store->backUp();
    // Taken right after the first, quite possibly within the same second, and still under another
    // name.
    const fs::path second = store->backUp();
    EXPECT_NE(first, second);
    for (const fs::path& copy : {first, second}) {
        EXPECT_EQ(copy.parent_path(), file.parent_path());
        EXPECT_TRUE(copy.filename().string().starts_with("settings.sqlite3.backup-")) << copy;
        // Checked before the copy is opened, since opening it can create a log of its own. The
        // copy has to be complete as one file.
        EXPECT_FALSE(fs::exists(copy.string() + "-wal"));
        EXPECT_EQ(SqliteSettingsStore::open(copy, log, StoreMode::Play)->all(), (SettingsStore::Values{{"coins", 3}}));
    }
}

TEST_F(SqliteSettingsStoreTest, FileThatCannotBeOpenedThrowsAndIsLeftAlone) {
    const fs::path blocker = dir.path / "blocker";
    writeBytes(blocker, "not a directory");
    const fs::path directory = dir.path / "directory";
    fs::create_directories(directory);

    // Two paths that fail in different ways: the first would need a folder where a plain file
    // stands, the second is itself a folder. Neither is a bad database, so the error is thrown and
    // nothing is moved aside.
    for (const fs::path& path : {blocker / "settings.sqlite3", directory}) {
        try {
            SqliteSettingsStore::open(path, log, StoreMode::Play);
            ADD_FAILURE() << "opened " << path;
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(contains(error.what(), "settings: cannot open " + path.string() + ": ")) << error.what();
        }
    }
    EXPECT_EQ(readBytes(blocker), "not a directory");
    EXPECT_TRUE(fs::is_directory(directory));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SqliteSettingsStoreTest, LockedFileIsNotTakenForABadOne) {
    SqliteSettingsStore::open(file, log, StoreMode::Play)->setInt("coins", 4);

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE alone still lets others read; the exclusive locking mode keeps
    // them out as well, so the store cannot even look at the file.
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_THROW(SqliteSettingsStore::open(file, log, StoreMode::Play), std::runtime_error);
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    // In exclusive locking mode the rollback does not release the file; closing the connection
    // does. Only after this can the store open it and find its 4 again.
    sqlite3_close(holder);

    EXPECT_TRUE(setAside().empty());
    EXPECT_EQ(SqliteSettingsStore::open(file, log, StoreMode::Play)->getInt("coins"), 4);
}

using Stored = std::map<std::string, StoreValue>;

// Copied into an ordered map so that it compares with the expected keys, whatever container the
// store uses. Going through all() also brings in the keys that are read later.
Stored everyKey(const SettingsStore& store) { return {store.all().begin(), store.all().end()}; }

// Keys at each edge of the ranges that the prefixes leave out, and a key past every text.
const Stored keysAroundThePrefixes = {{"", 1},         {"Inv", 2},          {"InvIc", 3},
                                      {"InvId", 4},    {"InvId0", "0-1-2"}, {"InvId17", "0-0-0"},
                                      {"InvIdx", 5},   {"InvId\x7f", 6},    {"InvIe", 7},
                                      {"InvTall", 8},  {"InvTally3", 9},    {"InvTallz", 10},
                                      {"InvWe", 11},   {"InvWear3", 0.25f}, {"InvWear\xff", "far"},
                                      {"InvWeas", 12}, {"Z", 13},           {"key0", 3},
                                      {"\xff", 14}};
// Given out of text order. "InvId" itself and "InvWear\xff" fall under these prefixes, while near
// neighbours such as "InvIe", "InvTallz" and "InvWeas" do not and are read at the opening.
const std::vector<std::string> laterPrefixes = {"InvWear", "InvId", "InvTally"};

// Picks the setter by the type each value holds, so the kind is stored along with it. Keys already
// in the file are overwritten or kept, not cleared, and everything is saved as the store closes.
void store(const fs::path& file, Log& log, const Stored& keys) {
    auto into = SqliteSettingsStore::open(file, log, StoreMode::Play);
    for (const auto& [key, value] : keys) {
        if (const auto* number = std::get_if<int32_t>(&value)) into->setInt(key, *number);
        else if (const auto* real = std::get_if<float>(&value))
            into->setFloat(key, *real);
        else
            into->setString(key, std::get<std::string>(value));
    }
}

// However the keys read later are first reached, every key answers as if all were read at the
// opening, before and after: each first reach below checks its own answer, then the whole.
TEST_F(SqliteSettingsStoreTest, KeysReadLaterAnswerAsKeysReadAtTheOpening) {
    struct FirstReach {
        const char* name;
        std::function<void(SettingsStore&)> reach; // checks what it reads
        std::function<void(Stored&)> effect;       // on the keys expected after it
    };
    const auto none = [](Stored&) {};
    // The + 1 counts "Balance", which the loop writes before the first reach. The list of "InvId"
    // has 2 entries because only "InvId0" and "InvId17" end in a number.
    const FirstReach reaches[] = {
        {"getString", [](SettingsStore& s) { EXPECT_EQ(s.getString("InvId17"), "0-0-0"); }, none},
        {"getFloat", [](SettingsStore& s) { EXPECT_EQ(s.getFloat("InvWear3"), 0.25f); }, none},
        {"hasKey", [](SettingsStore& s) { EXPECT_TRUE(s.hasKey("InvTally3")); }, none},
        {"kindOf", [](SettingsStore& s) { EXPECT_EQ(s.kindOf("InvId0"), SettingKind::String); }, none},
        {"keys", [](SettingsStore& s) { EXPECT_EQ(s.keys().size(), keysAroundThePrefixes.size() + 1); }, none},
        {"size", [](SettingsStore& s) { EXPECT_EQ(s.size(), keysAroundThePrefixes.size() + 1); }, none},
        {"numbered", [](SettingsStore& s) { EXPECT_EQ(s.numbered("InvId").size(), 2u); }, none},
        {"setInt", [](SettingsStore& s) { s.setInt("InvTally3", 10); }, [](Stored& k) { k["InvTally3"] = 10; }},
        {"deleteKey", [](SettingsStore& s) { s.deleteKey("InvId0"); }, [](Stored& k) { k.erase("InvId0"); }},
        {"deleteAll", [](SettingsStore& s) { s.deleteAll(); }, [](Stored& k) { k.clear(); }},
    };
    for (const FirstReach& first : reaches) {
        SCOPED_TRACE(first.name);
        // Every way of reaching the keys starts from a fresh file, so the effect of one does not
        // carry over to the next.
        fs::remove_all(file.parent_path());
        store(file, log, keysAroundThePrefixes);
        Stored expected = keysAroundThePrefixes;
        {
            auto opened = SqliteSettingsStore::open(file, log, StoreMode::Play, laterPrefixes);
            // The others serve and save while the later ones are still on their way.
            EXPECT_EQ(opened->getInt("InvIe"), 7);
            opened->setInt("Balance", 5);
            // Saving with the later keys still unread must not take them for deleted.
            opened->commit();
            expected["Balance"] = 5;
            first.reach(*opened);
            // Applies to the expected keys what the reach did to the store; deleteAll has to
            // remove the later keys too, even though none had been read.
            first.effect(expected);
            EXPECT_EQ(everyKey(*opened), expected);
        }
        // Opened without prefixes, so every key is read at once: this shows what the file holds,
        // apart from what the other store answered from memory.
        EXPECT_EQ(everyKey(*SqliteSettingsStore::open(file, log, StoreMode::Play)), expected);
    }
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
}

// A run that ends before it needs the keys read later leaves them as they are.
TEST_F(SqliteSettingsStoreTest, ARunThatNeverReachesTheKeysReadLaterKeepsThem) {
    store(file, log, keysAroundThePrefixes);
    // Opened, written and closed in one statement, with none of the later keys ever asked for.
    SqliteSettingsStore::open(file, log, StoreMode::Play, laterPrefixes)->setInt("Balance", 5);
    Stored expected = keysAroundThePrefixes;
    expected["Balance"] = 5;
    EXPECT_EQ(everyKey(*SqliteSettingsStore::open(file, log, StoreMode::Play)), expected);
    EXPECT_FALSE(fs::exists(file.string() + "-wal")) << "a clean close";
    EXPECT_TRUE(log.lines().empty());
}

// A key read later whose value does not have its kind is found under the running game: its
// other keys serve, the game says so, and the log file stays at close, so that the next start
// checks and reads the whole file and moves it aside as it does a file found so at the opening.
TEST_F(SqliteSettingsStoreTest, AnInvalidKeyReadLaterLeavesTheFileToTheNextStart) {
    store(file, log, {{"InvId0", "0-1-2"}, {"InvId1", 7}, {"coins", 3}});
    // "InvId1" keeps the integer 7 but now claims to be a float.
    execRaw(file, "UPDATE settings SET kind = 'float' WHERE key = 'InvId1'");
    ASSERT_FALSE(fs::exists(file.string() + "-wal"));
    {
        // Keys under "InvId" are put off, so the opening does not notice the bad row and reading
        // "coins" logs nothing.
        const auto opened = SqliteSettingsStore::open(file, log, StoreMode::Play, {"InvId"});
        EXPECT_EQ(opened->getInt("coins"), 3);
        EXPECT_TRUE(log.lines().empty());
        // The first reach for the prefix reads its keys and meets the bad one. This key still
        // answers, "InvId1" counts as absent, and a single line reports it.
        EXPECT_EQ(opened->getString("InvId0"), "0-1-2");
        EXPECT_FALSE(opened->hasKey("InvId1"));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], "settings: " + file.string() +
                                      " is not a valid settings database (the value of \"InvId1\" is not a valid "
                                      "float); its other keys are used, and the next start checks the whole file");
    }
    // The log left behind is the message to the next start, which takes it for an unclean end and
    // checks the whole file.
    EXPECT_TRUE(fs::exists(file.string() + "-wal"));
    const auto again = SqliteSettingsStore::open(file, log, StoreMode::Play, {"InvId"});
    // The file is now moved aside as a whole, so even the valid "coins" is gone from the new,
    // empty store.
    EXPECT_FALSE(again->hasKey("coins"));
    EXPECT_EQ(setAside().size(), 1u);
}

} // namespace
} // namespace cr
