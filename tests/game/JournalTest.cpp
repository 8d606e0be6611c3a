#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "app/Scenario.h"
#include "game/CasesSort.h"
#include "game/Condition.h"
#include "game/DrawTable.h"
#include "game/Journal.h"
#include "game/SavedState.h"
#include "menus/IAP_Rewarded.h"
#include "menus/SaveNotice.h"
#include "platform/core/Log.h"
#include "platform/host/RecordingHost.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/SqliteSettingsStore.h"
#include "platform/storage/TempDir.h"
#include "support/SettingsFileRows.h"
#include "support/TestWorld.h"

#include <sqlite3.h>

namespace cr {
namespace {
namespace fs = std::filesystem;

struct PlayedJournal : ::testing::Test {
    test::TestWorld world;
    RecordingHost host;
    Engine::Installed hostIn = world.engine.install(host);
    PlayedJournal() {
        world.engine.random().seed(5);
        world.useShippedScenes();
        SceneManager::of(world.engine).loadSceneNow(0);
        world.engine.clock().set(CalendarDate{2026, 12, 23});
    }
    void play(const std::string& script) {
        Scenario run(world.engine);
        std::istringstream lines(script);
        ASSERT_TRUE(run.runScript(lines, "journal"));
    }
    const Journal& rows() { return JournalTable::of(world.store).rows(); }
    // The catalogue's price of the weapon an item id names.
    float priceOf(const std::string& item) {
        const auto id = parseItemId(item);
        const CasesSort::Item* w =
            id ? world.engine.findComponent<CasesSort>()->weapon(id->caseIndex, id->level, id->weapon) : nullptr;
        return w ? w->itemPrice : -1;
    }
};

// Each step of an opening's life changes its one row: the key spent adds it, the drop names
// the weapon, keeping points it at the inventory entry, selling that entry marks it sold.
TEST_F(PlayedJournal, RowsFollowARealOpeningAKeepALeaveAndASale) {
    world.store.setFloat("Balance", 4);
    play(R"(frames 2
click @CasesSort.caseContent/**/2
frames 1
)");
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].caseIndex, 2);
    EXPECT_TRUE(rows()[0].time.starts_with("2026-12-23 ")) << rows()[0].time;
    EXPECT_EQ(rows()[0].item, "");
    EXPECT_EQ(rows()[0].rarity, -1);
    EXPECT_EQ(rows()[0].balance, 4);
    EXPECT_EQ(rows()[0].fate, JournalFate::Left);

    // The reveal of the drop plays out before the keep button takes a press.
    play(R"(wait-visible @CasesSort.dropedWeaponPanel 12
frames 120
press CasesSort.ApplyButton
frames 2
)");
    ASSERT_EQ(rows().size(), 1u);
    const JournalRow kept = rows()[0];
    EXPECT_EQ(kept.item, world.store.getString("InvId0"));
    EXPECT_EQ(kept.rarity, parseItemId(kept.item)->level);
    const Grading g = world.engine.findComponent<CasesSort>()->grading;
    EXPECT_EQ(kept.price, storedIdentity(world.store, 0).price(g, priceOf(kept.item))) << "the drop's own price";
    EXPECT_EQ(kept.wear, storedIdentity(world.store, 0).wear);
    EXPECT_EQ(kept.tallied, storedIdentity(world.store, 0).tallied);
    EXPECT_EQ(kept.entry, 0);
    EXPECT_EQ(kept.fate, JournalFate::Kept);

    // Left while rolling, then left after the drop: a red one in this run, so LEAVE asks once.
    play(R"(click @CasesSort.caseContent/**/0
frames 20
press CasesSort.CanselButton
frames 2
click @CasesSort.caseContent/**/1
wait-visible @CasesSort.dropedWeaponPanel 12
frames 120
click @CasesSort.dropedWeaponPanel/**/Leave
click @CasesSort.dropedWeaponPanel/**/Leave
frames 2
)");
    ASSERT_EQ(rows().size(), 3u);
    EXPECT_EQ(rows()[1].caseIndex, 0);
    EXPECT_EQ(rows()[1].item, "");
    EXPECT_EQ(rows()[1].fate, JournalFate::Left);
    EXPECT_EQ(rows()[2].caseIndex, 1);
    EXPECT_TRUE(rows()[2].item.starts_with("1-")) << rows()[2].item;
    EXPECT_EQ(rows()[2].rarity, 3);
    // A drop left has no stored wear: its price is the weapon's for one condition and variant.
    bool ownPrice = false;
    for (const Condition& c : world.engine.findComponent<CasesSort>()->grading.conditions)
        for (float variant : {1.f, world.engine.findComponent<CasesSort>()->grading.tallied.priceFactor})
            ownPrice = ownPrice || rows()[2].price == priceOf(rows()[2].item) * c.priceFactor * variant;
    EXPECT_TRUE(ownPrice) << rows()[2].price;
    EXPECT_EQ(rows()[2].entry, -1);
    EXPECT_EQ(rows()[2].fate, JournalFate::Left);
    EXPECT_EQ(world.store.getInt("inv_count"), 1) << "nothing left went to the inventory";

