#pragma once
// Settings kept in one SQLite file; reads come from the mirror loaded at open (some keys of a
// game start loaded beside it, see open()).
//
// Each commit() is one transaction, so the writes of one frame (one player action) land
// together or not at all. The file runs in WAL mode with synchronous=NORMAL: a commit is
// appended to the log without waiting for the disk, and the log is synced at checkpoints.
// A killed process loses nothing committed, since the log is already in the operating
// system's hands; a power cut may lose the last commits but never tears one or damages the
// file. A full sync per frame would stall the frame loop for nothing a player can notice.
// The log is folded back into the file (the checkpoint, which syncs) on a thread of the
// store's own with its own connection, never inside a frame's commit.
#include "platform/storage/SettingsStore.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace cr {

class Log;
class Checkpointer;
class LaterReader;

struct SqliteDeleter {
    void operator()(sqlite3* db) const;
    void operator()(sqlite3_stmt* statement) const;
};

// What an opening may do to the file.
enum class StoreMode {
    // The game: creates the file and its missing parent directories; a file that is not a
    // valid settings database is renamed to <file>.corrupt-<local time>, with one log line,
    // and the store starts empty.
    Play,
    // Creates, changes and moves nothing; a missing or damaged file is an error. Its store
    // must not be written to.
    ReadOnly,
    // As Play, but a damaged file is an error: it stays where it is. A transaction's pages
    // stay in memory until its commit, and the tables' own checks are off: what an import
    // writes was checked before.
    Import,
};

class SqliteSettingsStore final : public SettingsStore, private StoreTables {
public:
    // Throws std::runtime_error with the reason when the file cannot be opened as `mode`
    // allows. The whole file is checked for damage only where a quick open cannot be trusted:
    // after a run that did not end cleanly (its log file is still there), and always for the
    // commands that read or replace a save; the game logs that check. `log` takes that line,
    // a move aside and the failures of commit(); it must outlive the store.
    //
    // On a clean start of the game, the keys that start with one of `later` (plain ASCII
    // prefixes) are read on a thread of the store's own, over a connection of its own, while
    // the game starts, and taken in on first need (SettingsStore::readLater): a big save's
    // numbered keys need not hold up the first frame.
    static std::unique_ptr<SqliteSettingsStore> open(const std::filesystem::path& file, Log& log, StoreMode mode,
                                                     const std::vector<std::string>& later = {});
    // Commits what is still pending.
    ~SqliteSettingsStore() override;

    // Copies the committed state, as one consistent snapshot, to a new single-file database
    // <file>.backup-<local time> beside the file (never over an earlier one) and returns its
    // path. Throws std::runtime_error with the reason when it cannot, leaving no partial copy.
    std::filesystem::path backUp();

    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    StoreTables* tables() override { return this; }

    // Where a commit that writes has got to: every row written and the transaction still
    // open, or landed in the log, past the reach of a kill.
    enum class CommitStage { Written, Landed };
    // Told at both stages of every commit that writes: a scenario ends the game there to show
    // what a kill at that moment leaves.
    std::function<void(CommitStage)> onCommit;

protected:
    // A refused transaction is rolled back whole; the store keeps the changes for the next.
    // A table's changes are undone alone, under a savepoint, when only they are refused.
    Persisted persist(const Changes& changes) override;

private:
    using Database = std::unique_ptr<sqlite3, SqliteDeleter>;
    using Statement = std::unique_ptr<sqlite3_stmt, SqliteDeleter>;

    static std::unique_ptr<SqliteSettingsStore> connect(const std::filesystem::path& file, Log& log, StoreMode mode,
                                                        bool checkWhole, const std::vector<std::string>& later = {});
    SqliteSettingsStore(std::filesystem::path file, Log& log, Database db, Values values);
    // The keys the reader reads, taken in: read again on this connection when its read failed.
    Values arrive();
    std::optional<std::string> writeRow(const std::string& key, const Value& value);
    std::optional<std::string> deleteKeyRow(const std::string& key);
    std::optional<std::string> writeTable(StoreWriter& table);

    std::optional<std::string> run(const std::string& sql, const Row& params) override;
    std::optional<std::string> query(const std::string& sql, const std::function<void(const Row&)>& take) override;
    bool writable() const override;

    std::filesystem::path file;
    // Declared before the statements so that they are finalised before it closes.
    Database db;
    Statement upsertRow;
    Statement deleteRow;
    Statement deleteRows;
    // The tables' statements with parameters, prepared once each.
    std::unordered_map<std::string, Statement> prepared;
    // Reads the keys read later until they are taken; none once they are, or when every key
    // was read at the opening.
    std::unique_ptr<LaterReader> laterReader;
    // Last, so that its connection closes first and the store's, the last one, removes the log.
    // None for a store opened only to read.
    std::unique_ptr<Checkpointer> checkpointer;
};

} // namespace cr
