/*
 * Takes the saved game out to a JSON file and back through a real SQLite settings file, and tries
 * files that must be refused. storeState puts a state in place, exportSave writes it out,
 * importSave checks a file and replaces the state, and stateOf and journalOf read back what is
 * stored; checkSave does the check alone, on a parsed tree. The helpers open the store for a
 * single statement, so the next step opens the file afresh. Refusals are compared by their text,
 * and a refused import must leave the stored state as it was.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>

#include <sys/stat.h>

#include "app/SaveFile.h"
#include "app/Scenario.h"
#include "game/BattlePanel.h"
#include "game/CasesSort.h"
#include "game/Collection.h"
#include "game/Inventory.h"
#include "game/SavedState.h"
#include "menus/DailyReward.h"
#include "platform/core/Log.h"
#include "platform/host/DevelopmentHost.h"
#include "platform/host/RecordingHost.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/DataFolderLock.h"
#include "platform/storage/SqliteSettingsStore.h"
#include "platform/storage/TempDir.h"
#include "support/TestWorld.h"

namespace cr {
namespace {
namespace fs = std::filesystem;

// The stream is a temporary, so the file is closed and complete when the statement ends and an
// import can read it at once. Text already in the file is replaced, and binary mode keeps line
// ends as given.
void writeText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Opens the store for this one statement and returns its values by copy, so no connection of this
// helper is left for a later export or import to meet. The log's echo is off to keep the test
// output readable.
SettingsStore::Values stateOf(const fs::path& settings) {
    Log quiet;
    quiet.setEcho(false);
    return SqliteSettingsStore::open(settings, quiet, StoreMode::Play)->all();
}

// The table belongs to the open store, which lives to the end of the return statement; the rows
// are copied into the result before it goes.
Journal journalOf(const fs::path& settings) {
    Log quiet;
    quiet.setEcho(false);
    return JournalTable::of(*SqliteSettingsStore::open(settings, quiet, StoreMode::Play)).rows();
}

// Replaces settings, journal and money together. The defaults are an empty journal and no money,
// so storeState(file, {}) clears the saves. replaceAll's answer converts to false on success. A
// failed ASSERT leaves only this helper and not the calling test, which would then go on with the
// old state.
void storeState(const fs::path& settings, SettingsStore::Values state, Journal journal = {}, JournalMoney money = {}) {
    Log quiet;
    quiet.setEcho(false);
    ASSERT_FALSE(JournalTable::replaceAll(*SqliteSettingsStore::open(settings, quiet, StoreMode::Play),
                                          std::move(state), std::move(journal), money));
}

// Adds 1 for each name in the folder that contains ".backup-", the bool counting as a number.
// After a refused import the tests expect 0, which shows that the check comes before the backup.
size_t backups(const fs::path& dir) {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        n += entry.path().filename().string().find(".backup-") != std::string::npos;
    return n;
}

// The content is read once, on the first call, and the tests share the result; it is const, so no
// test can alter it for the next.
const SaveRules& shippedRules() {
    static const SaveRules rules = SaveRules::fromContent(CASEROLL_SOURCE_ASSETS);
    return rules;
}

// The state after real play: two openings kept, the first sold, one left while it rolled.
SaveState playedState() {
    test::TestWorld world;
    RecordingHost host;
    auto hostIn = world.engine.install(host);
    // The fixed seed repeats the same rolls, so the drops of the played state do not vary from run
    // to run.
    world.engine.random().seed(11);
    world.useShippedScenes();
    SceneManager::of(world.engine).loadSceneNow(0);
    Scenario script(world.engine);
    // The script claims the daily reward, keeps two drops, sells the first from the inventory and
    // leaves a third roll after 30 frames, which gives the journal four rows in that order. The
    // slot to sell is looked up by the stored value of InvId0, so the script need not know what
    // dropped. The closing expectations show that a sale keeps the entry: inv_count stays 2 and
    // entry 0 holds the sold marker.
    std::istringstream lines(R"(frames 2
press DailyReward.Show
press DailyReward.Claim
frames 1
expect-setting DailyStreak 1
back
frames 1
click @CasesSort.caseContent/**/0
wait-visible @CasesSort.dropedWeaponPanel 12
press CasesSort.ApplyButton
frames 2
click @CasesSort.caseContent/**/3
wait-visible @CasesSort.dropedWeaponPanel 12
press CasesSort.ApplyButton
frames 2
press Navigation.InventoryPanel
frames 2
click @Inventory.inventorySlots/**/${InvId0}
press CasesSort.SellThisItem
frames 2
press Navigation.MainPanel
frames 2
click @CasesSort.caseContent/**/1
frames 30
press CasesSort.CanselButton
frames 2
expect-setting InvId0 e-e-e
expect-setting inv_count 2
)");
    // EXPECT and not ASSERT, since GoogleTest's ASSERT macros need a function that returns
    // nothing.
    EXPECT_TRUE(script.runScript(lines, "played"));
    world.store.setFloat("Balance", world.store.getFloat("Balance") + 0.1f); // a float with no short double form
    // These three are written directly, so the state holds them whatever the script left there,
    // and an export has to carry a switch, an order and a text with an empty part in its middle.
    world.store.setInt(CasesSort::fastRollKey, 1);
    world.store.setInt(Inventory::orderKey, Inventory::Rarity);
    world.store.setString(Inventory::arrangedKey, "1;;0");
    world.store.commit();
    // Settings, rows and money are copied out here, as the world and its store end with this
    // function.
    return {world.store.all(), JournalTable::of(world.store).rows(), JournalTable::of(world.store).money()};
}

// Runs the full circle of store, export, clear, import and compare. The state is cleared in
// between so that what comes back can have come from the save file alone.
TEST(SaveFile, ExportClearImportGivesBackEveryKeyAndValue) {
    test::TempDir dir;
    const fs::path settings = dir.path / "settings.sqlite3";
    const SaveState played = playedState();
    // The two entries cover both forms an inventory entry takes, the marker of a sold one and the
    // id of a held one, so the circle has to carry both.
    ASSERT_EQ(std::get<std::string>(played.settings.at("InvId0")), "e-e-e");
    ASSERT_NE(std::get<std::string>(played.settings.at("InvId1")), "e-e-e");
    using F = JournalFate;
    std::vector<std::pair<JournalFate, int32_t>> fates;
    for (const JournalRow& row : played.journal) fates.emplace_back(row.fate, row.entry);
    // Left goes with entry -1. The daily claim is recorded in the same way, so by fate and entry
    // the first row looks like the last, an opening given up; its kind, checked next, tells them
    // apart.
    ASSERT_EQ(fates,
              (std::vector<std::pair<JournalFate, int32_t>>{{F::Left, -1}, {F::Sold, 0}, {F::Kept, 1}, {F::Left, -1}}));
    ASSERT_EQ(played.journal[0].kind, JournalKind::Daily) << "the day's claim";
    storeState(settings, played.settings, played.journal);

    const fs::path save = dir.path / "save.json";
    // An empty journalLeftOut means that the journal could be read and went into the file. The 4
    // rows include the daily claim's.
    const ExportResult exported = exportSave(settings, save.string());
    EXPECT_EQ(exported.settings, played.settings.size());
    EXPECT_EQ(exported.journalRows, 4u);
    EXPECT_EQ(exported.journalLeftOut, "");
    storeState(settings, {}); // the saves cleared
    ASSERT_TRUE(journalOf(settings).empty());
    const ImportResult done = importSave(save.string(), settings, shippedRules());
    EXPECT_EQ(done.settings, played.settings.size());
    EXPECT_EQ(done.journalRows, 4u);
    EXPECT_EQ(stateOf(settings), played.settings);
    EXPECT_EQ(journalOf(settings), played.journal);
    // The backup holds the state before: the cleared one.
    EXPECT_TRUE(stateOf(done.backup).empty());
    EXPECT_TRUE(journalOf(done.backup).empty());
    // With no write-ahead log beside it the backup is complete as a single file: whoever copies or
    // restores that one file has the whole earlier state.
    EXPECT_FALSE(fs::exists(done.backup.string() + "-wal"));

    // A second export of the imported state is the same file, byte for byte.
    const fs::path again = dir.path / "again.json";
    exportSave(settings, again.string());
    std::ifstream a(save), b(again);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
}

