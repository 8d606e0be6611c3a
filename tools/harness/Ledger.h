#pragma once
// What the settings file holds, read with a connection of its own, and the rules every state
// the game leaves in it must keep.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct sqlite3;

namespace cr {

class CasesSort;

struct StoredValue {
    std::string kind; // "int", "float" or "string", as the file has it
    std::string text; // the value as SQLite renders it as text
    bool operator==(const StoredValue&) const = default;
};
using StoredSettings = std::map<std::string, StoredValue>;

// One line per key, in key order: two states are equal exactly when their texts are.
std::string stateText(const StoredSettings& s);

// The number of weapons in each rarity list of each case.
struct CatalogueSizes {
    std::vector<std::array<size_t, 5>> levels;
    static CatalogueSizes of(const CasesSort& screen);
    bool contains(int64_t caseIndex, int64_t level, int64_t weapon) const;
};

// A read connection kept open across reads. A missing file reads as no settings.
class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path file);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    StoredSettings read();
    // PRAGMA integrity_check's verdict, "ok" when sound.
    std::string integrity();

    // True while a harness opens its own connection (the commit hooks leave those alone).
    static bool openingOwn;

private:
    bool connect();
    std::filesystem::path file;
    sqlite3* db = nullptr;
};

// Every broken rule, one line each; empty when the state is sound:
//  - key counts and the counters are not negative;
//  - every "InvId" entry is the sold marker or a catalogue item id written as the game writes it;
//  - "inv_count" equals the number of entries, and they are "InvId0" up to "inv_count" - 1;
//  - "Balance" is finite;
//  - the two opening counters, "achievement0" and "achievement4", are equal, and no more
//    drops ("CasesAll") than openings were counted.
std::vector<std::string> ledgerProblems(const StoredSettings& s, const CatalogueSizes& catalogue);

} // namespace cr
