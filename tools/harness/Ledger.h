#pragma once
// What the settings file holds, read with a connection of its own, and the rules every state
// the game leaves in it must keep.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/Journal.h"

struct sqlite3;

namespace cr {

class Engine;

struct StoredValue {
    std::string kind; // "int", "float" or "string", as the file has it
    std::string text; // the value as SQLite renders it as text
    bool operator==(const StoredValue&) const = default;
};
using StoredSettings = std::map<std::string, StoredValue>;

// One line per key, in key order, then one per journal row (all but its time): two states
// are equal exactly when their texts are.
std::string stateText(const StoredSettings& s, const Journal& journal);

// What the loaded scene sells: the number of weapons in each rarity list of each case, the
// keys a case starts with, and the price of each case's key in the store.
struct CatalogueFacts {
    std::vector<std::array<size_t, 5>> levels;
    int32_t startKeys = 0;
    std::vector<float> keyPrices;
    float startBalance = 0; // what a first start writes; read off a fresh game once it has run
    static CatalogueFacts of(Engine& e);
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
    // The journal's rows in order; none while the file has no journal table.
    Journal readJournal();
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
std::vector<std::string> ledgerProblems(const StoredSettings& s, const CatalogueFacts& catalogue);

// The books of a folder that began empty (or was cleared), one line per broken rule:
//  - every key spent has a row: no case has more keys spent than its rows, so the keys bought,
//    what it holds now minus what it began with plus its rows, are not negative, and the
//    opening counter "achievement0" equals the number of rows;
//  - kept rows match entries: a kept row's entry holds its weapon, a sold row's entry the sold
//    marker, a left row names no entry, no two rows name one entry, and every entry that is
//    not sold has its kept row;
//  - the balance is the first balance plus the sales (the prices of the sold rows) minus the
//    keys bought at the store's prices, plus a whole number of video rewards, to the float
//    rounding of the sums.
// Played near the int32 limit, counters saturate and these sums no longer hold.
std::vector<std::string> booksProblems(const StoredSettings& s, const Journal& journal,
                                       const CatalogueFacts& catalogue);

} // namespace cr