// The journal's rows carry their drop's wear and variant, and the journal what keys cost and
// videos paid, through export and import; a journal of version 1 imports its rows with the
// wear of before and no variant, and no money taken down. What the game never writes is refused.
TEST(SaveFile, TheJournalsWearVariantAndMoneyGoThroughTheSaveFile) {
    test::TempDir dir;
    const fs::path settings = dir.path / "settings.sqlite3";
    SaveState played = playedState();
    // Row 2 is the drop that was kept. Its flag is set by hand so that a true value makes the trip
    // whatever the seed rolled.
    played.journal[2].tallied = true;
    // moneySum turns dollars into whole millionths, so 6.12 becomes 6,120,000 and three of them
    // 18,360,000. The rounding comes before the multiplication, which is why the file can be
    // compared with a plain 18.36 although 6.12f is not exact.
    const JournalMoney money{3 * moneySum(6.12f), 2 * moneySum(5)};
    storeState(settings, played.settings, played.journal, money);
    const fs::path save = dir.path / "save.json";
    exportSave(settings, save.string());
    std::ifstream in(save);
    const nlohmann::json exported = nlohmann::json::parse(in);
    const nlohmann::json& journal = exported["journal"];
    EXPECT_EQ(journal["version"], 3);
    EXPECT_EQ(journal["spentOnKeys"], 18.36);
    EXPECT_EQ(journal["earnedFromVideos"], 10.0);
    ASSERT_EQ(journal["rows"].size(), 4u);
    // The wear is stored as a float, so the JSON number is read as one before it is compared; as a
    // double its text need not be equal.
    EXPECT_EQ(journal["rows"][2]["wear"].get<float>(), played.journal[2].wear);
    EXPECT_EQ(journal["rows"][2]["tallied"], true);
    EXPECT_EQ(journal["rows"][3]["wear"], 0.0) << "left before its drop";

    // Puts a save through a full import into cleared settings and returns what the database then
    // holds. `exported` is already parsed, so writing over save.json does not disturb it. The
    // figures that the table keeps must also equal a count made anew from its rows, or the
    // replacement left old figures behind.
    const auto imported = [&](const nlohmann::json& file) {
        writeText(save, file.dump());
        storeState(settings, {});
        importSave(save.string(), settings, shippedRules());
        Log quiet;
        quiet.setEcho(false);
        // The store has a name here because `table` refers into it; as a temporary it would be
        // gone before the rows are read.
        const auto store = SqliteSettingsStore::open(settings, quiet, StoreMode::Play);
        const JournalTable& table = JournalTable::of(*store);
        EXPECT_EQ(table.figures(1), table.recount(1));
        return std::pair(table.rows(), table.money());
    };
    EXPECT_EQ(imported(exported), std::pair(played.journal, money));

    // Journals of before the modes wrote rows: their rows are openings.
    nlohmann::json version1 = exported;
    // Takes over the rows without the two money members, which a version 1 journal may not have.
    // The daily claim, row 0, is dropped next, so row i of this journal is row i + 1 of the played
    // one.
    version1["journal"] = {{"version", 1}, {"rows", journal["rows"]}};
    version1["journal"]["rows"].erase(0);
    Journal before(played.journal.begin() + 1, played.journal.end());
    for (size_t i = 0; i < before.size(); ++i) {
        version1["journal"]["rows"][i].erase("wear");
        version1["journal"]["rows"][i].erase("tallied");
        // The expected wear follows from the rarity alone. The opening left before its drop has
        // rarity -1 and goes through the same call.
        before[i].wear = earlierRowWear(before[i].rarity);
        before[i].tallied = false;
    }
    EXPECT_EQ(imported(version1), std::pair(before, JournalMoney{}));

    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        const char* reason;
    };
    // Row 2 is the kept drop and row 3 the opening left before its drop, so bad values for a
    // weapon are tried on row 2 and values that need a weapon on row 3. A wear may be 0 but not 1,
    // hence 1.0 is the first value refused. Each change spoils one thing, so the reason can be
    // tied to it.
    const std::vector<Case> cases = {
        {"a wear of 1", [](nlohmann::json& j) { j["journal"]["rows"][2]["wear"] = 1.0; },
         "/journal/rows/2/wear: expected a wear from 0 up to 1, 1 excluded, got 1.0"},
        {"a wear without a drop", [](nlohmann::json& j) { j["journal"]["rows"][3]["wear"] = 0.2; },
         "/journal/rows/3/wear: expected 0 for an opening without a drop, got 0.2"},
        {"tallied as a word", [](nlohmann::json& j) { j["journal"]["rows"][2]["tallied"] = "yes"; },
         "/journal/rows/2/tallied: expected true or false, got \"yes\""},
        {"tallied without a drop", [](nlohmann::json& j) { j["journal"]["rows"][3]["tallied"] = true; },
         "/journal/rows/3/tallied: expected false for an opening without a drop, got true"},
        {"a row without its wear", [](nlohmann::json& j) { j["journal"]["rows"][1].erase("wear"); },
         "/journal/rows/1/wear: missing"},
        {"a wear in journal version 1",
         [](nlohmann::json& j) {
             // The daily row and both money members go as well, since version 1 has neither and
             // they would be refused first. What is left to refuse are the wear and the flag; the
             // JSON library keeps an object's members sorted by name, so "tallied" is met before
             // "wear" and is the one named.
             j["journal"]["version"] = 1;
             j["journal"]["rows"].erase(0);
             j["journal"].erase("spentOnKeys");
             j["journal"].erase("earnedFromVideos");
         },
         "/journal/rows/0/tallied: not a member of a journal row of journal version 1"},
        {"money spent below 0", [](nlohmann::json& j) { j["journal"]["spentOnKeys"] = -1; },
         "/journal/spentOnKeys: expected an amount of dollars from 0 to 9e12, got -1"},
        {"money in journal version 1",
         [](nlohmann::json& j) {
             // The list of rows is empty, so nothing but the money member can be refused.
             j["journal"] = {{"version", 1}, {"rows", nlohmann::json::array()}, {"spentOnKeys", 1}};
         },
         "/journal/spentOnKeys: not a member of the journal"},
        {"no video money", [](nlohmann::json& j) { j["journal"].erase("earnedFromVideos"); },
         "/journal/earnedFromVideos: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from its own copy of the sound save, so the fault of one cannot reach
        // the next. checkSave needs no settings file, which keeps these cases apart from any
        // storage.
        nlohmann::json changed = exported;
        c.change(changed);
        try {
            checkSave(changed, shippedRules());
            ADD_FAILURE() << "accepted";
        } catch (const SaveFileError& e) {
            EXPECT_EQ(std::string(e.what()).find(c.reason), 0u) << e.what();
        }
    }
}

