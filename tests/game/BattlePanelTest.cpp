#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numeric>

#include "app/BattleCommand.h"
#include "app/Opener.h"
#include "game/BattlePanel.h"
#include "game/CasesSort.h"
#include "game/Journal.h"
#include "game/SavedState.h"
#include "platform/scene/SceneManager.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

struct Choice {
    int32_t bots;
    int32_t rounds;
    Battle::Mode mode;
    uint64_t gameSeed; // of the game's random source, which draws the battle's seed
};

// The panel's drop and the command's: the same weapon, wear and price.
void expectSameDrop(const Battle::Drop& a, const Battle::Drop& b) {
    EXPECT_EQ(fillItemId(a.id.caseIndex, a.id.level, a.id.weapon), fillItemId(b.id.caseIndex, b.id.level, b.id.weapon));
    EXPECT_FLOAT_EQ(a.identity.wear, b.identity.wear);
    EXPECT_FLOAT_EQ(a.price, b.price);
}

struct BattlePlay : ::testing::Test {
    test::TestWorld world;
    BattlePlay() { world.useShippedScenes(); }
    SettingsStore& store() { return world.store; }
    // Hidden until shown, where a search for live components finds none.
    BattlePanel& panel() {
        return *world.engine.findByName("Canvas")->find("Panels/BattlePanel")->getComponent<BattlePanel>();
    }

    // The setup chosen on the panel for case 1, as a player presses it.
    void choose(const Choice& s) {
        world.engine.random().seed(s.gameSeed);
        SceneManager::of(world.engine).loadSceneNow(0);
        world.frames(1);
        panel().Show();
        panel().ChangeCase(1);
        panel().ChangeBots(s.bots - 1);
        panel().ChangeRounds(s.rounds - 1);
        if (s.mode == Battle::Mode::Low) panel().ToggleMode();
        world.frames(1);
    }
    // Plays until the result shows; the frames it took.
    int play() {
        panel().Start();
        int f = 0;
        for (; f < 60 * 60 * 5 && !panel().results->activeSelf(); ++f) world.frames(1);
        EXPECT_TRUE(panel().results->activeSelf()) << "the battle ends";
        return f;
    }
    int32_t entries() { return store().getInt("inv_count"); }
};

// The panel's seats, drops and winner are the rules' own for its seed: what `caseroll battle`
// plays headless with the same setup and seed.
TEST_F(BattlePlay, TheResultIsTheBattleCommandsForTheSeed) {
    const std::vector<Choice> setups = {{1, 1, Battle::Mode::High, 3},
                                        {3, 2, Battle::Mode::Low, 8},
                                        {2, 3, Battle::Mode::High, 21},
                                        {1, 5, Battle::Mode::Low, 40},
                                        {3, 1, Battle::Mode::High, 77}};
    Opener opener(CASEROLL_SOURCE_ASSETS);
    int playerWins = 0;
    for (const Choice& s : setups) {
        SCOPED_TRACE(testing::Message() << s.bots << " bots, " << s.rounds << " rounds, seed " << s.gameSeed);
        store().deleteAll();
        store().setInt("key1", s.rounds);
        choose(s);
        play();
        const Battle& shown = panel().battle();
        EXPECT_EQ(shown.caseIndex, 1);
        EXPECT_EQ(shown.bots, s.bots);
        EXPECT_EQ(shown.rounds, s.rounds);
        EXPECT_EQ(shown.mode, s.mode);
        Battle rules = shown;
        rules.seats.clear();
        playBattle(opener, rules);
        ASSERT_EQ(shown.seats.size(), rules.seats.size());
        for (size_t seat = 0; seat < rules.seats.size(); ++seat) {
            ASSERT_EQ(shown.seats[seat].size(), static_cast<size_t>(s.rounds));
            for (size_t r = 0; r < rules.seats[seat].size(); ++r) {
                SCOPED_TRACE(testing::Message() << "seat " << seat << " round " << r);
                expectSameDrop(shown.seats[seat][r], rules.seats[seat][r]);
                EXPECT_EQ(shown.seats[seat][r].identity.tallied, rules.seats[seat][r].identity.tallied);
            }
        }
        // Each seat's total reads as the command writes it, to the cent the rules compare.
        for (size_t seat = 0; seat < rules.seats.size(); ++seat) {
            char cents[32];
            std::snprintf(cents, sizeof cents, "%.2f $",
                          std::round(rules.total(static_cast<int32_t>(seat)) * 100) / 100);
            EXPECT_EQ(panel().resultRows[seat]->find("Total")->getComponent<Text>()->text, cents) << "seat " << seat;
        }
        const int32_t winner = rules.winner();
        EXPECT_EQ(shown.winner(), winner);
        // The winner takes all: the player's win keeps every seat's drops, a loss none.
        const int32_t all = s.rounds * (s.bots + 1);
        EXPECT_EQ(entries(), winner == 0 ? all : 0);
        EXPECT_EQ(store().getInt(BattlePanel::wonKey), winner == 0 ? 1 : 0);
        EXPECT_EQ(store().getInt("key1"), 0);
        // A row for each key the player spent; a win adds one for each bot's drop it took,
        // in the commit that keeps them, naming the entry it went to.
        const Journal rows = JournalTable::of(store()).rows();
        const auto rounds = static_cast<size_t>(s.rounds);
        ASSERT_EQ(rows.size(), winner == 0 ? rounds * static_cast<size_t>(s.bots + 1) : rounds);
        for (size_t r = 0; r < rows.size(); ++r) {
            const bool own = r < rounds;
            const size_t bot = own ? 0 : 1 + (r - rounds) / rounds;
            const Battle::Drop& d = shown.seats[bot][own ? r : (r - rounds) % rounds];
            EXPECT_EQ(rows[r].kind, own ? JournalKind::Opening : JournalKind::Battle) << r;
            EXPECT_EQ(rows[r].item, fillItemId(d.id.caseIndex, d.id.level, d.id.weapon)) << r;
            EXPECT_NEAR(rows[r].price, d.price, 1e-4);
            EXPECT_FLOAT_EQ(rows[r].wear, d.identity.wear);
            EXPECT_EQ(rows[r].fate, winner == 0 ? JournalFate::Kept : JournalFate::Left);
            if (winner == 0) {
                EXPECT_EQ(store().getString(numberedKey("InvId", rows[r].entry)), rows[r].item) << r;
            }
        }
        EXPECT_EQ(JournalTable::of(store()).figures(0).keysSpent, s.rounds) << "taken drops are no openings";
        playerWins += winner == 0;
        panel().Close();
        world.frames(2);
        EXPECT_FALSE(panel().open());
    }
    EXPECT_GT(playerWins, 0) << "the table holds a battle the player wins";
    EXPECT_LT(playerWins, static_cast<int>(setups.size())) << "and one the player loses";
}

