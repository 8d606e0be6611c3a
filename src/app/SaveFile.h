#pragma once
// The save file: every stored setting as JSON, for moving a game to another machine. The
// format is described in docs/save-format.md.
#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/Condition.h"
#include "game/Journal.h"
#include "platform/storage/SettingsStore.h"

namespace cr {

inline constexpr const char* saveFormatName = "caseroll save";
// Version 1 held the settings alone; version 2 adds the journal, version 3 each inventory
// entry's wear and variant.
inline constexpr int saveFormatVersion = 3;

// A save file larger than this is refused before it is read: far above what years of play
// write (a journal row takes about 200 bytes), far below what would exhaust the memory.
inline constexpr std::uintmax_t saveFileCap = 512u << 20;
// Values nested deeper are refused: a save the game writes nests four levels.
inline constexpr int saveNestingLimit = 16;

// What the content allows a save to hold: the cases with the number of weapons of each
// rarity level, and the number of achievements.
struct SaveRules {
    std::vector<std::array<int32_t, 5>> weaponsPerLevel;
    int32_t achievements = 0;
    // Each weapon's name by its item id, for listings.
    std::unordered_map<std::string, std::string> weaponNames;
    // The catalogue's conditions and variant, for listings.
    Grading grading;

    // The achievement list the scene includes, one record each.
    static constexpr const char* achievementsFile = "scenes/achievements.json";
    // From the catalogue and the achievement list, without loading a scene. Throws SceneError
    // naming the file and the value at fault.
    static SaveRules fromContent(const std::filesystem::path& assets);
};

// A file refused: `where` is the JSON pointer of the value at fault ("" for the whole file).
class SaveFileError : public std::runtime_error {
public:
    SaveFileError(const std::string& where, const std::string& reason)
        : std::runtime_error(where.empty() ? reason : where + ": " + reason) {}
};

// Every stored setting, with its kind as the JSON type: int an integer, float a number with
// a fraction or exponent, string a string; and the journal's rows.
nlohmann::ordered_json exportSettings(SettingsStore& store);

struct SaveState {
    SettingsStore::Values settings;
    Journal journal;           // empty for a file of version 1
    JournalMoney journalMoney; // none before journal version 2
};
// The state a save file describes, once every value in it has been checked: each key one the
// game stores, its kind, its range, item ids in the catalogue, the inventory entries just
// those that "inv_count" counts; each journal row's members, and the inventory entry of a
// kept or sold drop holding that drop or the sold marker. Throws SaveFileError naming the
// first value at fault.
SaveState checkSave(const nlohmann::json& save, const SaveRules& rules);

struct ExportResult {
    size_t settings = 0;
    size_t journalRows = 0;
    std::string journalLeftOut; // why the file's journal could not be read; empty when it was
};
// Writes the state of the settings file to `file` as a save file (replacing it whole, or not
// at all; "-" is standard output). A symbolic link, a device or a folder at `file` is refused.
// Throws std::runtime_error naming the file that cannot be read or written.
ExportResult exportSave(const std::filesystem::path& settings, const std::string& file);

struct ImportResult {
    std::filesystem::path backup; // the state before, beside the settings file
    size_t settings = 0;          // how many the file held
    size_t journalRows = 0;
};
// Checks all of `file` ("-": standard input) first (SaveFileError when it is refused; nothing
// is touched: a file that is not a regular one, one above saveFileCap, one nested beyond
// saveNestingLimit), then takes the data folder (refused while a game runs on it), backs the
// settings file up and replaces its state, journal included, with the file's in one transaction.
// Throws std::runtime_error naming the file that cannot be read or written; the state is
// then as it was.
ImportResult importSave(const std::string& file, const std::filesystem::path& settings, const SaveRules& rules);

// `caseroll export [--data-dir DIR] FILE` and `caseroll import [--data-dir DIR] FILE`
// (argv[1] names which; FILE - is standard output or input). Returns the exit code; file
// errors throw std::runtime_error.
int runSaveTransfer(int argc, char** argv);
std::string saveTransferUsage(std::string_view command);

} // namespace cr