// The rows of every kind go out and come back as they were: an opening's row is written as
// before the kinds came, the others name their kind and what they moved. A row the game would
// not write is refused, naming the member at fault.
TEST(SaveFile, RowsOfEveryKindGoThroughTheSaveFile) {
    // Twelve entries: 0 to 9 get the sold marker in the loop below, because a contract may list
    // only entries that no longer hold a weapon, while 10 and 11 hold the weapons that the
    // trade-up and the battle gave.
    SettingsStore::Values settings{
        {"inv_count", 12}, {"InvId10", std::string("0-1-0")}, {"InvId11", std::string("0-2-0")}, {"Balance", 30.5f}};
    for (int32_t n = 0; n < 10; ++n) settings.emplace(numberedKey("InvId", n), std::string(soldMarker));
    // A rarity below 0 stands for a row without a weapon and sets price and wear to 0; an entry
    // below 0 makes the fate Left, otherwise it is Kept. 1.25, 0.25 and 3.5 are exact in binary,
    // so they come through the JSON text unchanged.
    const auto rowOf = [](JournalKind kind, int32_t caseIndex, const char* item, int32_t rarity, int32_t entry) {
        JournalRow r;
        r.time = "2026-12-24 08:00:00";
        r.kind = kind;
        r.caseIndex = caseIndex;
        r.item = item;
        r.rarity = rarity;
        r.price = rarity < 0 ? 0 : 1.25f;
        r.wear = rarity < 0 ? 0 : 0.25f;
        r.balance = 3.5f;
        r.entry = entry;
        r.fate = entry < 0 ? JournalFate::Left : JournalFate::Kept;
        return r;
    };
    // The daily reward belongs to no case and has -1 there, while the collection reward names case
    // 0. The last two rows point to entries 10 and 11, whose ids in the settings must equal the
    // rows' items.
    Journal rows{rowOf(JournalKind::Opening, 0, "", -1, -1), rowOf(JournalKind::Daily, -1, "", -1, -1),
                 rowOf(JournalKind::Collection, 0, "", -1, -1), rowOf(JournalKind::TradeUp, 0, "0-1-0", 1, 10),
                 rowOf(JournalKind::Battle, 0, "0-2-0", 2, 11)};
    // Coins are counted in whole millionths: 0.3 becomes 300,000 and is written as a plain 0.3.
    // The 4321.5 of the next row becomes 4,321,500,000, above the 4,294,967,295 that an unsigned
    // 32-bit number can hold, so a narrower type on the way would show.
    rows[1].coins = moneySum(0.3);
    rows[2].coins = moneySum(4321.5); // more millionths than 32 bits hold
    rows[3].given = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    rows[4].tallied = true;

    test::TempDir dir;
    const fs::path file = dir.path / "settings.sqlite3";
    storeState(file, settings, rows);
    const fs::path save = dir.path / "save.json";
    exportSave(file, save.string());
    std::ifstream in(save);
    const nlohmann::json exported = nlohmann::json::parse(in);
    const nlohmann::json& out = exported["journal"]["rows"];
    // The size is asserted because the checks that follow reach into the rows by number.
    ASSERT_EQ(out.size(), rows.size());
    EXPECT_FALSE(out[0].contains("kind")) << "an opening as before";
    EXPECT_EQ(out[1]["kind"], "daily");
    EXPECT_EQ(out[1]["coins"], 0.3);
    EXPECT_EQ(out[2]["kind"], "collection");
    EXPECT_EQ(out[2]["coins"], 4321.5);
    EXPECT_EQ(out[3]["kind"], "trade-up");
    EXPECT_EQ(out[3]["given"], nlohmann::json({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(out[3].contains("coins"));
    EXPECT_EQ(out[4]["kind"], "battle");
    storeState(file, {});
    importSave(save.string(), file, shippedRules());
    EXPECT_EQ(journalOf(file), rows);
    EXPECT_EQ(stateOf(file), settings);
    const fs::path again = dir.path / "again.json";
    exportSave(file, again.string());
    std::ifstream first(save), second(again);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}),
              std::string(std::istreambuf_iterator<char>(second), {}))
        << "the same file, byte for byte";

    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        const char* reason;
    };
    // `rs` is the array of rows: 0 the opening, 1 the daily reward, 2 the collection, 3 the
    // trade-up, 4 the battle. A member is accepted only beside the kind that moves it, so coins
    // are refused on rows 0 and 4 and `given` on row 1. For the contract's entries, 11 is still
    // held, 40 lies beyond the count of 12, and a 0 in the last place repeats the first. Entry 10
    // is a held one, but it holds "0-1-0" and not the battle's "0-2-0".
    const std::vector<Case> cases = {
        {"an unknown kind", [](nlohmann::json& rs) { rs[4]["kind"] = "raffle"; },
         "/journal/rows/4/kind: expected a row kind the game writes: \"opening\", \"trade-up\", \"daily\", "
         "\"collection\" or \"battle\", got \"raffle\""},
        {"a kind that is no text", [](nlohmann::json& rs) { rs[0]["kind"] = 2; },
         "/journal/rows/0/kind: expected a row kind the game writes"},
        {"a reward without its coins", [](nlohmann::json& rs) { rs[1].erase("coins"); },
         "/journal/rows/1/coins: missing"},
        {"coins below 0", [](nlohmann::json& rs) { rs[2]["coins"] = -1; },
         "/journal/rows/2/coins: expected an amount of dollars from 0 to 9e12, got -1"},
        {"coins on a battle's row", [](nlohmann::json& rs) { rs[4]["coins"] = 1; },
         "/journal/rows/4/coins: not a member of a journal row of kind \"battle\""},
        {"coins on an opening", [](nlohmann::json& rs) { rs[0]["coins"] = 1; },
         "/journal/rows/0/coins: not a member of a journal row of kind \"opening\""},
        {"given beside a reward", [](nlohmann::json& rs) { rs[1]["given"] = rs[3]["given"]; },
         "/journal/rows/1/given: not a member of a journal row of kind \"daily\""},
        {"a daily reward of a case", [](nlohmann::json& rs) { rs[1]["case"] = 0; },
         "/journal/rows/1/case: expected a whole number from -1 to -1, got 0"},
        {"a collection of no case", [](nlohmann::json& rs) { rs[2]["case"] = -1; },
         "/journal/rows/2/case: expected a whole number from 0 to"},
        {"a reward with a weapon", [](nlohmann::json& rs) { rs[2]["rarity"] = 1; },
         "/journal/rows/2/rarity: expected a whole number from -1 to -1, got 1"},
        {"a battle's row without a weapon", [](nlohmann::json& rs) { rs[4]["rarity"] = -1; },
         "/journal/rows/4/rarity: expected a whole number from 0 to 4, got -1"},
        {"a contract that gave a blue", [](nlohmann::json& rs) { rs[3]["rarity"] = 0; },
         "/journal/rows/3/rarity: expected a whole number from 1 to 4, got 0"},
        {"a gained weapon left",
         [](nlohmann::json& rs) {
             // Fate and entry change together because -1 is the right entry for a weapon that was
             // left. That leaves one fault: a weapon gained in a battle has no opening to be left
             // at.
             rs[4]["fate"] = "left";
             rs[4]["entry"] = -1;
         },
         "/journal/rows/4/fate: expected \"kept\", \"sold\" or \"traded\" for a weapon a battle row gained, got "
         "\"left\""},
        {"a contract of nine", [](nlohmann::json& rs) { rs[3]["given"].erase(9); },
         "/journal/rows/3/given: expected an array of the ten inventory entries the contract signed away"},
        {"a contract without what it gave", [](nlohmann::json& rs) { rs[3].erase("given"); },
         "/journal/rows/3/given: missing"},
        {"an entry given twice", [](nlohmann::json& rs) { rs[3]["given"][9] = 0; },
         "/journal/rows/3/given/9: expected an inventory entry of its own that holds the sold marker, got 0"},
        {"a given entry still held", [](nlohmann::json& rs) { rs[3]["given"][0] = 11; },
         "/journal/rows/3/given/0: expected an inventory entry of its own that holds the sold marker, got 11"},
        {"a given entry beyond the inventory", [](nlohmann::json& rs) { rs[3]["given"][0] = 40; },
         "/journal/rows/3/given/0: expected an inventory entry of its own that holds the sold marker, got 40"},
        {"a battle's weapon not in its entry", [](nlohmann::json& rs) { rs[4]["entry"] = 10; },
         "/journal/rows/4/entry: expected the inventory entry that holds the drop, got 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json changed = exported;
        c.change(changed["journal"]["rows"]);
        try {
            checkSave(changed, shippedRules());
            ADD_FAILURE() << "accepted";
        } catch (const SaveFileError& e) {
            EXPECT_EQ(std::string(e.what()).find(c.reason), 0u) << e.what();
        }
    }
    // A battle under way names its openings: a reward's row of its case is none.
    nlohmann::json underway = exported;
    // The text begins with the battle's case and ends with the journal row of its opening. Row 0
    // is an opening of case 0 with the fate Left, which is what a battle still waiting for its
    // winner needs.
    underway["settings"][BattlePanel::underwayKey] = "0 1 1 high 5 0";
    EXPECT_NO_THROW(checkSave(underway, shippedRules()));
    // Row 2 is also of case 0 and also Left with entry -1, so its kind alone speaks against it:
    // without a look at the kind, a collection reward would pass for the battle's opening.
    underway["settings"][BattlePanel::underwayKey] = "0 1 1 high 5 2";
    try {
        checkSave(underway, shippedRules());
        ADD_FAILURE() << "accepted";
    } catch (const SaveFileError& e) {
        EXPECT_EQ(std::string(e.what()).find("/settings/BattleUnderway: journal row 2 is no opening"), 0u) << e.what();
    }
    // A journal of version 2 knows no kinds.
    nlohmann::json version2 = exported;
    // The opening in row 0 carries no kind and passes, so the daily reward in row 1 is the first
    // to be refused. It has both "coins" and "kind"; coins come first in the sorted members and
    // are named.
    version2["journal"]["version"] = 2;
    try {
        checkSave(version2, shippedRules());
        ADD_FAILURE() << "accepted";
    } catch (const SaveFileError& e) {
        EXPECT_EQ(
            std::string(e.what()).find("/journal/rows/1/coins: not a member of a journal row of journal version 2"), 0u)
            << e.what();
    }
    // `out` refers to the exported tree and not to this copy, so its first row can be put back in
    // here. Alone, it must read as the opening it was.
    version2["journal"]["rows"] = nlohmann::json::array({out[0]});
    EXPECT_EQ(checkSave(version2, shippedRules()).journal, Journal{rows[0]}) << "its rows are openings";
}