    play(R"(press Navigation.InventoryPanel
frames 2
click @Inventory.inventorySlots/**/${InvId0}
press CasesSort.SellThisItem
frames 2
expect-setting InvId0 e-e-e
)");
    JournalRow sold = kept;
    sold.fate = JournalFate::Sold;
    EXPECT_EQ(rows()[0], sold);
    EXPECT_EQ(rows()[2].fate, JournalFate::Left);
}

// Works on the settings file through a second connection beside the store's own. It returns void
// because the ASSERT macros need that, and reads the error text before closing the handle it
// belongs to.
void execRaw(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The journal's own table in a settings file.
struct JournalFile : ::testing::Test {
    Log log;
    test::TempDir dir;
    const std::filesystem::path file = dir.path / "settings.sqlite3";
};

bool hasText(const std::string& text, const std::string& fragment) { return text.find(fragment) != std::string::npos; }

using test::rowsSeenFromOutside;

JournalRow openingRow(int32_t caseIndex, const char* item, int32_t rarity, JournalFate fate) {
    return {"2026-12-23 21:55:30", caseIndex, item, rarity, 0.35f, 1.5f, fate == JournalFate::Left ? -1 : 0, fate};
}

// The journal goes with the settings' commit, comes back as it was written, and clearing the
// saves clears it.
TEST_F(JournalFile, JournalRowsSurviveReopenAndGoWithDeleteAll) {
    const Journal written{openingRow(2, "2-0-13", 0, JournalFate::Sold), openingRow(0, "", -1, JournalFate::Left)};
    {
        auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
        JournalTable::of(*store).add(openingRow(2, "2-0-13", 0, JournalFate::Left));
        JournalTable::of(*store).add(written[1]);
        store->commit();
        JournalTable::of(*store).set(0, openingRow(2, "2-0-13", 0, JournalFate::Kept));
        store->commit();
        JournalTable::of(*store).set(0, written[0]);
    }
    {
        auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
        EXPECT_EQ(JournalTable::of(*store).rows(), written);
        store->setInt("coins", 1);
        store->deleteAll();
        EXPECT_TRUE(JournalTable::of(*store).rows().empty());
    }
    EXPECT_TRUE(JournalTable::of(*SqliteSettingsStore::open(file, log, StoreMode::Play)).rows().empty());
    EXPECT_TRUE(log.lines().empty());
}

// The journal in the file answers as the same rows in memory do, whether a row is written,
// waiting for the commit, changed since, or read after a restart: each row, every row, the kept
// row of an entry, the items kept of a case and the figures (kept between calls while the rows
// they counted stay).
TEST_F(JournalFile, RowsReadFromTheFileAnswerAsRowsInMemory) {
    Journal mirror;
    auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    const auto kept = [](int32_t entry, float price) {
        return JournalRow{"2026-12-23 21:55:30", 1, "1-2-0", 2, price, 3.5f, entry, JournalFate::Kept};
    };
    const auto check = [&](const std::string& step) {
        SCOPED_TRACE(step);
        const JournalTable& journal = JournalTable::of(*store);
        ASSERT_EQ(journal.size(), mirror.size());
        EXPECT_EQ(journal.rows(), mirror);
        for (size_t i = 0; i < mirror.size(); ++i) EXPECT_EQ(journal.row(i), mirror[i]) << "row " << i;
        EXPECT_EQ(journal.row(mirror.size()), std::nullopt);
        for (int32_t entry = -1; entry < 4; ++entry) {
            std::optional<size_t> want;
            for (size_t i = 0; i < mirror.size(); ++i)
                if (mirror[i].entry == entry && mirror[i].fate == JournalFate::Kept) want = i;
            EXPECT_EQ(journal.keptRowOfEntry(entry), want) << "entry " << entry;
        }
        for (int32_t caseIndex = 0; caseIndex < 3; ++caseIndex) {
            std::set<std::string> want, got;
            for (const JournalRow& row : mirror)
                if (row.fate != JournalFate::Left && row.caseIndex == caseIndex) want.insert(row.item);
            EXPECT_EQ(journal.eachKeptItem(caseIndex, [&](const std::string& item) { got.insert(item); }),
                      std::nullopt);
            EXPECT_EQ(got, want) << "case " << caseIndex;
        }
        EXPECT_EQ(journal.figures(9), journalFigures(mirror, 9));
        EXPECT_EQ(journal.figures(9), journalFigures(mirror, 9)) << "asked again";
    };
    const auto add = [&](JournalRow row) {
        mirror.push_back(row);
        JournalTable::of(*store).add(std::move(row));
    };
    const auto set = [&](size_t index, JournalRow row) {
        mirror[index] = row;
        JournalTable::of(*store).set(index, std::move(row));
    };
    check("empty");
    add(openingRow(0, "", -1, JournalFate::Left));
    add(kept(1, 2));
    add(openingRow(2, "2-0-13", 4, JournalFate::Left));
    check("waiting");
    store->commit();
    check("written");
    add(kept(1, 7));
    add(openingRow(0, "0-3-1", 3, JournalFate::Left));
    check("written and waiting");
    set(1, [&] {
        JournalRow sold = mirror[1];
        sold.fate = JournalFate::Sold;
        return sold;
    }());
    check("an old row sold");
    set(2, openingRow(2, "2-0-13", 4, JournalFate::Kept));
    check("an old row kept, which its figures count");
    set(0, kept(2, 40));
    check("the first row the dearest");
    store->commit();
    store.reset();
    store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    check("after a restart");
    set(3, openingRow(0, "0-3-1", 3, JournalFate::Left));
    add(kept(3, 1));
    check("changed after the restart");
    set(2, openingRow(2, "2-0-13", 4, JournalFate::Left));
    check("a row kept in the file left since");
    EXPECT_TRUE(log.lines().empty());
}

// Clearing the saves before the journal was first asked for still clears it, in the same commit.
TEST_F(JournalFile, AJournalMadeAfterDeleteAllStartsCleared) {
    {
        auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
        JournalTable::of(*store).add(openingRow(0, "", -1, JournalFate::Left));
    }
    {
        auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
        store->deleteAll();
        EXPECT_TRUE(JournalTable::of(*store).rows().empty());
    }
    EXPECT_TRUE(JournalTable::of(*SqliteSettingsStore::open(file, log, StoreMode::Play)).rows().empty());
}

// A journal the file refuses costs the player neither the opening's settings nor the row:
// the settings go in, the row waits and follows once the file takes it.
TEST_F(JournalFile, ARefusedJournalLetsTheSettingsThroughAndFollowsLater) {
    auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    JournalTable::of(*store); // made in the file
    execRaw(file, "CREATE TRIGGER full BEFORE INSERT ON journal BEGIN SELECT RAISE(ABORT, 'journal full'); END");
    store->setInt("key0", 2);
    JournalTable::of(*store).add(openingRow(0, "", -1, JournalFate::Left));
    for (int frame = 0; frame < 3; ++frame) store->commit();
    EXPECT_EQ(store->saveFailure(), "");
    EXPECT_EQ(JournalTable::of(*store).failure(), "journal full");
    using Rows = std::map<std::string, std::string>;
    EXPECT_EQ(rowsSeenFromOutside(file), (Rows{{"key0", "2"}}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(hasText(log.lines()[0],
                        "journal: could not save to " + file.string() + ": journal full; the openings are kept"))
        << log.lines()[0];

    execRaw(file, "DROP TRIGGER full");
    store->setInt("key0", 1);
    store->commit();
    EXPECT_EQ(JournalTable::of(*store).failure(), "");
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(hasText(log.lines()[1], "journal: saving to " + file.string() + " works again"));
    store.reset();
    const auto reopened = SqliteSettingsStore::open(file, log, StoreMode::Play);
    EXPECT_EQ(reopened->getInt("key0"), 1);
    EXPECT_EQ(JournalTable::of(*reopened).rows(), Journal{openingRow(0, "", -1, JournalFate::Left)});
}

// A journal of another layout (a later game's) is left as it is, and the settings beside it
// are used as usual: the file is not taken for a bad one.
TEST_F(JournalFile, AJournalOfAnotherLayoutIsLeftAloneAndTheSettingsStillWork) {
    {
        auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
        JournalTable::of(*store);
        store->setInt("key0", 3);
    }
    execRaw(file, "UPDATE journal_schema SET version = 4; INSERT INTO journal VALUES (1, 'later', 0, '', -1, 0, 0, -1, "
                  "'left', 0, 0, 'opening', 0, '')");
    {
        auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
        EXPECT_EQ(store->getInt("key0"), 3);
        EXPECT_TRUE(JournalTable::of(*store).rows().empty());
        EXPECT_TRUE(hasText(JournalTable::of(*store).failure(),
                            "its journal has the layout version 4; this game keeps version 3"))
            << JournalTable::of(*store).failure();
        store->setInt("key0", 2);
        JournalTable::of(*store).add(openingRow(0, "", -1, JournalFate::Left));
        store->commit();
        EXPECT_EQ(store->saveFailure(), "");
        EXPECT_EQ(JournalTable::replaceAll(*store, {}, {}), JournalTable::of(*store).failure())
            << "an import would lose the journal";
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1) << "nothing moved aside";
    using Rows = std::map<std::string, std::string>;
    EXPECT_EQ(rowsSeenFromOutside(file), (Rows{{"key0", "2"}}));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT group_concat(time) FROM journal", -1, &select, nullptr);
    ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)), "later");
    sqlite3_finalize(select);
    sqlite3_close(db);
}

