#include "platform/storage/SqliteSettingsStore.h"

#include "platform/core/Log.h"
#include "platform/storage/FileSync.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace cr {
namespace fs = std::filesystem;

void SqliteDeleter::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void SqliteDeleter::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, SqliteDeleter>;

// The kind column, in SettingKind order.
constexpr const char* kindNames[] = {"int", "float", "string"};

// In a STRICT table a column of type ANY keeps a value as it was bound, without conversion, which
// lets connect() check the stored type against kind.
constexpr const char* createTable =
    "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, "
    "kind TEXT NOT NULL CHECK (kind IN ('int', 'float', 'string')), value ANY NOT NULL) STRICT";
// Must equal, character for character, the text prepareSchema() builds from the table made by
// createTable; a change to one needs the other.
constexpr const char* expectedColumns = "key (primary key), kind, value";

class InvalidFile : public std::runtime_error {
public:
    InvalidFile(const fs::path& file, const std::string& reason)
        : std::runtime_error("settings: " + file.string() + " is not a valid settings database (" + reason + ")") {}
};

// Damage moves the file aside; anything else (locked, unreadable, no space) stops start-up
// and leaves the file alone.
void check(sqlite3* db, int rc, const fs::path& file) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    const std::string message = sqlite3_errmsg(db);
    // The low byte of an extended result code is its primary code: 267, a special case of
    // SQLITE_CORRUPT, gives 267 & 0xff = 11, which is SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) throw InvalidFile(file, message);
    throw std::runtime_error("settings: cannot open " + file.string() + ": " + message);
}

Statement prepare(sqlite3* db, const char* sql, const fs::path& file) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement statement(raw);
    check(db, rc, file);
    return statement;
}

bool nextRow(sqlite3* db, sqlite3_stmt* statement, const fs::path& file) {
    const int rc = sqlite3_step(statement);
    check(db, rc, file);
    return rc == SQLITE_ROW;
}

std::string text(sqlite3_stmt* statement, int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // The length is asked for after the text, since reading the text may convert the value; using
    // it keeps zero bytes inside a string. SQL NULL reads as an empty string.
    return bytes ? std::string(bytes, sqlite3_column_bytes(statement, column)) : std::string();
}

// The first column of the first row; the statement is gone before the next one runs.
std::string firstValue(sqlite3* db, const char* sql, const fs::path& file) {
    Statement statement = prepare(db, sql, file);
    return nextRow(db, statement.get(), file) ? text(statement.get(), 0) : std::string();
}

// Only reads until the file proves to be ours, so that a foreign database is moved aside
// exactly as it was. A read-only store leaves a file without a table as it is.
void prepareSchema(sqlite3* db, const fs::path& file, StoreMode mode, bool checkWhole) {
    std::string columns;
    {
        Statement info = prepare(db, "SELECT name, pk FROM pragma_table_info('settings') ORDER BY cid", file);
        while (nextRow(db, info.get(), file)) {
            if (!columns.empty()) columns += ", ";
            columns += text(info.get(), 0);
            if (sqlite3_column_int(info.get(), 1) != 0) columns += " (primary key)";
        }
    }
    if (columns.empty() && firstValue(db, "SELECT count(*) FROM sqlite_schema", file) != "0")
        throw InvalidFile(file, "it has no settings table");
    if (!columns.empty() && columns != expectedColumns)
        throw InvalidFile(file, "its settings table has the columns " + columns);
    // The verdict comes in lines; the log line must stay one.
    if (checkWhole) {
        std::string verdict = firstValue(db, "PRAGMA quick_check", file);
        if (verdict != "ok") {
            std::replace(verdict.begin(), verdict.end(), '\n', ' ');
            throw InvalidFile(file, verdict);
        }
    }
    if (mode == StoreMode::ReadOnly) return;

    check(db, sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), file);
    check(db, sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr), file);
    // An import writes the whole state in one transaction: a page cache spilled into the log
    // on the way writes the pages it keeps changing again and again, so they stay in memory
    // until the commit (about the size of the file). What it writes was checked before, and a
    // name is the game's own (a kind, a fate): a table's check of a name among three would
    // build a lookup table for every row.
    if (mode == StoreMode::Import)
        check(
            db,
            sqlite3_exec(db, "PRAGMA cache_spill = 0; PRAGMA ignore_check_constraints = 1", nullptr, nullptr, nullptr),
            file);
    if (columns.empty()) check(db, sqlite3_exec(db, createTable, nullptr, nullptr, nullptr), file);
}