// Every refusal names the value at fault and what was expected; the settings and the folder
// stay exactly as they were.
TEST(SaveFile, ABadFileIsRefusedWithTheReasonAndNothingChanges) {
    // The count of 2 matches one held and one sold entry. Nothing else depends on key0, which is
    // why many of the rows below swap it for the setting they want to try.
    const std::string settingsMember = R"("settings": {
        "Balance": 2.5, "inv_count": 2, "InvId0": "0-1-2", "InvId1": "e-e-e", "key0": 1, "achievement4": 3})";
    const std::string good = R"({"format": "caseroll save", "version": 1, )" + settingsMember + "}";
    // The same settings with a journal: a drop kept in entry 0, an opening left before its drop.
    const std::string leftRow = R"({"time": "2026-12-23 21:56:00", "case": 3, "item": "", "rarity": -1, "price": 0,
         "balance": 2.5, "entry": -1, "fate": "left"})";
    // The line breaks and indents inside this raw text matter: two of the changes below search for
    // them, so a new layout here means changing those searches too. Row 0 matches entry 0 of the
    // settings, and row 1 is the waiting opening of case 3 that the battle cases use.
    const std::string journal = R"("journal": {"version": 1, "rows": [
        {"time": "2026-12-23 21:55:30", "case": 0, "item": "0-1-2", "rarity": 1, "price": 0.5, "balance": 2.5,
         "entry": 0, "fate": "kept"},
        )" + leftRow + "]}";
    const std::string good2 = R"({"format": "caseroll save", "version": 2, )" + settingsMember + ", " + journal + "}";
    // Replaces the first place where `from` occurs, in a copy. A text that does not occur gives
    // npos, and replace then throws std::out_of_range, so a change that no longer fits the sound
    // file stops the test and does not try the unchanged file.
    const auto change = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const auto with = [&](const std::string& from, const std::string& to) { return change(good, from, to); };
    const auto with2 = [&](const std::string& from, const std::string& to) { return change(good2, from, to); };
    struct Row {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Each text departs from a sound file, and its reason is the beginning of the refusal. Sixteen
    // levels may be nested, so in the row of brackets the seventeenth, at byte 16 counted from 0,
    // is refused. In a battle's text the first number is the case, the third the rounds, and the
    // journal rows stand last: "3 1 2 high 5 1" has two rounds but one row, and "3 1 2 high 5 1 1"
    // uses row 1 twice. Row 0 cannot serve as it was kept, and for case 2 row 1 is the wrong case.
    const Row rows[] = {
        {"not JSON", "caseroll save, version 1", "not JSON: parse error at line 1, column 1"},
        {"truncated", good.substr(0, good.size() / 2), "not JSON: parse error"},
        {"not an object", "[1, 2]", "expected a JSON object, got [1,2]"},
        {"wrong format", with("caseroll save", "other game"),
         "/format: expected \"caseroll save\", got \"other game\""},
        {"wrong version", with("\"version\": 1", "\"version\": 4"),
         "/version: expected 1, 2 or 3, the versions this game reads, got 4"},
        {"no version", with("\"version\": 1,", ""),
         "/version: expected 1, 2 or 3, the versions this game reads, got null"},
        {"unknown member", with("\"version\": 1", "\"version\": 1, \"extra\": 0"),
         "/extra: not a member of a save file"},
        {"settings not an object", R"({"format": "caseroll save", "version": 1, "settings": "all"})",
         "/settings: expected an object of settings"},
        {"int as text", with("\"key0\": 1", "\"key0\": \"1\""),
         "/settings/key0: expected a whole number from 0 to 2147483647, got \"1\""},
        {"int with a fraction", with("\"key0\": 1", "\"key0\": 1.5"),
         "/settings/key0: expected a whole number from 0 to 2147483647, got 1.5"},
        {"float as text", with("2.5", "\"2.5\""),
         "/settings/Balance: expected a number within the range of a float, got \"2.5\""},
        {"entry as number", with("\"0-1-2\"", "12"),
         "/settings/InvId0: expected the sold marker \"e-e-e\" or the item id"},
        {"negative count", with("\"key0\": 1", "\"key0\": -1"),
         "/settings/key0: expected a whole number from 0 to 2147483647, got -1"},
        {"beyond int32", with("\"achievement4\": 3", "\"achievement4\": 2147483648"),
         "/settings/achievement4: expected a whole number from 0 to 2147483647"},
        {"beyond float", with("2.5", "1e39"),
         "/settings/Balance: expected a number within the range of a float, got 1e+39"},
        {"beyond double", with("2.5", "1e400"), "not JSON: number overflow parsing '1e400'"},
        {"fast roll", with("\"key0\": 1", "\"FastRoll\": 2"),
         "/settings/FastRoll: expected a whole number from 0 to 1, got 2"},
        {"daily day not in the calendar", with("\"key0\": 1", "\"DailyDay\": \"2026-02-29\""),
         "/settings/DailyDay: expected a date \"YYYY-MM-DD\" of the calendar, got \"2026-02-29\""},
        {"daily day as a number", with("\"key0\": 1", "\"DailyDay\": 20260228"),
         "/settings/DailyDay: expected a date \"YYYY-MM-DD\" of the calendar, got 20260228"},
        {"daily row of no day", with("\"key0\": 1", "\"DailyStreak\": 0"),
         "/settings/DailyStreak: expected a whole number from 1 to 2147483647, got 0"},
        {"collection of another shape", with("\"key0\": 1", "\"Collected0\": \"11111-11111-1111-11-11\""),
         "/settings/Collected0: expected for each rarity level of case 0 a \"1\" or \"0\" per weapon, the levels "
         "parted by \"-\", got \"11111-11111-1111-11-11\""},
        {"collection of no case", with("\"key0\": 1", "\"Collected8\": \"1\""),
         "/settings/Collected8: not a setting the game stores"},
        {"collection paid twice", with("\"key0\": 1", "\"CollectionPaid2\": 2"),
         "/settings/CollectionPaid2: expected a whole number from 1 to 1, got 2"},
        {"inventory order", with("\"key0\": 1", "\"InvOrder\": 5"),
         "/settings/InvOrder: expected a whole number from 0 to 4, got 5"},
        {"video fill on a day the calendar lacks", with("\"key0\": 1", "\"VideoReadyAt\": \"2026-02-30 10:00:00\""),
         "/settings/VideoReadyAt: expected the moment the desktop's next rewarded video is ready, a local time "
         "\"YYYY-MM-DD hh:mm:ss\", got \"2026-02-30 10:00:00\""},
        {"video fill as a number", with("\"key0\": 1", "\"VideoReadyAt\": 1772706000"),
         "/settings/VideoReadyAt: expected the moment the desktop's next rewarded video is ready"},
        {"entry arranged twice", with("\"key0\": 1", "\"InvArranged\": \"0;1,0\""),
         "/settings/InvArranged: expected the inventory's arrangement"},
        {"arrangement not as written", with("\"key0\": 1", "\"InvArranged\": \"0,,1\""),
         "/settings/InvArranged: expected the inventory's arrangement"},
        {"arrangement of words", with("\"key0\": 1", "\"InvArranged\": \"first\""),
         "/settings/InvArranged: expected the inventory's arrangement"},
        {"day of month", with("\"key0\": 1", "\"nalto_gamecenter_day\": 32"),
         "/settings/nalto_gamecenter_day: expected a whole number from 1 to 31"},
        {"day of month 0", with("\"key0\": 1", "\"nalto_gamecenter_day\": 0"),
         "/settings/nalto_gamecenter_day: expected a whole number from 1 to 31, got 0"},
        {"nested beyond the limit", std::string(100000, '[') + std::string(100000, ']'),
         "nested deeper than 16 levels at byte 16"},
        {"nested beyond the limit in a value", with("2.5", std::string(17, '{') + std::string(17, '}')),
         "nested deeper than 16 levels at byte"},
        {"case not in catalogue", with("0-1-2", "99-1-2"), "/settings/InvId0: expected the sold marker"},
        {"level not in catalogue", with("0-1-2", "0-5-2"), "/settings/InvId0: expected the sold marker"},
        {"weapon not in catalogue", with("0-1-2", "0-1-999"), "/settings/InvId0: expected the sold marker"},
        {"id not as the game writes it", with("0-1-2", "0-01-2"), "/settings/InvId0: expected the sold marker"},
        {"key of no case", with("\"key0\"", "\"key99\""), "/settings/key99: not a setting the game stores"},
        {"unknown key", with("\"key0\"", "\"Colour\""), "/settings/Colour: not a setting the game stores"},
        {"entry beyond the count", with("\"inv_count\": 2", "\"inv_count\": 1"),
         "/settings/InvId1: an inventory entry beyond the count: \"inv_count\" is 1"},
        {"entry without a count", with("\"inv_count\": 2,", ""),
         "/settings/InvId1: an inventory entry beyond the count: \"inv_count\" is missing"},
        {"entry missing", with("\"inv_count\": 2", "\"inv_count\": 3"),
         "/settings/inv_count: counts 3 inventory entries, but InvId2 is missing"},
        {"journal in version 1", change(good2, "\"version\": 2", "\"version\": 1"),
         "/journal: not a member of a save file of version 1"},
        {"no journal in version 2", with("\"version\": 1", "\"version\": 2"),
         "/journal: expected an object with the journal's version and rows, got null"},
        {"journal version", with2("{\"version\": 1, \"rows\"", "{\"version\": 4, \"rows\""),
         "/journal/version: expected 1, 2 or 3, the journal versions this game reads, got 4"},
        {"rows not an array", change(good2, journal, R"("journal": {"version": 1, "rows": {}})"),
         "/journal/rows: expected an array of journal rows, got {}"},
        {"row not an object", with2("[\n        {", "[7, {"),
         "/journal/rows/0: expected a journal row (an object), got 7"},
        {"unknown row member", with2("\"case\": 0,", "\"case\": 0, \"luck\": 1,"),
         "/journal/rows/0/luck: not a member of a journal row"},
        {"row member missing", with2("\"balance\": 2.5,\n         \"entry\": 0", "\"entry\": 0"),
         "/journal/rows/0/balance: missing"},
        {"time not as the clock writes it", with2("2026-12-23 21:55:30", "2026-12-23T21:55:30"),
         "/journal/rows/0/time: expected a local time"},
        {"case not in catalogue", with2("\"case\": 3", "\"case\": 99"),
         "/journal/rows/1/case: expected a whole number from 0 to"},
        {"item of another rarity", with2("\"rarity\": 1", "\"rarity\": 2"),
         "/journal/rows/0/item: expected the item id of a weapon of case 0 and rarity 2"},
        {"item of another case", with2("\"case\": 0", "\"case\": 1"),
         "/journal/rows/0/item: expected the item id of a weapon of case 1 and rarity 1"},
        {"item without a rarity", with2("\"item\": \"\"", "\"item\": \"3-0-0\""),
         "/journal/rows/1/item: expected \"\" for an opening without a drop"},
        {"negative price", with2("\"price\": 0.5", "\"price\": -0.5"),
         "/journal/rows/0/price: expected a price of 0 or more"},
        {"unknown fate", with2("\"kept\"", "\"lost\""),
         "/journal/rows/0/fate: expected \"left\", \"kept\", \"sold\" or \"traded\", got \"lost\""},
        {"kept without a drop", with2("\"fate\": \"left\"", "\"fate\": \"kept\""),
         "/journal/rows/1/fate: expected \"left\" for an opening without a drop"},
        {"kept in an entry that holds another", with2("\"entry\": 0", "\"entry\": 1"),
         "/journal/rows/0/entry: expected the inventory entry that holds the drop, got 1"},
        {"sold from an entry still held", with2("\"kept\"", "\"sold\""),
         "/journal/rows/0/entry: expected the inventory entry that holds the sold marker, got 0"},
        {"left with an entry", with2("\"entry\": -1", "\"entry\": 0"),
         "/journal/rows/1/entry: expected -1 for a drop that was left, got 0"},
        {"battle under way without a row a round",
         with2("\"key0\": 1", "\"key0\": 1, \"BattleUnderway\": \"3 1 2 high 5 1\""),
         "/settings/BattleUnderway: expected a battle under way"},
        {"battle under way with a leading zero",
         with2("\"key0\": 1", "\"key0\": 1, \"BattleUnderway\": \"3 1 1 high 05 1\""),
         "/settings/BattleUnderway: expected a battle under way"},
        {"battle under way of a case not in the catalogue",
         with2("\"key0\": 1", "\"key0\": 1, \"BattleUnderway\": \"99 1 1 low 5 1\""),
         "/settings/BattleUnderway: expected a battle under way"},
        {"battle under way over a kept opening",
         with2("\"key0\": 1", "\"key0\": 1, \"BattleUnderway\": \"0 1 1 high 5 0\""),
         "/settings/BattleUnderway: journal row 0 is no opening of the battle's case still waiting for its winner"},
        {"battle under way over an opening of another case",
         with2("\"key0\": 1", "\"key0\": 1, \"BattleUnderway\": \"2 1 1 high 5 1\""),
         "/settings/BattleUnderway: journal row 1 is no opening"},
        {"battle under way over one row twice",
         with2("\"key0\": 1", "\"key0\": 1, \"BattleUnderway\": \"3 1 2 high 5 1 1\""),
         "/settings/BattleUnderway: journal row 1 is no opening"},
        {"battle under way without a journal",
         with("\"key0\": 1", "\"key0\": 1, \"BattleUnderway\": \"3 1 1 high 5 1\""),
         "/settings/BattleUnderway: journal row 1 is no opening"},
        {"two rows of one entry",
         with2(leftRow, R"({"time": "2026-12-23 21:56:00", "case": 0, "item": "0-1-2", "rarity": 1, "price": 0.5,
                            "balance": 2.5, "entry": 0, "fate": "kept"})"),
         "/journal/rows/1/entry: inventory entry 0 is also the one of row 0"},
    };
    test::TempDir dir;
    const fs::path settings = dir.path / "settings.sqlite3";
    // The settings hold a played state with a journal and not an empty one, so a refusal that
    // still wrote or cleared something would show.
    const SaveState before = playedState();
    storeState(settings, before.settings, before.journal);
    const fs::path save = dir.path / "save.json";
    // The rows fail for their change alone.
    ASSERT_NO_THROW(checkSave(nlohmann::json::parse(good), shippedRules()));
    // Both rows must be taken here, since many of the changes are made to one of them.
    ASSERT_EQ(checkSave(nlohmann::json::parse(good2), shippedRules()).journal.size(), 2u);
    // The battle cases need a sound text of their own to depart from: case 3, one round, and row
    // 1, which is an opening of case 3 left before its drop. If this were refused, those cases
    // would fail for the wrong reason.
    ASSERT_NO_THROW(checkSave(
        nlohmann::json::parse(change(good2, "\"key0\": 1", "\"key0\": 1, \"BattleUnderway\": \"3 1 1 low 5 1\"")),
        shippedRules()));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        writeText(save, r.text);
        try {
            importSave(save.string(), settings, shippedRules());
            ADD_FAILURE() << "accepted";
        } catch (const SaveFileError& e) {
            EXPECT_EQ(std::string(e.what()).find(r.reason), 0u) << e.what();
        }
        // Compared after each row and not once at the end, so that a change is reported under the
        // name of the file that caused it.
        EXPECT_EQ(stateOf(settings), before.settings);
        EXPECT_EQ(journalOf(settings), before.journal);
        // The backup belongs to a replacement that goes ahead; a refused file leaves none in the
        // folder.
        EXPECT_EQ(backups(dir.path), 0u);
    }
}