// With the settings file refusing the journal, an opening still reaches the file with its
// spent key; the player is told, and the row follows once the file takes it.
TEST(JournalOnFile, ARefusedJournalKeepsTheOpeningAndSaysSo) {
    test::TempDir dir;
    const auto file = dir.path / "settings.sqlite3";
    Log quiet;
    quiet.setEcho(false);
    auto store = SqliteSettingsStore::open(file, quiet, StoreMode::Play);
    test::TestWorld world;
    auto storeIn = world.engine.install(*store);
    RecordingHost host;
    auto hostIn = world.engine.install(host);
    world.useShippedScenes();
    SceneManager::of(world.engine).loadSceneNow(0);
    world.frames(2);
    execRaw(file, "CREATE TRIGGER full BEFORE INSERT ON journal BEGIN SELECT RAISE(ABORT, 'journal full'); END");
    Scenario run(world.engine);
    std::istringstream open("click @CasesSort.caseContent/**/0\nframes 2\n");
    ASSERT_TRUE(run.runScript(open, "open"));
    const SaveNotice* notice = world.engine.findComponent<SaveNotice>();
    ASSERT_TRUE(notice && notice->notice && notice->reason);
    EXPECT_TRUE(notice->notice->activeInHierarchy());
    EXPECT_EQ(notice->reason->text, "The luck journal cannot be saved: journal full");
    {
        Log other;
        EXPECT_EQ(SqliteSettingsStore::open(file, other, StoreMode::Play)->getInt("key0"), 2)
            << "the spent key is in the file";
    }
    execRaw(file, "DROP TRIGGER full");
    world.frames(2);
    EXPECT_FALSE(notice->notice->activeInHierarchy());
    Log other;
    EXPECT_EQ(JournalTable::of(*SqliteSettingsStore::open(file, other, StoreMode::Play)).rows().size(), 1u);
}