TEST_F(BattlePlay, TooFewKeysSpendNothing) {
    struct Case {
        int32_t keys;
        int32_t rounds;
        bool starts;
    };
    for (const Case c : {Case{0, 1, false}, Case{2, 3, false}, Case{4, 5, false}, Case{3, 3, true}}) {
        SCOPED_TRACE(testing::Message() << c.keys << " keys, " << c.rounds << " rounds");
        store().deleteAll();
        store().setInt("key1", c.keys);
        choose({2, c.rounds, Battle::Mode::High, 5});
        panel().Start();
        world.frames(1);
        EXPECT_EQ(store().getInt("key1"), c.starts ? 0 : c.keys);
        EXPECT_EQ(JournalTable::of(store()).rows().size(), c.starts ? static_cast<size_t>(c.rounds) : 0u);
        EXPECT_EQ(store().getInt("achievement0"), c.starts ? c.rounds : 0);
        EXPECT_EQ(panel().setup->activeSelf(), !c.starts);
        EXPECT_EQ(panel().rolling->activeSelf(), c.starts);
        EXPECT_EQ(panel().battle().seats.size(), c.starts ? 3u : 0u);
        if (!c.starts) {
            EXPECT_EQ(world.engine.findByName("Canvas")->find("Notice/Bar")->getComponent<Text>()->text,
                      "Not enough keys: this battle costs " + std::to_string(c.rounds));
            panel().Close();
            world.frames(1);
        } else {
            for (int f = 0; f < 60 * 60 * 3 && !panel().results->activeSelf(); ++f) world.frames(1);
            panel().Close();
            world.frames(2);
        }
        EXPECT_FALSE(panel().open());
    }
}

// The winnings reach the store in one frame, so in the one commit the engine makes of it:
// a frame before, no entry; a frame after, every drop of every seat with its identity.
TEST_F(BattlePlay, WinningsAreStoredInOneCommit) {
    for (uint64_t seed = 1; seed < 60; ++seed) {
        store().deleteAll();
        store().setInt("key1", 2);
        choose({3, 2, Battle::Mode::High, seed});
        panel().Start();
        int32_t before = 0;
        for (int f = 0; f < 60 * 60 * 2 && !panel().results->activeSelf(); ++f) {
            before = entries();
            world.frames(1);
        }
        ASSERT_TRUE(panel().results->activeSelf());
        if (panel().battle().winner() != 0) {
            panel().Close();
            world.frames(1);
            continue;
        }
        EXPECT_EQ(before, 0) << "nothing kept while the battle rolls";
        ASSERT_EQ(entries(), 8);
        int32_t n = 0;
        for (const auto& seat : panel().battle().seats)
            for (const Battle::Drop& d : seat) {
                EXPECT_EQ(store().getString(numberedKey("InvId", n)),
                          fillItemId(d.id.caseIndex, d.id.level, d.id.weapon));
                EXPECT_FLOAT_EQ(storedIdentity(store(), n).wear, d.identity.wear);
                ++n;
            }
        return;
    }
    FAIL() << "no seed below 60 gives the player a win against three bots";
}