TEST(SaveFile, AFileThatCannotBeReadOrWrittenIsNamedWithItsPath) {
    test::TempDir dir;
    const fs::path settings = dir.path / "settings.sqlite3";
    storeState(settings, {{"key0", 2}});
    // Turns the outcome into a text. A SaveFileError gets "refused: " in front, and the texts
    // expected below have no such prefix, so they also show that a path that cannot be used is
    // another kind of error than a save with bad content.
    const auto failure = [](auto run) {
        try {
            run();
        } catch (const SaveFileError& e) {
            return std::string("refused: ") + e.what();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    const std::string missing = (dir.path / "missing.json").string();
    EXPECT_EQ(failure([&] { importSave(missing, settings, shippedRules()); }),
              "cannot read " + missing + ": No such file or directory");
    EXPECT_EQ(failure([&] { importSave(dir.path.string(), settings, shippedRules()); }),
              "cannot read " + dir.path.string() + ": it is a folder");
    const std::string nowhere = (dir.path / "no-folder" / "save.json").string();
    EXPECT_EQ(failure([&] { exportSave(settings, nowhere); }),
              "cannot write " + nowhere + ": No such file or directory");
    // The folder of these settings does not exist either. The export has to say so and must not
    // create it: the last check would find a folder made by merely opening a store there.
    const fs::path none = dir.path / "empty" / "settings.sqlite3";
    EXPECT_EQ(failure([&] { exportSave(none, (dir.path / "save.json").string()); }),
              "no saved game here: " + none.string() + " does not exist");
    EXPECT_FALSE(fs::exists(none.parent_path()));
}

// The importer checks the journal's rows as it reads them, keeping none of their tree; its
// answer is the whole tree's, whatever the order of the members, a member given twice (the
// last counts), or a fault after a refused row that the whole tree's check meets first.
TEST(SaveFile, AnImportReadRowByRowAnswersAsTheWholeTree) {
    // The save is kept as single members, so the cases can put them in whatever order they like or
    // give one twice, which a JSON tree could not hold.
    const std::string format = R"("format": "caseroll save")", v2 = R"("version": 2)", v3 = R"("version": 3)";
    const std::string settings =
        R"("settings": {"Balance": 2.5, "inv_count": 2, "InvId0": "0-1-2", "InvId1": "e-e-e"})";
    // With a count of 0 and no entries these settings are sound alone, but a kept row finds no
    // entry there. That makes them the means to see which of two settings members a row is judged
    // by.
    const std::string noEntry = R"("settings": {"Balance": 2.5, "inv_count": 0})";
    const std::string badSetting =
        R"("settings": {"Balance": "2.5", "inv_count": 2, "InvId0": "0-1-2", "InvId1": "e-e-e"})";
    const std::string kept = R"({"time": "2026-12-23 21:55:30", "case": 0, "item": "0-1-2", "rarity": 1, "price": 0.5,
        "balance": 2.5, "entry": 0, "fate": "kept"})";
    const std::string left = R"({"time": "2026-12-23 21:56:00", "case": 3, "item": "", "rarity": -1, "price": 0,
        "balance": 2.5, "entry": -1, "fate": "left"})";
    const std::string badRow = R"({"time": "2026-12-23 21:56:00", "case": 3, "item": "", "rarity": -1, "price": -1,
        "balance": 2.5, "entry": -1, "fate": "left"})";
    // Writes "price" twice in one row, with the other members sound. The last one counts, so
    // ("-1", "0") has to be accepted and ("0", "-1") refused; a reader that stopped at the first
    // price would get both wrong.
    const auto priceTwice = [](const char* first, const char* last) {
        return R"({"time": "2026-12-23 21:56:00", "case": 3, "item": "", "rarity": -1, "price": )" +
               std::string(first) + R"(, "balance": 2.5, "price": )" + last + R"(, "entry": -1, "fate": "left"})";
    };
    // Joins the rows with commas inside the journal object. The version is given as text, so a
    // case can name another without a second helper.
    const auto journal = [](const std::vector<std::string>& rows, const std::string& version = "1") {
        std::string list;
        for (const std::string& row : rows) list += (list.empty() ? "" : ", ") + row;
        return R"("journal": {"version": )" + version + R"(, "rows": [)" + list + "]}";
    };
    const auto save = [](const std::vector<std::string>& members) {
        std::string text = "{";
        for (const std::string& member : members) text += (text.size() > 1 ? ", " : "") + member;
        return text + "}";
    };
    const std::string good = journal({kept, left});
    // No expected answer is listed: the check of the whole tree supplies it. The order is what
    // matters. With the journal first, rows are met before the settings and the version that
    // decide about them. With a fault after a bad row, such as the comma behind the closing brace,
    // the later fault must win where the whole tree's check would meet it first. Where the
    // settings stand twice, the kept row fits one of them and not the other, so judging it by the
    // first would give the opposite answer.
    const std::pair<const char*, std::string> cases[] = {
        {"as the game writes it", save({format, v2, settings, good})},
        {"version 3", save({format, v3, settings, good})},
        {"the journal first", save({good, format, v2, settings})},
        {"the version last", save({format, settings, good, v2})},
        {"the settings after the journal", save({format, v2, good, settings})},
        {"a bad row", save({format, v2, settings, journal({kept, badRow, left})})},
        {"a bad row, the journal first", save({journal({badRow}), format, v2, settings})},
        {"two bad rows: the first counts", save({format, v2, settings, journal({left, badRow, "7"})})},
        {"a row of an entry held twice", save({format, v2, settings, journal({kept, left, kept})})},
        {"a row member twice: the last is sound", save({format, v2, settings, journal({kept, priceTwice("-1", "0")})})},
        {"a row member twice: the last is not", save({format, v2, settings, journal({kept, priceTwice("0", "-1")})})},
        {"a bad row, then a member of no save", save({format, v2, settings, journal({badRow}), R"("extra": 0)"})},
        {"a bad row, then no JSON", save({format, v2, settings, journal({badRow})}) + ","},
        {"a bad row, then a journal version", save({format, v2, settings, journal({badRow}, "2")})},
        {"a bad setting and a bad row", save({format, v2, badSetting, journal({badRow})})},
        {"the rows before the journal's version",
         save({format, v2, settings, R"("journal": {"rows": [)" + badRow + R"(], "version": 2})"})},
        {"version 1 with a journal", save({format, R"("version": 1)", settings, journal({badRow})})},
        {"no format", save({v2, settings, journal({badRow})})},
        {"the settings twice: the last hold no entry", save({format, v2, settings, good, noEntry})},
        {"the settings twice: the last are sound", save({format, v2, noEntry, good, settings})},
        {"the journal twice", save({format, v2, settings, journal({badRow}), good})},
        {"the version twice", save({format, v2, settings, good, R"("version": 1)"})},
        {"the rows twice", save({format, v2, settings,
                                 R"("journal": {"version": 1, "rows": [)" + badRow + R"(], "rows": [)" + left + "]}"})},
        {"rows not an array", save({format, v2, settings, R"("journal": {"version": 1, "rows": 7})"})},
        {"a journal not an object", save({format, v2, settings, R"("journal": [7])"})},
    };
    // Only a SaveFileError becomes an answer; another exception leaves the lambda and fails the
    // test, so it cannot pass for a refusal.
    const auto answer = [](auto check) -> std::string {
        try {
            check();
        } catch (const SaveFileError& e) {
            return std::string("refused: ") + e.what();
        }
        return "accepted";
    };
    test::TempDir dir;
    const fs::path file = dir.path / "settings.sqlite3", saved = dir.path / "save.json";
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        SaveState whole;
        const std::string expected = answer([&] {
            nlohmann::json tree;
            try {
                // The parser keeps the last of two members with the same name, and this sets the
                // rule that the row by row reading has to match. Its own exception is turned into
                // a SaveFileError, so that both sides speak of a refusal.
                tree = nlohmann::json::parse(text);
            } catch (const nlohmann::json::exception&) {
                throw SaveFileError("", "not JSON");
            }
            whole = checkSave(tree, shippedRules());
        });
        // None of the cases has a key0, so this earlier state differs from whatever an accepted
        // import brings, and a setting left over from it would show.
        storeState(file, {{"key0", 7}});
        writeText(saved, text);
        const std::string got = answer([&] { importSave(saved.string(), file, shippedRules()); });
        // The importer adds the parser's position to "not JSON", while the whole tree's side gives
        // the two words alone. So this answer is compared by its beginning and the others in full.
        if (expected == "refused: not JSON") EXPECT_EQ(got.find("refused: not JSON: parse error"), 0u) << got;
        else
            EXPECT_EQ(got, expected);
        if (got == "accepted") {
            EXPECT_EQ(stateOf(file), whole.settings);
            EXPECT_EQ(journalOf(file), whole.journal);
        }
    }
}