JournalRow row(int32_t rarity, float price, JournalFate fate, float balance) {
    return {"2026-12-23 10:00:00",
            0,
            rarity < 0 ? "" : "0-" + std::to_string(rarity) + "-0",
            rarity,
            price,
            balance,
            fate == JournalFate::Left ? -1 : 0,
            fate};
}

TEST(JournalFigures, FromASmallJournal) {
    using F = JournalFate;
    struct Case {
        const char* what;
        Journal rows;
        int32_t openings, keysSpent;
        double dropValue, keptValue;
        std::optional<size_t> best;
        std::optional<int32_t> sinceRed, sinceGold;
        std::array<int32_t, 5> perRarity;
    };
    const Case cases[] = {
        {"empty", {}, 0, 0, 0, 0, std::nullopt, std::nullopt, std::nullopt, {}},
        {"left before every drop",
         {row(-1, 0, F::Left, 1), row(-1, 0, F::Left, 1)},
         0,
         2,
         0,
         0,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {}},
        {"a red, two after it",
         {row(-1, 0, F::Left, 1), row(0, 0.1f, F::Kept, 1), row(3, 5, F::Sold, 1), row(0, 0.2f, F::Left, 6),
          row(2, 1, F::Kept, 6)},
         4,
         5,
         6.3,
         6.1,
         2,
         2,
         std::nullopt,
         {2, 0, 1, 1, 0}},
        {"gold last, the dearer of equals first",
         {row(4, 9, F::Left, 1), row(1, 0.5f, F::Kept, 1), row(4, 9, F::Kept, 1)},
         3,
         3,
         18.5,
         9.5,
         0,
         std::nullopt,
         0,
         {0, 1, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const JournalFigures f = journalFigures(c.rows, 6.5f);
        EXPECT_EQ(f.openings, c.openings);
        EXPECT_EQ(f.keysSpent, c.keysSpent);
        EXPECT_NEAR(dollarsOf(f.dropValue), c.dropValue, 1e-5);
        EXPECT_NEAR(dollarsOf(f.keptValue), c.keptValue, 1e-5);
        EXPECT_EQ(f.bestDrop, c.best);
        EXPECT_EQ(f.sinceRed, c.sinceRed);
        EXPECT_EQ(f.sinceGold, c.sinceGold);
        EXPECT_EQ(f.perRarity, c.perRarity);
        ASSERT_EQ(f.balances.size(), c.rows.size() + 1);
        EXPECT_EQ(f.balances.back(), 6.5f);
        for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(f.balances[i], c.rows[i].balance);
    }
    EXPECT_EQ(sinceText(std::nullopt), "never");
    EXPECT_EQ(sinceText(0), "0");
}

// The rows of a mode's event: a reward's coins, a weapon a trade-up or a battle gained.
JournalRow modeRow(JournalKind kind, int32_t rarity, float price, double coins, float balance) {
    JournalRow r = row(rarity, price, rarity < 0 ? JournalFate::Left : JournalFate::Kept, balance);
    r.kind = kind;
    r.coins = moneySum(coins);
    if (kind == JournalKind::Daily) r.caseIndex = -1;
    if (kind == JournalKind::TradeUp) r.given = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    return r;
}

// Rows of the modes, wherever they come, change no luck figure: the openings, keys, drops,
// best drop, rarities and balance line are those of the openings alone, the best drop's row
// is still found and its place on the line counts openings; they add their rewards to the net.
TEST(JournalFigures, ModeRowsAddTheirRewardsAndNothingElse) {
    using F = JournalFate;
    using K = JournalKind;
    const Journal openings{row(0, 0.1f, F::Kept, 1), row(3, 5, F::Sold, 1), row(-1, 0, F::Left, 6),
                           row(2, 1, F::Kept, 6)};
    const Journal withModes{modeRow(K::Daily, -1, 0, 0.3, 0.5f),
                            row(0, 0.1f, F::Kept, 1),
                            modeRow(K::TradeUp, 4, 90, 0, 40),
                            modeRow(K::Battle, 4, 70, 0, -3),
                            row(3, 5, F::Sold, 1),
                            modeRow(K::Collection, -1, 0, 25, 100),
                            row(-1, 0, F::Left, 6),
                            row(2, 1, F::Kept, 6)};
    JournalFigures alone = journalFigures(openings, 6.5f);
    const JournalFigures mixed = journalFigures(withModes, 6.5f);
    EXPECT_EQ(mixed.rewards, moneySum(25.3));
    EXPECT_EQ(mixed.bestDrop, 4u) << "the red opening's row";
    EXPECT_EQ(mixed.bestAt, 1) << "one opening before it";
    EXPECT_NEAR(mixed.net(), alone.net() + 25.3, 1e-9);
    alone.rewards = mixed.rewards;
    alone.bestDrop = mixed.bestDrop;
    EXPECT_EQ(mixed, alone);
    EXPECT_EQ(mixed.balances, (std::vector<float>{1, 1, 6, 6, 6.5f}));
}

// A strip's tile repeats its predecessor or is a fresh choice, so the drops of each level
// come in the share of that level's fresh choices.
TEST(JournalFigures, ExpectedSharesAreTheFreshChoicesOfTheDrawTable) {
    const auto shares = DrawTable::roll().shares();
    const double choosing = 501 + 110 + 120 + 40 + 9;
    const double draws[5] = {501, 110, 120, 40, 9};
    double sum = 0;
    for (size_t level = 0; level < 5; ++level) {
        EXPECT_DOUBLE_EQ(shares[level], draws[level] / choosing);
        sum += shares[level];
    }
    EXPECT_DOUBLE_EQ(sum, 1);
}

// A journal of layout 1 (rows without wear and variant) is taken up in place by a game that
// writes the file: every row stays, a drop reads as the wear an entry of that time reads as,
// not tallied, a row without a drop as wear 0; the figures are counted once and kept from
// then on. Only read (the commands), the file stays at layout 1 and reads the same rows.
TEST_F(JournalFile, ALayoutOneJournalIsTakenUpInPlace) {
    JournalTable::of(*SqliteSettingsStore::open(file, log, StoreMode::Play));
    execRaw(file, "DROP TABLE journal; DROP TABLE journal_summary; DROP TABLE journal_balance;"
                  "UPDATE journal_schema SET version = 1;"
                  "CREATE TABLE journal (id INTEGER PRIMARY KEY, time TEXT NOT NULL, case_index INTEGER NOT NULL, "
                  "item TEXT NOT NULL, rarity INTEGER NOT NULL, price REAL NOT NULL, balance REAL NOT NULL, "
                  "entry INTEGER NOT NULL, fate TEXT NOT NULL CHECK (fate IN ('left', 'kept', 'sold'))) STRICT;"
                  "CREATE INDEX journal_entry ON journal (entry);"
                  "INSERT INTO journal VALUES (1, '2026-12-23 21:55:30', 2, '2-0-13', 0, 0.5, 1, 0, 'sold'),"
                  "(2, '2026-12-23 21:56:30', 0, '', -1, 0, 1.5, -1, 'left'),"
                  "(3, '2026-12-23 21:57:30', 1, '1-3-0', 3, 9.25, 1.5, 1, 'kept')");
    const Journal expected{
        {"2026-12-23 21:55:30", 2, "2-0-13", 0, 0.5f, 1, 0, JournalFate::Sold, DropIdentity::unknownWear, false},
        {"2026-12-23 21:56:30", 0, "", -1, 0, 1.5f, -1, JournalFate::Left, 0, false},
        {"2026-12-23 21:57:30", 1, "1-3-0", 3, 9.25f, 1.5f, 1, JournalFate::Kept, DropIdentity::unknownWear, false}};
    const auto version = [&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT version FROM journal_schema", -1, &select, nullptr);
        const int v = sqlite3_step(select) == SQLITE_ROW ? sqlite3_column_int(select, 0) : -1;
        sqlite3_finalize(select);
        sqlite3_close(db);
        return v;
    };
    {
        const auto reader = SqliteSettingsStore::open(file, log, StoreMode::ReadOnly);
        const JournalTable& journal = JournalTable::of(*reader);
        EXPECT_EQ(journal.failure(), "");
        EXPECT_EQ(journal.rows(), expected);
        EXPECT_EQ(journal.figures(3), journalFigures(expected, 3));
    }
    EXPECT_EQ(version(), 1) << "only read, the file is as it was";
    {
        const auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
        const JournalTable& journal = JournalTable::of(*store);
        EXPECT_EQ(journal.failure(), "");
        EXPECT_EQ(journal.rows(), expected);
        EXPECT_EQ(journal.figures(3), journalFigures(expected, 3));
        EXPECT_EQ(journal.figures(3), journal.recount(3));
    }
    EXPECT_EQ(version(), 3);
    const auto journalLines = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : log.lines())
            if (line.starts_with("journal:")) lines.push_back(line);
        return lines;
    };
    ASSERT_EQ(journalLines().size(), 2u);
    EXPECT_TRUE(hasText(journalLines()[0], "took up its journal of layout version 1")) << journalLines()[0];
    EXPECT_TRUE(hasText(journalLines()[1], "counted the figures of 3 rows")) << journalLines()[1];
    const auto again = SqliteSettingsStore::open(file, log, StoreMode::Play);
    EXPECT_EQ(JournalTable::of(*again).rows(), expected);
    EXPECT_EQ(JournalTable::of(*again).figures(3), journalFigures(expected, 3));
    EXPECT_EQ(journalLines().size(), 2u) << "the figures are in the file now: " << journalLines().back();
}