// A battle left mid-roll (its keys spent, the game gone before its result) is played out
// when the case screen starts again, with its seed: the drops, totals and winner `caseroll
// battle` gives, every opening of the player's counted once however many rounds were counted
// before, and the winnings kept in the frame that settles it.
TEST_F(BattlePlay, ABattleLeftMidRollIsPlayedOutAtTheNextStart) {
    struct Left {
        Choice choice;
        int32_t roundsCounted; // before the game went
    };
    const Left setups[] = {{{1, 1, Battle::Mode::High, 3}, 0},
                           {{3, 2, Battle::Mode::Low, 8}, 1},
                           {{2, 3, Battle::Mode::High, 21}, 2},
                           {{1, 5, Battle::Mode::Low, 40}, 3},
                           {{3, 1, Battle::Mode::High, 77}, 0}};
    Opener opener(CASEROLL_SOURCE_ASSETS);
    int playerWins = 0;
    for (const Left& left : setups) {
        const Choice& s = left.choice;
        SCOPED_TRACE(testing::Message() << s.rounds << " rounds, seed " << s.gameSeed << ", " << left.roundsCounted
                                        << " counted");
        store().deleteAll();
        store().setInt("key1", s.rounds);
        choose(s);
        panel().Start();
        world.frames(1);
        // Stored with the keys it spends: the setup, the seed and the player's openings' rows.
        std::vector<size_t> paid(static_cast<size_t>(s.rounds));
        std::iota(paid.begin(), paid.end(), size_t{0});
        ASSERT_EQ(store().getString(BattlePanel::underwayKey), (BattleUnderway{panel().battle(), paid}.text()));
        for (int f = 0; f < 60 * 60 * 2 && store().getInt("CasesAll") < left.roundsCounted; ++f) world.frames(1);
        ASSERT_EQ(store().getInt("CasesAll"), left.roundsCounted);
        Battle rules = panel().battle();
        // The game goes and starts again on what it stored.
        SceneManager::of(world.engine).loadSceneNow(0);
        world.frames(1);
        ASSERT_TRUE(panel().open());
        EXPECT_TRUE(panel().rolling->activeSelf());
        EXPECT_EQ(world.engine.findByName("Canvas")->find("Notice/Bar")->getComponent<Text>()->text,
                  "Your unfinished battle plays out now");
        for (int f = 0; f < 60 * 60 * 5 && !panel().results->activeSelf(); ++f) world.frames(1);
        ASSERT_TRUE(panel().results->activeSelf());

        rules.seats.clear();
        playBattle(opener, rules);
        const Battle& shown = panel().battle();
        ASSERT_EQ(shown.seats.size(), rules.seats.size());
        for (size_t seat = 0; seat < rules.seats.size(); ++seat)
            for (size_t r = 0; r < rules.seats[seat].size(); ++r) {
                SCOPED_TRACE(testing::Message() << "seat " << seat << " round " << r);
                expectSameDrop(shown.seats[seat][r], rules.seats[seat][r]);
            }
        const int32_t winner = rules.winner();
        EXPECT_EQ(shown.winner(), winner);
        EXPECT_FALSE(store().hasKey(BattlePanel::underwayKey)) << "settled";
        EXPECT_EQ(store().getInt("key1"), 0) << "no key spent again";
        EXPECT_EQ(store().getInt("achievement0"), s.rounds);
        EXPECT_EQ(store().getInt("CasesAll"), s.rounds) << "each drop counted once";
        EXPECT_EQ(entries(), winner == 0 ? s.rounds * (s.bots + 1) : 0);
        EXPECT_EQ(store().getInt(BattlePanel::wonKey), winner == 0 ? 1 : 0);
        // The player's openings, then, for a win played out, a row for each bot's drop, once.
        const Journal rows = JournalTable::of(store()).rows();
        const auto rounds = static_cast<size_t>(s.rounds);
        ASSERT_EQ(rows.size(), winner == 0 ? rounds * static_cast<size_t>(s.bots + 1) : rounds);
        for (size_t r = 0; r < rows.size(); ++r) {
            const bool own = r < rounds;
            const Battle::Drop& d = rules.seats[own ? 0 : 1 + (r - rounds) / rounds][own ? r : (r - rounds) % rounds];
            EXPECT_EQ(rows[r].kind, own ? JournalKind::Opening : JournalKind::Battle) << r;
            EXPECT_EQ(rows[r].item, fillItemId(d.id.caseIndex, d.id.level, d.id.weapon));
            EXPECT_EQ(rows[r].fate, winner == 0 ? JournalFate::Kept : JournalFate::Left);
        }
        playerWins += winner == 0;
        panel().Close();
        world.frames(2);
        EXPECT_FALSE(panel().open()) << "a settled battle is not played again";
    }
    EXPECT_GT(playerWins, 0) << "the table holds a battle the player wins";
    EXPECT_LT(playerWins, static_cast<int>(std::size(setups))) << "and one the player loses";
}

} // namespace
} // namespace cr