// A pipe is refused before a byte is read (no writer: a read would wait forever), a file above
// the cap before it is read; nothing changes, and no lock file is made.
TEST(SaveFile, AFileThatIsNotARegularOneOrTooLargeIsRefusedUnread) {
    test::TempDir dir;
    const fs::path settings = dir.path / "settings.sqlite3";
    storeState(settings, {{"key0", 2}});
    const fs::path pipe = dir.path / "save.fifo", big = dir.path / "big.json";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    { std::ofstream(big) << "{"; }
    // One byte above the cap is the smallest size that must be refused. The file starts with a
    // lone brace, so an importer that read it would complain about the JSON and not about the
    // size.
    fs::resize_file(big, saveFileCap + 1); // sparse: no bytes written
    const std::pair<fs::path, std::string> cases[] = {
        {pipe, "not a regular file (a pipe, a device or a socket)"},
        {big, "larger than 512 MiB, the most a save may hold"},
    };
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file.string());
        try {
            importSave(file.string(), settings, shippedRules());
            ADD_FAILURE() << "accepted";
        } catch (const SaveFileError& e) {
            // Compared in full: the message has nothing in front of the reason, as no place inside
            // the file can be named before it is read.
            EXPECT_EQ(std::string(e.what()), reason);
        }
        EXPECT_EQ(stateOf(settings), (SettingsStore::Values{{"key0", 2}}));
        EXPECT_EQ(backups(dir.path), 0u);
        // The data folder's lock is not even asked for, so such a file is turned away before the
        // import begins to hold the folder.
        EXPECT_FALSE(fs::exists(dir.path / DataFolderLock::fileName));
    }
}