// A journal of layout 2 (openings only) is taken up in place by a game that writes the file:
// every row stays and reads as an opening, the figures kept beside them stay as they are and
// equal a count of the rows; the rows of the modes follow it. Only read, it stays at layout 2.
TEST_F(JournalFile, ALayoutTwoJournalIsTakenUpInPlaceWithItsFigures) {
    const Journal expected{{"2026-12-23 21:55:30", 2, "2-0-13", 0, 0.5f, 1, 0, JournalFate::Sold, 0.12f, false},
                           {"2026-12-23 21:56:30", 0, "", -1, 0, 1.5f, -1, JournalFate::Left, 0, false},
                           {"2026-12-23 21:57:30", 1, "1-4-0", 4, 90.25f, 1.5f, 1, JournalFate::Kept, 0.61f, true},
                           {"2026-12-23 21:58:30", 1, "1-3-0", 3, 9.25f, 0.5f, -1, JournalFate::Left, 0.2f, false}};
    {
        const auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
        for (const JournalRow& r : expected) JournalTable::of(*store).add(r);
        JournalTable::of(*store).keyBought(2.5f);
        store->commit();
    }
    // As a game of layout 2 left it: no kinds, and figures without what only the kinds bring.
    execRaw(file, "ALTER TABLE journal DROP COLUMN kind; ALTER TABLE journal DROP COLUMN coins;"
                  "ALTER TABLE journal DROP COLUMN given; UPDATE journal_schema SET version = 2;"
                  "UPDATE journal_summary SET figures = json_remove(figures, '$.bestAt', '$.rewards')");
    const auto read = [&](const char* sql) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &select, nullptr);
        std::string out;
        if (sqlite3_step(select) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        sqlite3_finalize(select);
        sqlite3_close(db);
        return out;
    };
    const std::string keptFigures = read("SELECT figures FROM journal_summary");
    JournalFigures figures = journalFigures(expected, 3);
    figures.money.spentOnKeys = moneySum(2.5f);
    {
        const auto reader = SqliteSettingsStore::open(file, log, StoreMode::ReadOnly);
        const JournalTable& journal = JournalTable::of(*reader);
        EXPECT_EQ(journal.failure(), "");
        EXPECT_EQ(journal.rows(), expected);
        EXPECT_EQ(journal.figures(3), figures);
        EXPECT_EQ(journal.recount(3), figures);
    }
    EXPECT_EQ(read("SELECT version FROM journal_schema"), "2") << "only read, the file is as it was";
    const auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    JournalTable& journal = JournalTable::of(*store);
    EXPECT_EQ(journal.failure(), "");
    EXPECT_EQ(journal.rows(), expected);
    EXPECT_EQ(journal.figures(3), figures);
    EXPECT_EQ(journal.recount(3), figures);
    EXPECT_EQ(read("SELECT version FROM journal_schema"), "3");
    EXPECT_EQ(read("SELECT figures FROM journal_summary"), keptFigures) << "the kept figures stay as they are";
    EXPECT_EQ(read("SELECT group_concat(kind) FROM journal"), "opening,opening,opening,opening");
    ASSERT_FALSE(log.lines().empty());
    EXPECT_TRUE(hasText(log.lines().back(), "took up its journal of layout version 2")) << log.lines().back();
    for (const std::string& line : log.lines()) EXPECT_FALSE(hasText(line, "counted the figures")) << line;

    JournalRow daily = modeRow(JournalKind::Daily, -1, 0, 0.4, 3);
    journal.add(daily);
    // The copied table takes the fate a contract's signing gives, which layout 2 refused.
    Journal all = expected;
    all[2].fate = JournalFate::Traded;
    journal.set(2, all[2]);
    store->commit();
    EXPECT_EQ(journal.failure(), "");
    JournalFigures after = journalFigures(all, 3);
    after.money = figures.money;
    after.rewards = moneySum(0.4);
    EXPECT_EQ(journal.figures(3), after);
    const auto again = SqliteSettingsStore::open(file, log, StoreMode::Play);
    all.push_back(daily);
    EXPECT_EQ(JournalTable::of(*again).rows(), all);
    EXPECT_EQ(JournalTable::of(*again).figures(3), after);
    EXPECT_EQ(JournalTable::of(*again).recount(3), after);
}

