/*
 * Checks the opening of case 1 five at a time, from the five keys it costs to the inventory
 * entries it leaves behind. The tests put keys and settings into the store, load the shipped
 * scene, call Open and run frames by hand, then compare the store, the journal, the strips and the
 * sounds with what is expected. Where the fate of the drops matters, KeepAll, SellAll or Done ends
 * the opening and one more frame runs before the store is read. Five single openings through
 * CasesSort serve as the reference for the random draws.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/CasesSort.h"
#include "game/Journal.h"
#include "game/OpenFive.h"
#include "game/SavedState.h"
#include "platform/audio/RecordingAudio.h"
#include "platform/core/Random.h"
#include "platform/scene/SceneManager.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

// A stored drop: its entry's item id and identity.
struct Drop {
    std::string id;
    float wear = 0;
    bool tallied = false;
    // Wear is compared exactly, without a tolerance: two drops are equal only if the same draws
    // produced them.
    friend bool operator==(const Drop&, const Drop&) = default;
    // GoogleTest finds this by argument lookup and uses it to print the drops when a comparison
    // fails.
    friend void PrintTo(const Drop& d, std::ostream* os) {
        *os << d.id << " " << d.wear << (d.tallied ? " tallied" : "");
    }
};

struct OpenFivePlay : ::testing::Test {
    test::TestWorld world;
    OpenFivePlay() { world.useShippedScenes(); }
    // Looked up on every call, because a scene load replaces the component. The result is
    // dereferenced unchecked, so a scene must be loaded first.
    CasesSort& cs() { return *world.engine.findComponent<CasesSort>(); }
    OpenFive& five() { return fiveOf(world); }
    // Its panel is hidden until it opens, where a search for live components finds none.
    static OpenFive& fiveOf(test::TestWorld& w) {
        return *w.engine.findByName("Canvas")->find("Panels/OpenFivePanel")->getComponent<OpenFive>();
    }
    SettingsStore& store() { return world.store; }

    void load() {
        SceneManager::of(world.engine).loadSceneNow(0);
        world.frames(1);
    }
    // Opens case 1 five at once and plays until the drops show.
    void openFive() {
        // The store must already hold at least five "key1" keys. With fewer the panel stays shut,
        // and the loop below runs out its limit.
        load();
        five().Open(1);
        // The limit is 3600 frames, a minute of game time at 60 frames a second, so strips that
        // never stop end in a failed check and not in a hang.
        for (int f = 0; f < 60 * 60 && !five().results->activeSelf(); ++f) world.frames(1);
        // A failed ASSERT returns from this helper alone; the test that called it still goes on.
        ASSERT_TRUE(five().results->activeSelf()) << "the five strips stop";
    }
    std::vector<Drop> stored(int32_t entries) {
        std::vector<Drop> out;
        for (int32_t n = 0; n < entries; ++n) {
            const DropIdentity d = storedIdentity(store(), n);
            out.push_back({store().getString(numberedKey("InvId", n)), d.wear, d.tallied});
        }
        return out;
    }
};

TEST_F(OpenFivePlay, FiveKeysAreNeeded) {
    struct Case {
        int32_t keys;
        bool opens;
    };
    // 4 and 5 sit on either side of the limit, and 9 shows that only five are taken: 9 - 5 leaves
    // 4, while a refused opening leaves its 4 keys untouched.
    for (const Case c : {Case{0, false}, Case{4, false}, Case{5, true}, Case{9, true}}) {
        SCOPED_TRACE(c.keys);
        // A world for each case, so that the journal and the counters start empty and the row
        // counts below are exact.
        test::TestWorld fresh;
        fresh.useShippedScenes();
        fresh.store.setInt("key1", c.keys);
        SceneManager::of(fresh.engine).loadSceneNow(0);
        fresh.frames(2);
        Object* entry = fresh.engine.findComponent<CasesSort>()->caseContent->child(1);
        EXPECT_EQ(entry->find("OpenFive/FewKeys")->activeSelf(), !c.opens) << "the veil tells before the press";
        fiveOf(fresh).Open(1);
        fresh.frames(1);
        EXPECT_EQ(fresh.store.getInt("key1"), c.opens ? c.keys - 5 : c.keys);
        EXPECT_EQ(JournalTable::of(fresh.store).rows().size(), c.opens ? 5u : 0u);
        // Counts openings of five, not cases: one press adds 1 although five cases were opened.
        EXPECT_EQ(fresh.store.getInt(OpenFive::openedKey), c.opens ? 1 : 0);
        EXPECT_EQ(fiveOf(fresh).panel->activeSelf(), c.opens);
        EXPECT_EQ(fresh.engine.findComponent<CasesSort>()->caseViewPanel->activeSelf(), !c.opens);
    }
}

TEST_F(OpenFivePlay, EachOpeningIsCountedWithItsOwnJournalRow) {
    // One key more than needed, so that spending exactly five (6 - 5 = 1) differs from emptying
    // the count.
    store().setInt("key1", 6);
    store().setFloat("Balance", 2);
    openFive();
    EXPECT_EQ(store().getInt("key1"), 1);
    EXPECT_EQ(store().getInt("achievement0"), 5);
    EXPECT_EQ(store().getInt("achievement4"), 5);
    EXPECT_EQ(store().getInt("CasesAll"), 5);
    const Journal rows = JournalTable::of(store()).rows();
    ASSERT_EQ(rows.size(), 5u);
    std::set<std::string> strips;
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].caseIndex, 1);
        EXPECT_TRUE(parseItemId(rows[i].item)) << rows[i].item;
        EXPECT_GT(rows[i].price, 0);
        EXPECT_FLOAT_EQ(rows[i].balance, 2);
        EXPECT_EQ(rows[i].fate, JournalFate::Left) << "nothing chosen yet";
        std::string strip;
        // Every name is followed by a space, and the search below includes it, so "1-0-1" is not
        // found at the start of "1-0-12".
        for (size_t t = 0; t < five().strips[i]->childCount(); ++t) strip += five().strips[i]->child(t)->name + " ";
        strips.insert(strip);
        EXPECT_NE(strip.find(rows[i].item + " "), std::string::npos) << "the drop is a tile of its own strip";
        EXPECT_EQ(five().strips[i]->childCount(), 50u);
    }
    // Equal strips would collapse into one element of the set, so a size of 5 means that no two
    // have the same tiles in the same order.
    EXPECT_EQ(strips.size(), 5u) << "each strip is drawn on its own";
}

// The five drops, their strips and identities, are those of five single openings one after
// the other from the same seed, at either roll pace.
TEST_F(OpenFivePlay, TheDropsAreFiveSingleOpeningsInTurn) {
    for (int fast : {0, 1})
        for (uint64_t seed : {1u, 7u, 12u}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " fast " << fast);
            std::vector<Drop> singles, fives;
            {
                test::TestWorld w;
                w.useShippedScenes();
                w.store.setInt(CasesSort::fastRollKey, fast);
                w.store.setInt("key1", 5);
                // Seeded once, ahead of the loop, so the five openings draw on from one stream.
                // Seeding inside the loop would start each of them from the same draws.
                w.engine.random().seed(seed);
                for (int i = 0; i < 5; ++i) {
                    SceneManager::of(w.engine).loadSceneNow(0);
                    w.frames(1);
                    CasesSort& single = *w.engine.findComponent<CasesSort>();
                    single.caseOpenButton(1);
                    for (int f = 0; f < 60 * 30 && !single.dropedWeaponPanel->activeSelf(); ++f) w.frames(1);
                    // Keeps the drop and asks for a scene load, which the next frame carries out
                    // before the loop goes round.
                    single.ApplyButton();
                    w.frames(1);
                }
                for (int32_t n = 0; n < 5; ++n) {
                    const DropIdentity d = storedIdentity(w.store, n);
                    singles.push_back({w.store.getString(numberedKey("InvId", n)), d.wear, d.tallied});
                }
            }
            test::TestWorld& w = world;
            // The fixture's world serves all six runs, so the keys, entries and journal of the run
            // before must go. The settings come after this, as it would wipe them too.
            w.store.deleteAll();
            w.store.setInt(CasesSort::fastRollKey, fast);
            w.store.setInt("key1", 5);
            w.engine.random().seed(seed);
            openFive();
            five().KeepAll();
            w.frames(1);
            fives = stored(5);
            // Compares order as well as content: strip 0 must give what the first single opening
            // gave, and so on.
            EXPECT_EQ(fives, singles);
            EXPECT_EQ(store().getInt("inv_count"), 5);
        }
}

TEST_F(OpenFivePlay, KeptAndSoldAsChosen) {
    struct Case {
        const char* name;
        std::vector<int32_t> toggled; // rows pressed, in order
        void (OpenFive::*finish)();
        std::vector<bool> sold;
    };
    // Choose is a toggle: in the last case row 1 is pressed twice and ends up kept, so only row 3
    // is sold. KeepAll and SellAll override whatever was toggled before them.
    const std::vector<Case> cases = {
        {"keep all", {}, &OpenFive::KeepAll, {false, false, false, false, false}},
        {"keep all after choices", {0, 2}, &OpenFive::KeepAll, {false, false, false, false, false}},
        {"sell all", {}, &OpenFive::SellAll, {true, true, true, true, true}},
        {"sell all after a choice", {3}, &OpenFive::SellAll, {true, true, true, true, true}},
        {"two sold", {1, 3}, &OpenFive::Done, {false, true, false, true, false}},
        {"a choice taken back", {1, 3, 1}, &OpenFive::Done, {false, false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().deleteAll();
        store().setInt("key1", 5);
        store().setFloat("Balance", 1);
        // An entry before: the five go after it.
        store().setString("InvId0", "0-0-0");
        store().setInt("inv_count", 1);
        openFive();
        for (int32_t row : c.toggled) five().Choose(row);
        // A copy taken before the finish, because a sale overwrites the entry's item id in the
        // store, and the checks below still need the dropped ids and prices.
        const Journal dropped = JournalTable::of(store()).rows();
        ASSERT_EQ(dropped.size(), 5u);
        (five().*c.finish)();
        world.frames(1);
        // Sold drops take up entries too, so the count is 1 + 5 whatever was chosen.
        EXPECT_EQ(store().getInt("inv_count"), 6);
        EXPECT_EQ(store().getString("InvId0"), "0-0-0");
        double gained = 0;
        const Journal rows = JournalTable::of(store()).rows();
        for (size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            // Entry 0 was there before, so drop 0 is stored as entry 1 and drop 4 as entry 5.
            const int32_t entry = static_cast<int32_t>(i) + 1;
            EXPECT_EQ(rows[i].entry, entry);
            if (c.sold[i]) {
                // A sold entry keeps its number but holds "e-e-e", and its wear is removed, so the
                // entries after it do not move.
                EXPECT_EQ(store().getString(numberedKey("InvId", entry)), "e-e-e");
                EXPECT_FALSE(store().hasKey(numberedKey("InvWear", entry)));
                EXPECT_EQ(rows[i].fate, JournalFate::Sold);
                gained += dropped[i].price;
            } else {
                EXPECT_EQ(store().getString(numberedKey("InvId", entry)), dropped[i].item);
                EXPECT_TRUE(store().hasKey(numberedKey("InvWear", entry)));
                EXPECT_EQ(rows[i].fate, JournalFate::Kept);
            }
        }
        EXPECT_NEAR(storedBalance(store()), 1 + gained, 1e-4);
        EXPECT_FALSE(five().open());
    }
}

// The five drops play "OpenCase" once, and the best of them its own sound when it is red or
// gold, as its card would.
TEST_F(OpenFivePlay, TheBestDropSoundsWhenRedOrGold) {
    struct Case {
        std::vector<int32_t> draws; // each strip's rarity draws (0..999), all tiles alike
        int red, gold;
    };
    // In the last case strip 1 drops a red (960) and strip 4 a gold (995). Only the gold sounds,
    // hence 0 red and 1 gold.
    for (const Case& c : {Case{{250, 800, 900, 250, 250}, 0, 0}, Case{{250, 250, 960, 250, 250}, 1, 0},
                          Case{{250, 960, 250, 250, 995}, 0, 1}}) {
        SCOPED_TRACE(c.red + 2 * c.gold);
        test::TestWorld w;
        RecordingAudio sound;
        // Locals are destroyed in reverse order, so this goes while both the sound player and the
        // engine still exist.
        Engine::Installed soundIn = w.engine.install(sound);
        w.useShippedScenes();
        int rarityDraws = 0;
        // Draws below 1000 are the rarity draws, 50 to a strip: draws 0 to 49 read c.draws[0], 50
        // to 99 read c.draws[1], up to 249 for c.draws[4]. A draw past that would index beyond the
        // vector. Other draws return their lowest value.
        w.engine.random().script(
            [&](int32_t lo, int32_t hi) { return hi == 1000 ? c.draws[static_cast<size_t>(rarityDraws++ / 50)] : lo; });
        w.store.setInt("key1", 5);
        SceneManager::of(w.engine).loadSceneNow(0);
        w.add(R"({"objects": [{"name": "Audio", "components": [{"type": "AudiosManager", "musicClips": [
            {"soundName": "OpenCase", "audioClip": "sounds/OpenCase.wav"},
            {"soundName": "DropRed", "audioClip": "sounds/DropRed.wav"},
            {"soundName": "DropGold", "audioClip": "sounds/DropGold.wav"}]}]}]})");
        w.frames(1);
        OpenFive& open = fiveOf(w);
        open.Open(1);
        for (int f = 0; f < 60 * 60 && !open.results->activeSelf(); ++f) w.frames(1);
        ASSERT_TRUE(open.results->activeSelf());
        int opens = 0, red = 0, gold = 0;
        for (const auto& p : sound.plays) {
            opens += p.clip == "sounds/OpenCase.wav";
            red += p.clip == "sounds/DropRed.wav";
            gold += p.clip == "sounds/DropGold.wav";
        }
        // One "OpenCase" for the whole set, where five single openings would play it five times.
        EXPECT_EQ(opens, 1);
        EXPECT_EQ(red, c.red);
        EXPECT_EQ(gold, c.gold);
    }
}

} // namespace
} // namespace cr