// What the game writes it reads again, with every value at the ends of its range: the largest
// float's shortest text lies just above it as a double, and reads as that float.
TEST(SaveFile, ASaveAtEveryLimitExportsAndImportsAsItWas) {
    const SaveRules& rules = shippedRules();
    // Case and weapon numbers count from 0, so the last ones are the sizes less 1. Level 4 is the
    // highest of the five, which makes this the last id that the catalogue allows.
    const auto lastCase = static_cast<int32_t>(rules.weaponsPerLevel.size()) - 1;
    const std::string lastWeapon = fillItemId(lastCase, 4, rules.weaponsPerLevel.back()[4] - 1);
    const int32_t most = std::numeric_limits<int32_t>::max();
    const float largest = std::numeric_limits<float>::max();
    const std::string earliest = "0001-01-01 00:00:00", latest = "9999-12-31 23:59:59";
    // The last case's collection with every weapon `held` ('1') or none ('0').
    const auto collection = [&](char held) {
        // Each level gives as many characters as it has weapons, with a "-" between levels: sizes
        // 2 and 3 with '1' give "11-111".
        std::string text;
        for (int32_t size : rules.weaponsPerLevel.back()) text += (text.empty() ? "" : "-") + std::string(size, held);
        return text;
    };
    // Builds the settings for one end of the ranges. `day` also works as the switch for the fields
    // without a parameter: 1 picks their lowest value, another day their highest. A nonzero order
    // turns the fast roll on as well, so its two values are covered without one more parameter.
    const auto state = [&](float balance, int32_t count, int32_t day, int32_t order) {
        // Some values hold only together with `rows` below: InvId0 is the weapon that row 0 keeps,
        // InvId1 the marker for the one that row 1 sold, and inv_count counts these two. The
        // battle names journal row 2, an opening of case 0 that was left. One of its numbers goes
        // from 0 up to 18446744073709551615, the largest 64-bit value.
        return SettingsStore::Values{
            {"Balance", balance},
            {"key0", count},
            {numberedKey("key", lastCase), most},
            {"CasesAll", count},
            {numberedKey("achievement", rules.achievements - 1), count},
            {"nalto_gamecenter_day", day},
            {CasesSort::fastRollKey, order ? 1 : 0},
            {Inventory::orderKey, order},
            {"SteamID", std::string(day == 1 ? "00000000000000000" : "99999999999999999")},
            {DevelopmentHost::videoReadyKey, day == 1 ? earliest : latest},
            {DailyStreak::dayKey, std::string(day == 1 ? "0001-01-01" : "9999-12-31")},
            {DailyStreak::streakKey, day == 1 ? 1 : most},
            {numberedKey(Collection::heldPrefix, lastCase), collection(day == 1 ? '0' : '1')},
            {numberedKey(Collection::paidPrefix, lastCase), 1},
            {BattlePanel::underwayKey, std::string(day == 1 ? "0 1 1 low 0 2" : "0 3 1 high 18446744073709551615 2")},
            {"inv_count", 2},
            {"InvId0", lastWeapon},
            {"InvId1", std::string(soldMarker)}};
    };
    // One row for each of the fates kept, sold and left, with the extreme floats in price and
    // balance: the largest, its negative, the smallest above 0 and a negative zero. The balance
    // may lie below 0 here, while a price may not.
    const Journal rows{
        {"9999-12-31 23:59:59", lastCase, lastWeapon, 4, largest, -largest, 0, JournalFate::Kept},
        {"0000-01-01 00:00:00", 0, "0-0-0", 0, std::numeric_limits<float>::denorm_min(), largest, 1, JournalFate::Sold},
        {"2026-12-31 00:00:00", 0, "", -1, 0, -0.0f, -1, JournalFate::Left}};
    const std::pair<const char*, SettingsStore::Values> limits[] = {
        {"highest", state(largest, most, 31, Inventory::OrderCount - 1)},
        {"lowest", state(-largest, 0, 1, 0)},
        {"smallest", state(std::numeric_limits<float>::denorm_min(), 0, 1, 0)},
        {"negative zero", state(-0.0f, 0, 1, 0)},
    };
    test::TempDir dir;
    const fs::path settings = dir.path / "settings.sqlite3";
    const fs::path save = dir.path / "save.json";
    for (const auto& [what, values] : limits) {
        SCOPED_TRACE(what);
        storeState(settings, values, rows);
        exportSave(settings, save.string());
        storeState(settings, {});
        // Asserted, because after a refused import the cleared settings would only add follow-up
        // failures to the real one.
        ASSERT_NO_THROW(importSave(save.string(), settings, rules));
        const SettingsStore::Values back = stateOf(settings);
        EXPECT_EQ(back, values);
        // The bits are compared as well, since -0.0f == 0.0f holds: the comparison of the whole
        // settings would accept a zero that had lost its sign on the way.
        EXPECT_EQ(std::bit_cast<uint32_t>(std::get<float>(back.at("Balance"))),
                  std::bit_cast<uint32_t>(std::get<float>(values.at("Balance"))));
        EXPECT_EQ(journalOf(settings), rows);
    }
}