// The figures the journal keeps (in memory, in the file across restarts) equal a count of
// every row after any play: rows added, drops coming in, kept, sold long after, a change the
// kept figures cannot follow (a sold row kept again), more openings than the balance line has
// spans, the modes' rows among them; and they carry what keys and videos cost and paid, which
// the rows do not say.
TEST_F(JournalFile, KeptFiguresEqualACountOfEveryRow) {
    Journal mirror;
    JournalMoney money;
    auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    std::mt19937 random(11);
    const auto check = [&](const std::string& step) {
        SCOPED_TRACE(step);
        const JournalTable& journal = JournalTable::of(*store);
        JournalFigures expected = journalFigures(mirror, 7);
        expected.money = money;
        EXPECT_EQ(journal.figures(7), expected);
        EXPECT_EQ(journal.recount(7), expected);
    };
    std::vector<size_t> keptRows;
    for (int opening = 0; opening < 1400; ++opening) {
        JournalRow row{"2026-12-23 21:55:30", 0, "", -1, 0, static_cast<float>(random() % 2000) / 100, -1};
        mirror.push_back(row);
        JournalTable::of(*store).add(row);
        if (random() % 10 == 0) continue; // left while it rolled
        row.item = "0-1-0";
        row.rarity = static_cast<int32_t>(random() % 5);
        row.price = static_cast<float>(random() % 5000) / 100;
        row.wear = 0.5f;
        if (random() % 2) {
            row.entry = opening;
            row.fate = JournalFate::Kept;
            keptRows.push_back(mirror.size() - 1);
        }
        mirror.back() = row;
        JournalTable::of(*store).set(mirror.size() - 1, row);
        if (!keptRows.empty() && random() % 4 == 0) {
            const size_t sold = keptRows[random() % keptRows.size()];
            if (mirror[sold].fate == JournalFate::Kept) {
                mirror[sold].fate = JournalFate::Sold;
                JournalTable::of(*store).set(sold, mirror[sold]);
            }
        }
        if (random() % 7 == 0) {
            JournalTable::of(*store).keyBought(6.12f);
            addMoney(money.spentOnKeys, moneySum(6.12f));
        }
        if (random() % 9 == 0) {
            JournalTable::of(*store).videoRewarded(5);
            addMoney(money.earnedFromVideos, moneySum(5));
        }
        // A mode's row between the openings: a reward, or a weapon kept and perhaps sold later.
        if (random() % 6 == 0) {
            const bool reward = random() % 2;
            JournalRow event = modeRow(reward ? JournalKind::Daily : JournalKind::Battle, reward ? -1 : 4,
                                       reward ? 0 : 60, reward ? 0.7 : 0, static_cast<float>(random() % 2000) / 100);
            if (!reward) {
                event.entry = 100000 + opening;
                keptRows.push_back(mirror.size());
            }
            mirror.push_back(event);
            JournalTable::of(*store).add(event);
        }
        if (random() % 5 == 0) store->commit();
        if (opening % 350 == 0) check("opening " + std::to_string(opening));
    }
    check("played");
    for (size_t i : keptRows)
        if (mirror[i].fate == JournalFate::Sold) {
            mirror[i].fate = JournalFate::Kept;
            JournalTable::of(*store).set(i, mirror[i]);
            break;
        }
    check("a sold row kept again");
    store->commit();
    store.reset();
    store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    check("after a restart");
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    const JournalFigures f = JournalTable::of(*store).figures(7);
    EXPECT_LE(f.balances.size(), 2 * BalanceLine::most + 1);
    float low = 7, high = 7;
    for (const JournalRow& row : mirror) {
        if (row.kind != JournalKind::Opening) continue; // the line is the openings'
        low = std::min(low, row.balance);
        high = std::max(high, row.balance);
    }
    EXPECT_EQ(*std::min_element(f.balances.begin(), f.balances.end()), low);
    EXPECT_EQ(*std::max_element(f.balances.begin(), f.balances.end()), high);
}