std::string stampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

// The database itself, its write-ahead log and the shared-memory index of that log. In WAL mode
// recent commits may exist in the log alone, so the parts must move together.
constexpr const char* fileParts[] = {"", "-wal", "-shm"};

// <file><label><local time>, with -2, -3 ... after it while a database or one of its log
// files already has that name.
std::string freeName(const fs::path& file, const char* label) {
    const auto taken = [&](const std::string& name) {
        std::error_code ignored;
        for (const char* part : fileParts)
            if (fs::exists(name + part, ignored)) return true;
        return false;
    };
    const std::string base = file.string() + label + stampNow();
    std::string name = base;
    for (int n = 2; taken(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

// Renames the file and the log files next to it, never replacing an earlier one.
fs::path moveAside(const fs::path& file, const std::string& problem) {
    const std::string aside = freeName(file, ".corrupt-");

    for (const char* part : fileParts) {
        const fs::path from = file.string() + part;
        std::error_code error;
        if (!fs::exists(from, error)) continue;
        fs::rename(from, aside + part, error);
        if (error)
            throw std::runtime_error(problem + " and " + from.string() + " could not be moved to " + aside + part +
                                     ": " + error.message());
    }
    return aside;
}

// SQLite's message when the statement failed.
std::optional<std::string> execute(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return std::nullopt;
    return sqlite3_errmsg(db);
}

std::optional<std::string> execute(sqlite3* db, sqlite3_stmt* statement) {
    std::optional<std::string> error;
    // The statements run here return no rows, so SQLITE_DONE is the one good result. The message
    // is copied at once, before a later call can replace it.
    if (sqlite3_step(statement) != SQLITE_DONE) error = sqlite3_errmsg(db);
    // A statement has to be reset before it can be bound and run again. Clearing the bindings also
    // drops the pointers to the caller's strings, which were bound without a copy.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return error;
}

} // namespace

std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::open(const fs::path& file, Log& log, StoreMode mode,
                                                               const std::vector<std::string>& later) {
    std::error_code error;
    if (mode == StoreMode::ReadOnly) {
        if (!fs::exists(file, error))
            throw std::runtime_error("no saved game here: " + file.string() + " does not exist");
        return connect(file, log, mode, true);
    }
    if (const fs::path dir = file.parent_path(); !dir.empty()) {
        fs::create_directories(dir, error);
        if (error)
            throw std::runtime_error("settings: cannot open " + file.string() + ": cannot create " + dir.string() +
                                     ": " + error.message());
    }
    // Closing cleanly folds the log file back into the file and removes it: one still there
    // means a killed run, a lost disk or a save that met damage.
    const bool unclean = fs::exists(file.string() + "-wal", error);
    if (mode == StoreMode::Play && unclean)
        log.warn("settings: checking the whole of " + file.string() + ": the last run did not end cleanly");
    // A file found damaged is left exactly as it was: checked by a reader, which makes no
    // log file beside it.
    if (mode == StoreMode::Import) {
        if (fs::exists(file, error)) connect(file, log, StoreMode::ReadOnly, true);
        return connect(file, log, mode, false);
    }
    try {
        return connect(file, log, mode, unclean, later);
    } catch (const InvalidFile& invalid) {
        const fs::path aside = moveAside(file, invalid.what());
        log.warn(std::string(invalid.what()) + "; moved it to " + aside.string() + " and started with empty settings");
    }
    return connect(file, log, mode, false);
}

namespace {

// A file name as an SQLite URI: the characters a URI gives a meaning to are escaped.
std::string uriOf(const fs::path& file) {
    std::string uri = "file:";
    for (char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri;
}

// The value of the row `rows` stands on, by its kind; none when the value does not have it.
std::optional<StoreValue> rowValue(sqlite3_stmt* rows) {
    const std::string kind = text(rows, 1);
    const int type = sqlite3_column_type(rows, 2);
    const auto fitsInt32 = [&] {
        const sqlite3_int64 number = sqlite3_column_int64(rows, 2);
        return number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max();
    };
    if (kind == "int" && type == SQLITE_INTEGER && fitsInt32())
        return static_cast<int32_t>(sqlite3_column_int(rows, 2));
    if (kind == "float" && type == SQLITE_FLOAT) return static_cast<float>(sqlite3_column_double(rows, 2));
    if (kind == "string" && type == SQLITE_TEXT) return text(rows, 2);
    return std::nullopt;
}

std::string invalidValue(std::string_view key, sqlite3_stmt* rows) {
    return "the value of \"" + std::string(key) + "\" is not a valid " + text(rows, 1);
}

// The ranges of keys that start with none of `prefixes`: [from, to), no `to` for the last.
std::vector<std::pair<std::string, std::optional<std::string>>> keyRangesBesides(std::vector<std::string> prefixes) {
    std::sort(prefixes.begin(), prefixes.end());
    std::vector<std::pair<std::string, std::optional<std::string>>> ranges;
    std::string from;
    for (const std::string& prefix : prefixes) {
        if (prefix > from) ranges.emplace_back(from, prefix);
        // The first text past every key with the prefix.
        std::string past = prefix;
        ++past.back();
        from = std::max(from, past);
    }
    ranges.emplace_back(from, std::nullopt);
    return ranges;
}

// What a read of the keys under some prefixes found: their values, the reasons of rows left
// out for a value that does not have its kind, or why it failed.
struct LaterRead {
    SettingsStore::Values values;
    std::vector<std::string> invalid;
    std::optional<std::string> failed;
};

// One pass over the whole table, in its own order: faster than the key index's, and the keys
// under the prefixes are most of it.
template <class Stop>
LaterRead readUnder(sqlite3* db, const std::vector<std::string>& prefixes, Stop&& stop) {
    LaterRead read;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM settings", -1, &raw, nullptr) != SQLITE_OK) {
        read.failed = sqlite3_errmsg(db);
        return read;
    }
    const Statement rows(raw);
    std::vector<std::pair<std::string, StoreValue>> found;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (stop()) {
            read.failed = "stopped";
            return read;
        }
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        const std::string_view key(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(raw, 0)));
        if (std::none_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return key.starts_with(p); }))
            continue;
        if (std::optional<StoreValue> value = rowValue(raw)) found.emplace_back(key, std::move(*value));
        else
            read.invalid.push_back(invalidValue(key, raw));
    }
    if (rc != SQLITE_DONE) {
        read.failed = sqlite3_errmsg(db);
        return read;
    }
    read.values.reserve(found.size());
    for (auto& [key, value] : found) read.values.emplace(std::move(key), std::move(value));
    return read;
}

} // namespace

