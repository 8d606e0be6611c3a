#pragma once
// What a second connection sees of a settings file: key -> value as text, absent keys missing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>

namespace cr::test {

inline std::map<std::string, std::string> rowsSeenFromOutside(const std::filesystem::path& file) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW)
        rows[reinterpret_cast<const char*>(sqlite3_column_text(select, 0))] =
            reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

} // namespace cr::test