// The replacement is one transaction: refused by the file, it leaves the old state whole.
TEST(SaveFile, AnImportThatCannotBeWrittenChangesNothing) {
    test::TempDir dir;
    const fs::path settings = dir.path / "settings.sqlite3";
    // The save below has key0 with another value and neither of the other two keys, so a
    // replacement that went half way would show as a changed number or a missing key.
    const SettingsStore::Values before{{"key0", 2}, {"Balance", 4.f}, {"inv_count", 0}};
    storeState(settings, before);
    const fs::path save = dir.path / "save.json";
    writeText(save, R"({"format": "caseroll save", "version": 1, "settings": {"key0": 9}})");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(settings.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once and holds it while the transaction stays
    // open. Other connections can still read the file but not write to it, so the import can get
    // as far as its replacement and must then fail with "database is locked".
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        importSave(save.string(), settings, shippedRules());
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(
            std::string(e.what()).find("cannot write " + settings.string() + ": database is locked; nothing changed"),
            0u)
            << e.what();
    }
    // Closing the connection ends its open transaction and gives up the lock, so it has to come
    // before the store is opened again.
    sqlite3_close(other);
    EXPECT_EQ(stateOf(settings), before);
}

// A journal of `count` rows of every kind, with the settings holding its kept and sold drops;
// no two rows alike.
std::pair<SettingsStore::Values, Journal> journalOfEveryKind(size_t count) {
    SettingsStore::Values settings{{"Balance", 5.f}};
    Journal rows;
    int32_t entries = 0;
    for (size_t i = 0; i < count; ++i) {
        // The rarity goes round from -1 to 4 with i, so each sixth row, beginning with row 0, is
        // one without a drop.
        JournalRow row{"2026-12-01 12:00:00", 0, "", static_cast<int32_t>(i % 6) - 1};
        // The balance falls by 1 from row to row, which keeps rows apart that agree in the rest. A
        // row that lands in the wrong place is noticed by it.
        row.balance = 1000.f - static_cast<float>(i);
        if (row.rarity >= 0) {
            row.item = fillItemId(0, row.rarity, 0);
            row.price = 0.25f * static_cast<float>(i);
            row.wear = static_cast<float>(i % 10) / 10;
            row.tallied = i % 3 == 0;
            // Multiples of 7 are kept, multiples of 11 sold and the rest left, 77 counting as kept
            // because 7 is asked first. Rows without a drop do not get here and stay as the row's
            // default has it. So row 7 is kept in entry 0, row 11 is sold from entry 1 and row 14
            // is kept in entry 2.
            row.fate = i % 7 == 0 ? JournalFate::Kept : i % 11 == 0 ? JournalFate::Sold : JournalFate::Left;
        }
        if (row.fate != JournalFate::Left) {
            // Entries are numbered in the order of the rows and no two rows share one, as the
            // importer demands. The setting gets the item for a kept drop and the marker for a
            // sold one, so the two sides agree.
            row.entry = entries++;
            settings[numberedKey("InvId", row.entry)] = row.fate == JournalFate::Kept ? row.item : soldMarker;
        }
        rows.push_back(row);
    }
    settings["inv_count"] = entries;
    return {settings, rows};
}

// The rows go into the file many to a statement: each one lands in its place, the last ones
// of a count that is no multiple of a statement's too, and the kept figures equal a recount.
TEST(SaveFile, AnImportPutsEveryRowInItsPlaceWithTheFiguresOfARecount) {
    test::TempDir dir;
    const fs::path settings = dir.path / "settings.sqlite3";
    const fs::path save = dir.path / "save.json";
    // The counts gather around 64: one row less, exactly 64, one more, twice as many, and 200,
    // which is three times 64 and 8 more. Together with 1 and 2 they give full groups of that size
    // as well as rests of one and of several rows.
    for (const size_t count : {1, 2, 63, 64, 65, 128, 200}) {
        SCOPED_TRACE(count);
        const auto [state, rows] = journalOfEveryKind(count);
        storeState(settings, state, rows, {moneySum(3.5), moneySum(1)});
        exportSave(settings, save.string());
        // The import meets another journal of 7 rows without money, not an empty one, so rows,
        // figures or sums that it failed to replace would be found below.
        const auto [otherState, otherRows] = journalOfEveryKind(7);
        storeState(settings, otherState, otherRows);
        importSave(save.string(), settings, shippedRules());
        Log quiet;
        quiet.setEcho(false);
        const auto store = SqliteSettingsStore::open(settings, quiet, StoreMode::Play);
        const JournalTable& table = JournalTable::of(*store);
        EXPECT_EQ(table.rows(), rows);
        EXPECT_EQ(table.money(), (JournalMoney{moneySum(3.5), moneySum(1)}));
        // The figures are stored beside the rows, so equal rows alone do not prove them right; the
        // recount goes over the rows themselves.
        EXPECT_EQ(table.figures(5), table.recount(5));
        EXPECT_EQ(store->all(), state);
    }
}

// Refused by the file after rows already went in, the import leaves the save as it was: its
// settings, its rows and their figures.
TEST(SaveFile, AnImportRefusedAfterRowsWentInChangesNothing) {
    test::TempDir dir;
    const fs::path settings = dir.path / "settings.sqlite3";
    const fs::path save = dir.path / "save.json";
    // The save has 200 rows and the settings get a different journal of 9, so remains of the
    // import and losses of the old state can both be told.
    const auto [state, rows] = journalOfEveryKind(200);
    storeState(settings, state, rows);
    exportSave(settings, save.string());
    const auto [before, rowsBefore] = journalOfEveryKind(9);
    storeState(settings, before, rowsBefore);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(settings.c_str(), &db), SQLITE_OK);
    // The trigger is part of the database file, so it outlives this connection and fires in the
    // importer's. It refuses the row with id 150, when earlier rows are already in. In SQLite,
    // RAISE(ABORT) undoes the current statement but leaves the transaction open, so the rows of
    // earlier statements vanish only if the importer rolls back.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER full BEFORE INSERT ON journal WHEN NEW.id = 150 "
                           "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    try {
        importSave(save.string(), settings, shippedRules());
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(
            std::string(e.what()).find("cannot write " + settings.string() + ": the disk is full; nothing changed"), 0u)
            << e.what();
    }
    Log quiet;
    quiet.setEcho(false);
    const auto store = SqliteSettingsStore::open(settings, quiet, StoreMode::Play);
    const JournalTable& table = JournalTable::of(*store);
    EXPECT_EQ(store->all(), before);
    EXPECT_EQ(table.rows(), rowsBefore);
    EXPECT_EQ(table.figures(5), table.recount(5));
    // The recount above would agree with the figures of a wrong journal too. This expected value
    // is worked out from the rows in memory, so it ties the stored figures to the old journal.
    EXPECT_EQ(table.figures(5), journalFigures(rowsBefore, 5));
}

// A journal of another layout (a later game's) can be neither exported nor replaced: the
// export says it is left out, an import is refused and the file stays as it was.
TEST(SaveFile, AJournalTheGameCannotReadIsLeftOutAndNotReplaced) {
    test::TempDir dir;
    const fs::path settings = dir.path / "settings.sqlite3";
    storeState(settings, {{"key0", 2}});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(settings.c_str(), &db), SQLITE_OK);
    // Raises the number in the journal's own schema table to a layout that the game does not read.
    // The settings are untouched, so what follows depends on the journal alone.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE journal_schema SET version = 4", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const fs::path save = dir.path / "save.json";
    // The export does not fail over the journal: it still writes the settings, reports 0 rows and
    // puts the reason into journalLeftOut, where a caller can tell it from a journal that was
    // merely empty.
    const ExportResult done = exportSave(settings, save.string());
    EXPECT_EQ(done.journalRows, 0u);
    EXPECT_NE(done.journalLeftOut.find("its journal has the layout version 4"), std::string::npos)
        << done.journalLeftOut;
    try {
        // The import would replace the journal along with the settings and so wipe out rows that
        // it cannot read. It is refused as a whole, although the settings in this save are sound.
        importSave(save.string(), settings, shippedRules());
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("its journal has the layout version 4"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("nothing changed"), std::string::npos) << e.what();
    }
    // The settings can still be read although the journal cannot, and they hold their old value.
    EXPECT_EQ(stateOf(settings), (SettingsStore::Values{{"key0", 2}}));
}

} // namespace
} // namespace cr