// Reads the keys under some prefixes on a thread of its own, over a connection of its own,
// while the game starts. The store writes none of those keys before it has taken them, so the
// read sees them as the opening found them whatever the frames commit meanwhile.
class LaterReader {
public:
    LaterReader(const fs::path& file, std::vector<std::string> prefixes) : prefixes(std::move(prefixes)) {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        db.reset(raw);
        worker = std::thread([this] {
            result = db ? readUnder(db.get(), this->prefixes, [this] { return stopping.load(); })
                        : LaterRead{{}, {}, "out of memory"};
        });
    }
    // A read still going is stopped: a short run must not wait for it.
    ~LaterReader() {
        stopping = true;
        if (db) sqlite3_interrupt(db.get());
        if (worker.joinable()) worker.join();
    }
    LaterReader(const LaterReader&) = delete;
    LaterReader& operator=(const LaterReader&) = delete;

    LaterRead take() {
        worker.join();
        return std::move(result);
    }

    const std::vector<std::string> prefixes;

private:
    std::unique_ptr<sqlite3, SqliteDeleter> db; // closed once the worker is done with it
    std::atomic<bool> stopping = false;
    LaterRead result;
    std::thread worker;
};

std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::connect(const fs::path& file, Log& log, StoreMode mode,
                                                                  bool checkWhole,
                                                                  const std::vector<std::string>& later) {
    sqlite3* raw = nullptr;
    int rc = SQLITE_OK;
    if (mode == StoreMode::ReadOnly) {
        // Without a log file beside it the file holds every commit and nothing is writing it:
        // read as immutable, no log or index file is made. With one, a reader needs the index
        // file the writer keeps beside it (and rebuilds after a kill).
        std::error_code error;
        const bool logFile = fs::exists(file.string() + "-wal", error);
        rc = sqlite3_open_v2((uriOf(file) + (logFile ? "?mode=ro" : "?mode=ro&immutable=1")).c_str(), &raw,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    } else {
        rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    Database db(raw);
    if (!db) throw std::bad_alloc();
    check(db.get(), rc, file);
    // Closing checkpoints the log into the file; a file that turns out not to be ours must be
    // moved aside as it was.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    prepareSchema(db.get(), file, mode, checkWhole);
    std::unique_ptr<LaterReader> reader;
    if (!later.empty() && mode == StoreMode::Play && !checkWhole) {
        try {
            reader = std::make_unique<LaterReader>(file, later);
        } catch (const std::system_error&) {
            // No thread to be had: every key is read now.
        }
    }
    // Read into a list first and the map made at its size: growing the map a key at a time
    // moved every node twenty times over a big save.
    std::vector<std::pair<std::string, Value>> read;
    const auto readRows = [&](sqlite3_stmt* rows) {
        while (nextRow(db.get(), rows, file)) {
            std::string key = text(rows, 0);
            std::optional<Value> value = rowValue(rows);
            if (!value) throw InvalidFile(file, invalidValue(key, rows));
            read.emplace_back(std::move(key), std::move(*value));
        }
    };
    if (reader) {
        // The key index leads to the few keys outside the prefixes.
        Statement rows = prepare(db.get(), "SELECT key, kind, value FROM settings WHERE key >= ?1 AND key < ?2", file);
        for (const auto& [from, to] : keyRangesBesides(later)) {
            sqlite3_bind_text(rows.get(), 1, from.data(), static_cast<int>(from.size()), SQLITE_STATIC);
            // No bound: every text sorts before any blob.
            if (to) sqlite3_bind_text(rows.get(), 2, to->data(), static_cast<int>(to->size()), SQLITE_STATIC);
            else
                sqlite3_bind_zeroblob(rows.get(), 2, 0);
            readRows(rows.get());
            sqlite3_reset(rows.get());
        }
    } else {
        readRows(prepare(db.get(), "SELECT key, kind, value FROM settings", file).get());
    }
    Values values;
    values.reserve(read.size());
    for (auto& [key, value] : read) values.emplace(std::move(key), std::move(value));
    read = {};
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // Reads come from the copies above: the pages read to make them need not stay cached.
    sqlite3_db_release_memory(db.get());
    std::unique_ptr<SqliteSettingsStore> store(new SqliteSettingsStore(file, log, std::move(db), std::move(values)));
    if (reader) {
        store->laterReader = std::move(reader);
        store->readLater(later, [self = store.get()] { return self->arrive(); });
    }
    return store;
}

SettingsStore::Values SqliteSettingsStore::arrive() {
    LaterRead read = laterReader->take();
    const std::vector<std::string> prefixes = laterReader->prefixes;
    laterReader.reset();
    if (read.failed) {
        report("settings: reading the rest of " + file.string() + " again: " + *read.failed);
        read = readUnder(db.get(), prefixes, [] { return false; });
    }
    if (read.failed) throw std::runtime_error("settings: cannot read " + file.string() + ": " + *read.failed);
    // Found only now, the file is not moved aside under the running game: its other keys
    // serve, and the log file stays at close so that the next start checks and reads all of it.
    if (!read.invalid.empty()) {
        report(InvalidFile(file, read.invalid.front()).what() +
               std::string("; its other keys are used, and the next start checks the whole file"));
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    return std::move(read.values);
}

// Folds the log into the file on a thread of its own, over a connection of its own, whenever
// a commit leaves the log past a thousand pages (SQLite's own threshold): a passive checkpoint
// waits for no reader or writer, so the frames go on while the disk syncs. A kill in the
// middle of one loses nothing: the log stays until the file holds it.
class Checkpointer {
public:
    explicit Checkpointer(fs::path file) : file(std::move(file)), worker([this] { loop(); }) {}
    ~Checkpointer() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        worker.join();
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // SQLite's hook after each commit on the store's connection.
    static int committed(void* self, sqlite3*, const char*, int pages) {
        if (pages >= logPages) static_cast<Checkpointer*>(self)->ask();
        return SQLITE_OK;
    }

private:
    static constexpr int logPages = 1000;

    void ask() {
        {
            std::lock_guard lock(mutex);
            asked = true;
        }
        wake.notify_one();
    }

    void loop() {
        sqlite3* raw = nullptr;
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return asked || stopping; });
            if (stopping) break;
            asked = false;
            lock.unlock();
            // A connection learns that the file runs with a log on its first read.
            if (!raw && (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
                         sqlite3_exec(raw, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK)) {
                sqlite3_close(raw);
                raw = nullptr;
            }
            // Refused (another checkpoint, a damaged file), the next commit past the mark asks again.
            if (raw) sqlite3_wal_checkpoint_v2(raw, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
        lock.unlock();
        sqlite3_close(raw);
    }

    fs::path file;
    std::mutex mutex;
    std::condition_variable wake;
    bool asked = false;
    bool stopping = false;
    std::thread worker; // last: it starts once the rest is made
};

SqliteSettingsStore::SqliteSettingsStore(fs::path file, Log& log, Database db, Values values)
    : SettingsStore(file.string(), &log, std::move(values)), file(std::move(file)), db(std::move(db)),
      upsertRow(prepare(this->db.get(), "INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?1, ?2, ?3)",
                        this->file)),
      deleteRow(prepare(this->db.get(), "DELETE FROM settings WHERE key = ?1", this->file)),
      deleteRows(prepare(this->db.get(), "DELETE FROM settings", this->file)) {
    if (!writable()) return;
    try {
        checkpointer = std::make_unique<Checkpointer>(this->file);
    } catch (const std::system_error& e) {
        // No thread to be had (a build without threads): SQLite folds the log inside the
        // commit that passes the mark, as it does by itself.
        log.line(std::string("settings: the log is folded inside the commits: ") + e.what());
        return;
    }
    // Replaces SQLite's checkpoint inside the commit that passes the mark.
    sqlite3_wal_hook(this->db.get(), &Checkpointer::committed, checkpointer.get());
}

fs::path SqliteSettingsStore::backUp() {
    const fs::path copy = freeName(file, ".backup-");
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Database target(raw);
    if (!target) throw std::bad_alloc();
    std::string error;
    if (rc == SQLITE_OK) {
        // One step copies every page under one read transaction: a snapshot of one commit.
        sqlite3_backup* backup = sqlite3_backup_init(target.get(), "main", db.get(), "main");
        if (backup) {
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE) error = sqlite3_errstr(rc);
        } else {
            error = sqlite3_errmsg(target.get());
        }
    } else {
        error = sqlite3_errmsg(target.get());
    }
    // The copy keeps no log file beside it, so that it stands alone when moved.
    if (error.empty()) {
        if (auto refused = execute(target.get(), "PRAGMA journal_mode = DELETE")) error = *refused;
    }
    target.reset();
    if (!error.empty()) {
        for (const char* part : fileParts) {
            std::error_code ignored;
            fs::remove(copy.string() + part, ignored);
        }
        throw std::runtime_error("settings: cannot back up " + file.string() + " to " + copy.string() + ": " + error);
    }
    return copy;
}

// What the last frame left pending still goes in. The log may have gone before the store (the
// engine's, once the store has left it), so this commit reports nothing.
SqliteSettingsStore::~SqliteSettingsStore() {
    stopLogging();
    commit();
    sqlite3_wal_hook(db.get(), nullptr, nullptr);
    checkpointer.reset();
}

SettingsStore::Persisted SqliteSettingsStore::persist(const Changes& changes) {
    sqlite3* handle = db.get();
    std::optional<std::string> error = execute(handle, "BEGIN IMMEDIATE");
    if (!error && changes.deleteAll) error = execute(handle, deleteRows.get());
    for (auto it = changes.keys.begin(); !error && it != changes.keys.end(); ++it)
        error = it->second ? writeRow(it->first, *it->second) : deleteKeyRow(it->first);
    Persisted done;
    for (size_t i = 0; !error && i < changes.tables.size(); ++i) {
        done.tables.push_back(writeTable(*changes.tables[i]));
        if (done.tables.back() && changes.whole) error = done.tables.back();
    }
    if (!error && onCommit) onCommit(CommitStage::Written);
    if (!error) error = execute(handle, "COMMIT");
    // Damage found while saving: the log file stays at close, so that the next start checks
    // the whole file and moves it aside.
    if (error && (sqlite3_errcode(handle) == SQLITE_CORRUPT || sqlite3_errcode(handle) == SQLITE_NOTADB))
        sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (error && !sqlite3_get_autocommit(handle)) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    if (error) return {error, {}};
    if (onCommit) onCommit(CommitStage::Landed);
    syncStoredFiles();
    return done;
}

// Under a savepoint of its own: refused, the table's changes are undone alone.
std::optional<std::string> SqliteSettingsStore::writeTable(StoreWriter& table) {
    sqlite3* handle = db.get();
    if (auto refused = execute(handle, "SAVEPOINT store_table")) return refused;
    std::optional<std::string> error = table.write(*this);
    if (error) execute(handle, "ROLLBACK TO store_table");
    execute(handle, "RELEASE store_table");
    return error;
}

namespace {

void bind(sqlite3_stmt* statement, int index, const StoreValue& value) {
    if (const auto* number = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(statement, index, *number);
    } else if (const auto* real = std::get_if<float>(&value)) {
        sqlite3_bind_double(statement, index, *real);
    } else {
        const std::string& string = std::get<std::string>(value);
        sqlite3_bind_text(statement, index, string.data(), static_cast<int>(string.size()), SQLITE_STATIC);
    }
}

} // namespace

std::optional<std::string> SqliteSettingsStore::run(const std::string& sql, const Row& params) {
    if (params.empty()) return execute(db.get(), sql.c_str());
    Statement& statement = prepared[sql];
    if (!statement) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
            prepared.erase(sql);
            return sqlite3_errmsg(db.get());
        }
        statement.reset(raw);
    }
    for (size_t i = 0; i < params.size(); ++i) bind(statement.get(), static_cast<int>(i) + 1, params[i]);
    return execute(db.get(), statement.get());
}