// The balance line keeps every balance while there are few, then each span's least and
// greatest in the order they came: a dip and a peak inside a span both stay, in order.
TEST(JournalFigures, TheBalanceLineFoldsLongRunsKeepingTheirExtremes) {
    BalanceLine few;
    for (float b : {3.f, 1.f, 2.f}) few.add(b);
    EXPECT_EQ(few.points(), (std::vector<float>{3, 1, 2}));

    BalanceLine many;
    const size_t n = BalanceLine::most * 4;
    for (size_t i = 0; i < n; ++i)
        many.add(i == 10 ? -5.f : i == 12 ? 50.f : i == 1000 ? 60.f : i == 1001 ? -6.f : 1.f);
    EXPECT_EQ(many.width, 4u);
    ASSERT_EQ(many.spans.size(), BalanceLine::most);
    const std::vector<float> points = many.points();
    ASSERT_EQ(points.size(), 2 * BalanceLine::most);
    // Openings 8 to 11: 1 first, the dip at 10; 12 to 15: the peak first; 1000 to 1003 likewise.
    EXPECT_EQ(std::vector<float>(points.begin() + 4, points.begin() + 8), (std::vector<float>{1, -5, 50, 1}));
    EXPECT_EQ(points[500], 60);
    EXPECT_EQ(points[501], -6);
}

