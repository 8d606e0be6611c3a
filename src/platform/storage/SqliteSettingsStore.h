#pragma once
// Settings kept in one SQLite file. Every write is its own committed transaction; reads come
// from the mirror loaded at open.
#include "platform/storage/SettingsStore.h"

#include <filesystem>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace cr {

class Log;

struct SqliteDeleter {
    void operator()(sqlite3* db) const;
    void operator()(sqlite3_stmt* statement) const;
};

class SqliteSettingsStore final : public SettingsStore {
public:
    // Creates the file and its missing parent directories. A file that is not a valid
    // settings database is renamed to <file>.corrupt-<local time>, with one log line, and the
    // store starts empty. Throws std::runtime_error when the file cannot be opened at all.
    // `log` takes that line and every failed write; it must outlive the store.
    static std::unique_ptr<SqliteSettingsStore> open(const std::filesystem::path& file, Log& log);
    ~SqliteSettingsStore() override;

    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

protected:
    // A failed write is logged, not thrown: the mirror has the change and the game goes on.
    void persistSet(const std::string& key, const Value& value) override;
    void persistDelete(const std::string& key) override;
    void persistDeleteAll() override;

private:
    using Database = std::unique_ptr<sqlite3, SqliteDeleter>;
    using Statement = std::unique_ptr<sqlite3_stmt, SqliteDeleter>;

    static std::unique_ptr<SqliteSettingsStore> connect(const std::filesystem::path& file, Log& log);
    SqliteSettingsStore(std::filesystem::path file, Log& log, Database db, Values values);

    std::filesystem::path file;
    Log& log;
    // Declared before the statements so that they are finalised before it closes.
    Database db;
    Statement upsertRow;
    Statement deleteRow;
    Statement deleteRows;
};

} // namespace cr