std::optional<std::string> SqliteSettingsStore::query(const std::string& sql,
                                                      const std::function<void(const Row&)>& take) {
    sqlite3* handle = db.get();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) return sqlite3_errmsg(handle);
    const Statement statement(raw);
    Row row;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        row.clear();
        for (int column = 0; column < sqlite3_column_count(raw); ++column) {
            const int type = sqlite3_column_type(raw, column);
            if (type == SQLITE_INTEGER) row.emplace_back(static_cast<int32_t>(sqlite3_column_int(raw, column)));
            else if (type == SQLITE_FLOAT)
                row.emplace_back(static_cast<float>(sqlite3_column_double(raw, column)));
            else
                row.emplace_back(text(raw, column));
        }
        take(row);
    }
    if (rc != SQLITE_DONE) return sqlite3_errmsg(handle);
    return std::nullopt;
}

bool SqliteSettingsStore::writable() const { return !sqlite3_db_readonly(db.get(), "main"); }

std::optional<std::string> SqliteSettingsStore::writeRow(const std::string& key, const Value& value) {
    sqlite3_stmt* statement = upsertRow.get();
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, kindNames[value.index()], -1, SQLITE_STATIC);
    bind(statement, 3, value);
    return execute(db.get(), statement);
}

std::optional<std::string> SqliteSettingsStore::deleteKeyRow(const std::string& key) {
    // Deleting a key the table does not hold also ends in SQLITE_DONE, so it is no error.
    sqlite3_bind_text(deleteRow.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return execute(db.get(), deleteRow.get());
}

} // namespace cr