// Money sums are whole millionths: the same in any order, and they saturate instead of wrapping.
TEST(JournalFigures, MoneySumsAreWholeAndSaturate) {
    EXPECT_EQ(moneySum(6.12f), 6120000);
    EXPECT_EQ(moneySum(0.1) + moneySum(0.2), moneySum(0.3));
    MoneySum sum = std::numeric_limits<MoneySum>::max() - 1;
    addMoney(sum, moneySum(5));
    EXPECT_EQ(sum, std::numeric_limits<MoneySum>::max());
    EXPECT_EQ(moneySum(std::nan("")), 0);
}

// What the store took for a key, what a video and a daily reward paid and what a sale earned
// are in the figures as they happen, and in the net: what the balance moved.
TEST_F(PlayedJournal, ProfitAndLossFollowPurchasesSalesVideosAndRewards) {
    world.store.setFloat("Balance", 20);
    play(R"(frames 2
press DailyReward.Show
press DailyReward.Claim
frames 1
back
frames 1
press Navigation.StorePanel
frames 1
click Canvas/Panels/StorePanel/**/Key0
frames 2
press Navigation.StorePanel
frames 1
click Canvas/Panels/StorePanel/**/Key1
frames 2
)");
    IAP_Rewarded::addReward(world.engine); // what the video's answer runs
    play(R"(frames 1
click @CasesSort.caseContent/**/0
wait-visible @CasesSort.dropedWeaponPanel 12
frames 120
press CasesSort.ApplyButton
frames 1
press Navigation.InventoryPanel
frames 2
click @Inventory.inventorySlots/**/${InvId0}
press CasesSort.SellThisItem
frames 2
)");
    ASSERT_EQ(world.store.getString("InvId0"), soldMarker);
    const JournalFigures f = JournalTable::of(world.store).figures(storedBalance(world.store));
    const auto& cases = world.engine.findComponent<CasesSort>()->casesList;
    const float key0 = cases[0].keyPrice, key1 = cases[1].keyPrice;
    EXPECT_EQ(f.money.spentOnKeys, moneySum(key0) + moneySum(key1));
    EXPECT_EQ(f.money.earnedFromVideos, moneySum(5));
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(rows()[0].kind, JournalKind::Daily);
    EXPECT_EQ(rows()[0].coins, moneySum(0.1));
    EXPECT_FLOAT_EQ(rows()[0].balance, 20);
    EXPECT_EQ(f.rewards, moneySum(0.1));
    EXPECT_EQ(f.keysSpent, 1) << "the claim spent no key";
    EXPECT_EQ(f.soldValue, moneySum(rows()[1].price));
    EXPECT_NEAR(f.net(), rows()[1].price + 5.0 + 0.1 - key0 - key1, 1e-6);
    EXPECT_NEAR(storedBalance(world.store), 20 + f.net(), 1e-4) << "the net is what the balance gained";
}

} // namespace
} // namespace cr
