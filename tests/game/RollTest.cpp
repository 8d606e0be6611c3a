#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <random>
#include <set>
#include <tuple>

#include "game/CasesSort.h"
#include "game/Rarity.h"
#include "game/Reveal.h"
#include "game/SavedState.h"
#include "platform/audio/RecordingAudio.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Layout.h"
#include "services/AudiosManager.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

// The shipped case screen with a recording sound player and scripted draws: rarity draws
// (0..999), weapon draws and the deceleration come from their own queues.
struct RollTest : ::testing::Test {
    test::TestWorld world;
    RecordingAudio sound;
    Engine::Installed soundIn = world.engine.install(sound);
    std::deque<int32_t> rarity, weapon;
    // The deceleration in strip units per second squared, handed out for the 60 to 149 draw. It is
    // read when a case is opened, so a test sets it before that.
    int32_t power = 60;

    RollTest() {
        world.useShippedScenes();
        world.engine.random().script([this](int32_t lo, int32_t hi) {
            std::deque<int32_t>& q = hi == 1000 ? rarity : weapon;
            if (lo == 60 && hi == 150) return power;
            if (q.empty()) return lo;
            int32_t v = q.front();
            q.pop_front();
            return v;
        });
        freshScreen();
    }
    // A newly loaded case screen with a sound player of its own.
    void freshScreen() {
        SceneManager::of(world.engine).loadSceneNow(0);
        world.add(R"({"objects": [{"name": "Audio", "components": [{"type": "AudiosManager", "musicClips": [
            {"soundName": "Roll", "audioClip": "sounds/Roll.wav"},
            {"soundName": "OpenCase", "audioClip": "sounds/OpenCase.wav"},
            {"soundName": "Info", "audioClip": "sounds/Info.wav"},
            {"soundName": "DropRed", "audioClip": "sounds/DropRed.wav"},
            {"soundName": "DropGold", "audioClip": "sounds/DropGold.wav"}]}]}]})");
        world.frames(1);
    }

    // Looked up on each call, since a reference kept across a scene load would point at a
    // destroyed screen.
    CasesSort& cs() { return *world.engine.findComponent<CasesSort>(); }
    Object& strip() { return *cs().rollPanel; }
    // The roll moves the strip in its parent's units; this many screen units make one.
    float reelScale() { return strip().parent()->worldScale().x; }
    int plays(const std::string& clip) {
        int n = 0;
        for (auto& p : sound.plays) n += p.clip == "sounds/" + clip + ".wav";
        return n;
    }
    // Runs until the drop panel shows; returns the game seconds it took.
    double rollToDrop(int maxFrames = 60 * 30) {
        // Gives up after 1,800 frames, 30 seconds of game time, and returns -1; callers therefore
        // assert a result above zero before they touch the drop.
        for (int i = 1; i <= maxFrames; ++i) {
            world.frames(1);
            if (cs().dropedWeaponPanel->activeSelf()) return i / 60.0;
        }
        return -1;
    }
};

TEST_F(RollTest, EveryDrawBlueGivesFiftyBlueTiles) {
    // A draw of 250 is a fresh blue choice, and the empty weapon queue makes each of them weapon
    // 0.
    rarity.assign(50, 250);
    cs().caseOpenButton(0);
    ASSERT_EQ(strip().childCount(), 50u);
    const auto& blue = cs().casesList[0].caseWeaponBlue;
    for (size_t i = 0; i < 50; ++i) {
        EXPECT_EQ(strip().child(i)->name, "0-0-0");
        EXPECT_EQ(strip().child(i)->getComponent<Image>()->sprite, blue[0].itemSprite);
    }
}

TEST_F(RollTest, AlternatingDrawsRepeatTheFreshYellowChoice) {
    // A draw of 995 chooses a yellow weapon and 600 repeats the tile before it. A repeat takes no
    // weapon draw, so 25 weapon values serve 50 tiles: tiles 0 and 1 get weapon 0, tiles 2 and 3
    // weapon 1, and so on in turn.
    for (int i = 0; i < 25; ++i) {
        rarity.push_back(995);
        rarity.push_back(600);
        weapon.push_back(i % 2);
    }
    cs().caseOpenButton(2);
    ASSERT_EQ(strip().childCount(), 50u);
    for (size_t i = 0; i < 50; i += 2) {
        Object* fresh = strip().child(i);
        Object* repeat = strip().child(i + 1);
        EXPECT_EQ(fresh->name, "2-4-" + std::to_string((i / 2) % 2));
        EXPECT_EQ(repeat->name, fresh->name);
        EXPECT_EQ(repeat->getComponent<Image>()->sprite, fresh->getComponent<Image>()->sprite);
    }
}

TEST_F(RollTest, AFirstDrawWithNoChoiceRepeatsTheFreshScreensLevelZeroWeaponZero) {
    // The first tile has nothing before it to repeat, so 600 falls back on level 0, weapon 0 and
    // the picture start-up left there. The second draw is a fresh blue, which takes the 3.
    rarity = {600, 100};
    weapon = {3};
    // Tile template 0's own picture, which start-up copied into level picture 0.
    Sprite own = cs().WeaponLevelTemplates[0]->getComponent<Image>()->sprite;
    cs().caseOpenButton(3);
    Object* first = strip().child(0);
    EXPECT_EQ(first->name, "3-0-0");
    EXPECT_EQ(first->getComponent<Image>()->sprite, own);
    EXPECT_EQ(strip().child(1)->name, "3-0-3");
}

TEST_F(RollTest, OpeningSpendsAKeyAndRaisesTheOpeningCounters) {
    world.store.setInt("key1", 1);
    cs().caseOpenButton(1);
    EXPECT_EQ(world.store.getInt("key1"), 0);
    EXPECT_EQ(world.store.getInt("achievement0"), 1);
    EXPECT_EQ(world.store.getInt("achievement4"), 1);
    EXPECT_TRUE(cs().caseOpen);
    EXPECT_TRUE(cs().caseRandomPanel->activeSelf());
    EXPECT_FALSE(cs().caseViewPanel->activeSelf());
}

TEST_F(RollTest, OpeningWithoutAKeyOnlyShowsTheKeyMessage) {
    world.store.setInt("key1", 0);
    cs().caseOpenButton(1);
    // Without a key the call must stop before it changes anything: no count below zero, no
    // achievement, no tiles and no switch of panels.
    EXPECT_EQ(world.store.getInt("key1"), 0);
    EXPECT_EQ(world.store.getInt("achievement0"), 0);
    EXPECT_FALSE(cs().caseOpen);
    EXPECT_EQ(strip().childCount(), 0u);
    EXPECT_TRUE(cs().KeyMessagePanel->activeSelf());
    EXPECT_FALSE(cs().caseRandomPanel->activeSelf());
    EXPECT_EQ(plays("Info"), 1);
}

// A stall (a dragged window, a breakpoint) reaches the engine as one long frame: the roll
// moves and slows as over a tenth of a second, then goes on as if nothing happened.
TEST_F(RollTest, AStallStepsTheRollByATenthOfASecondAtMost) {
    cs().caseOpenButton(0);
    world.frames(30);
    // The speed is negative because the strip moves left. Half a second at 60 takes it from -590
    // to about -560; the 20 second frame may then slow it by only 6 more and move the strip by
    // about 55 units.
    float speed = CasesSort::shared(world.engine).rollSpeed;
    float x = strip().rect.position.x;
    ASSERT_NE(speed, 0);
    world.engine.frame(20);
    world.engine.input().beginFrame();
    float after = CasesSort::shared(world.engine).rollSpeed;
    // copysign gives the deceleration the sign of the speed, so subtracting it brings the speed
    // nearer to zero whichever way the strip moves.
    EXPECT_NEAR(after, speed - std::copysign(power * Time::maxStep, speed), 0.01f);
    EXPECT_NEAR(strip().rect.position.x, x + after * Time::maxStep, 0.5f);
    EXPECT_FALSE(cs().dropedWeaponPanel->activeSelf());
    EXPECT_GT(rollToDrop(), 0);
}

TEST_F(RollTest, StopTimesFollowTheDeceleration) {
    // The roll starts at 590 units a second, so it lasts 590 / 60, about 9.8 seconds, at the
    // weakest deceleration and 590 / 149, about 4 seconds, at the strongest.
    for (auto [p, seconds] : {std::pair{60, 590.0 / 60}, std::pair{149, 590.0 / 149}}) {
        SCOPED_TRACE(p);
        power = p;
        freshScreen();
        cs().caseOpenButton(0);
        double t = rollToDrop();
        // The gap nudge may add a short creep at the end.
        EXPECT_NEAR(t, seconds, 0.6);
        EXPECT_GE(t, seconds - 0.05);
        EXPECT_EQ(CasesSort::shared(world.engine).rollSpeed, 0);
    }
}

TEST_F(RollTest, TheDropIsTheTileUnderTheMarkerLineAndShowsOnce) {
    rarity.assign(50, 960); // red all the way
    weapon.assign(50, 1);
    cs().caseOpenButton(4);
    ASSERT_GT(rollToDrop(), 0);
    HitBox* box = cs().checkSprite.get();
    ASSERT_NE(box, nullptr);
    Object& tile = box->object();
    float line = cs().lineChecker->find("Line")->worldRect().center().x;
    EXPECT_GE(line, tile.worldRect().x);
    EXPECT_LE(line, tile.worldRect().xMax());
    EXPECT_EQ(cs().dropedWeaponImage->sprite, tile.getComponent<Image>()->sprite);
    EXPECT_EQ(cs().droppedWeaponPrice->text, moneyText(cs().casesList[4].caseWeaponRed[1].itemPrice));
    world.frames(120);
    EXPECT_EQ(plays("OpenCase"), 1);
    EXPECT_EQ(world.store.getInt("CasesAll"), 1);
    EXPECT_EQ(world.store.getInt("achievement3"), 1);
    EXPECT_TRUE(world.log().contains("===========延时: 0.8 秒===========") ||
                world.log().contains("====这里会有插屏===="));

    cs().ApplyButton();
    EXPECT_EQ(world.store.getString("InvId0"), tile.name);
    EXPECT_EQ(world.store.getInt("inv_count"), 1);
}

TEST_F(RollTest, DropCountersByLevel) {
    struct Row {
        int32_t draw;
        const char* counter;
    };
    const Row rows[] = {
        {100, "achievement2"}, {800, nullptr}, {900, nullptr}, {980, "achievement3"}, {995, "achievement1"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.draw);
        world.store.deleteAll();
        freshScreen();
        rarity.assign(50, r.draw);
        cs().caseOpenButton(0);
        ASSERT_GT(rollToDrop(), 0);
        EXPECT_EQ(world.store.getInt("CasesAll"), 1);
        for (const char* c : {"achievement1", "achievement2", "achievement3"})
            EXPECT_EQ(world.store.getInt(c), r.counter && std::string(c) == r.counter ? 1 : 0) << c;
    }
}

TEST_F(RollTest, StoppingInAGapCreepsOnToATile) {
    power = 60;
    cs().caseOpenButton(0);
    world.engine.ensureLayout();
    // Put the marker in the middle of the gap after tile 5, at rest.
    Object* t5 = strip().child(5);
    float gapMiddle = t5->worldRect().xMax() + 6;
    float marker = cs().lineChecker->worldPosition().x;
    // The gap is measured in screen units but the strip is placed in its parent's, so the shift is
    // divided by the scale between them.
    strip().rect.position.x += (marker - gapMiddle) / reelScale();
    CasesSort::shared(world.engine).rollSpeed = 0;
    world.frames(1);
    // The nudge gives -10, and one frame of deceleration takes 60 / 60 = 1 off it, so the strip is
    // creeping at -9 when the frame ends.
    EXPECT_NEAR(CasesSort::shared(world.engine).rollSpeed, -10 + 60.f / 60, 1e-4) << "the nudge sets the creep speed";
    ASSERT_GT(rollToDrop(), 0);
    // The strip creeps left, so the next tile to the right, number 6, comes under the marker.
    EXPECT_EQ(&cs().checkSprite->object(), strip().child(6));
    EXPECT_TRUE(cs().dropedWeaponImage->sprite);
}

TEST_F(RollTest, OneTickPerTileAndOneForTouchingTilesOfOneName) {
    const float shipped = strip().getComponent<Layout>()->spacing.x;
    for (auto [spacing, fast] : {std::pair{shipped, 0}, std::pair{0.f, 0}, std::pair{shipped, 1}, std::pair{0.f, 1}}) {
        SCOPED_TRACE(spacing);
        SCOPED_TRACE(fast ? "fast roll" : "normal roll");
        world.store.setInt(CasesSort::fastRollKey, fast);
        // Each of the four passes spends a key, and the store is not wiped between them.
        world.store.setInt("key0", 1);
        sound.plays.clear();
        freshScreen();
        strip().getComponent<Layout>()->spacing = {spacing, 0};
        // Pairs of one weapon: every second tile repeats the one before it.
        rarity.clear();
        weapon.clear();
        for (int i = 0; i < 25; ++i) {
            rarity.push_back(100);
            rarity.push_back(600);
            // Cycling through three weapons keeps neighbouring pairs different. Two touching pairs
            // of one name would read as a single run and make fewer ticks than are counted here.
            weapon.push_back(i % 3);
        }
        cs().caseOpenButton(0);
        std::set<Object*> passed;
        for (int i = 0; i < 60 * 20 && !cs().dropedWeaponPanel->activeSelf(); ++i) {
            world.frames(1);
            if (HitBox* b = cs().checkSprite.get()) passed.insert(&b->object());
        }
        // Tiles are in pairs of one name; with no gap a pair reads as one tile.
        std::set<std::string> runs;
        // Halving the index gives both tiles of a pair one number, so tiles 4 and 5 both end in
        // "#2". Without it, later pairs of the same weapon would fall together in the set.
        for (Object* t : passed) runs.insert(t->name + "#" + std::to_string(t->siblingIndex() / 2));
        size_t expected = spacing > 0 ? passed.size() : runs.size();
        EXPECT_EQ(static_cast<size_t>(plays("Roll")), expected);
        // Keeps the comparison from passing on a roll in which nothing went by and nothing
        // sounded.
        EXPECT_GT(expected, 5u);
    }
}

// One opening from a seed: every draw, the frames to the drop, where the strip stopped, the
// drop and every sound played on the way.
struct Opening {
    std::vector<std::array<int32_t, 3>> draws;
    int frames = 0;
    float stopX = 0;
    std::string drop;
    std::vector<std::string> sounds;
};

TEST_F(RollTest, TheFastRollDrawsStopsAndDropsAsTheNormalRollForEverySeed) {
    auto open = [this](uint64_t seed, bool fast) {
        // Both rolls of a seed must start from the same stored state, or a count left by the first
        // could change the second. The speed setting is written after the wipe and before the
        // screen loads.
        world.store.deleteAll();
        world.store.setInt(CasesSort::fastRollKey, fast);
        freshScreen();
        sound.plays.clear();
        Opening o;
        std::mt19937_64 gen(seed);
        world.engine.random().script([&](int32_t lo, int32_t hi) {
            // The upper bound of a draw is exclusive while the distribution's is inclusive, hence
            // hi - 1.
            int32_t v = std::uniform_int_distribution<int32_t>(lo, hi - 1)(gen);
            o.draws.push_back({lo, hi, v});
            return v;
        });
        cs().caseOpenButton(static_cast<int32_t>(seed % cs().casesList.size()));
        while (!cs().dropedWeaponPanel->activeSelf() && o.frames < 60 * 30) {
            world.frames(1);
            ++o.frames;
        }
        // The script holds references to this call's generator and record, so it has to be removed
        // before they go out of scope.
        world.engine.random().script({});
        o.stopX = strip().rect.position.x;
        if (HitBox* b = cs().checkSprite.get()) o.drop = b->object().name;
        for (auto& p : sound.plays) o.sounds.push_back(p.clip);
        return o;
    };
    std::set<std::string> drops;
    for (uint64_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        Opening normal = open(seed, false), fast = open(seed, true);
        ASSERT_TRUE(cs().dropedWeaponPanel->activeSelf());
        // Stop position and draws are compared exactly, without a tolerance: the fast roll has to
        // take the same steps as the normal one, only more of them in a frame.
        EXPECT_EQ(fast.draws, normal.draws);
        EXPECT_EQ(fast.stopX, normal.stopX);
        EXPECT_EQ(fast.drop, normal.drop);
        EXPECT_EQ(fast.sounds, normal.sounds);
        // Rounds up, because the drop can come partway through the last fast frame. With 4 steps a
        // frame, for example, 591 normal frames would need (591 + 3) / 4 = 148.
        EXPECT_EQ(fast.frames, (normal.frames + CasesSort::fastRollSteps - 1) / CasesSort::fastRollSteps);
        EXPECT_GT(std::count(normal.sounds.begin(), normal.sounds.end(), "sounds/Roll.wav"), 10);
        drops.insert(normal.drop);
    }
    EXPECT_GT(drops.size(), 50u) << "the seeds give different rolls";
}

TEST_F(RollTest, FiftyTilesReachPastTheMarkerFurtherThanTheLongestRoll) {
    cs().caseOpenButton(0);
    world.engine.ensureLayout();
    float marker = cs().lineChecker->worldPosition().x;
    float end = strip().child(strip().childCount() - 1)->worldRect().xMax();
    // Speed squared over twice the deceleration gives the distance to rest; it is in strip units,
    // so the scale turns it into screen units. The strip must reach two tiles further, or a long
    // roll could stop with nothing under the marker.
    float longest = 590.f * 590.f / (2 * 60) * reelScale(); // about 2,901 units at the lowest deceleration
    float tile = strip().child(0)->worldRect().w;
    EXPECT_GT(end - marker, longest + 2 * tile);
    // The ray goes up from the marker through the strip.
    EXPECT_LT(cs().lineChecker->worldPosition().y, strip().child(0)->worldRect().y);
}

// The strip's scale sets how many tiles one roll carries past the line, at the same speeds
// and distances: from about 18 at the strongest deceleration to 44 at the weakest, each tile
// still shown at its full size.
TEST_F(RollTest, ARollCarriesEighteenToFortyFourTilesPastTheLine) {
    for (auto [p, least, most] : {std::tuple{149, 17, 19}, std::tuple{100, 25, 28}, std::tuple{60, 43, 45}}) {
        SCOPED_TRACE(p);
        power = p;
        freshScreen();
        cs().caseOpenButton(0);
        world.engine.ensureLayout();
        // Pins the tile's size on screen, so that a different tile count cannot be had by drawing
        // the tiles larger or smaller.
        EXPECT_NEAR(strip().child(0)->worldRect().w, 220, 0.01f);
        float startX = strip().rect.position.x;
        std::set<Object*> passed;
        while (!cs().dropedWeaponPanel->activeSelf()) {
            world.frames(1);
            if (HitBox* b = cs().checkSprite.get()) passed.insert(&b->object());
        }
        float travelled = startX - strip().rect.position.x;
        // The distances are about 1,168, 1,740 and 2,901 units, or roughly 65 units a tile. The
        // tolerance is one frame's travel at the starting speed, as the roll moves in steps and
        // not in a smooth curve.
        EXPECT_NEAR(travelled, 590.f * 590.f / (2 * p), 590.f / 60) << "the distance in the strip's own units";
        EXPECT_GE(static_cast<int>(passed.size()), least);
        EXPECT_LE(static_cast<int>(passed.size()), most);
    }
}

// The card shows on the stop frame with the final price in the roll's label; the reveal then
// rings the tile under the line, names the rarity in its colour and counts a second label up
// to the same price, and only red and gold get the flash and the aura.
TEST_F(RollTest, TheRevealRingsTheDropNamesItsRarityAndCountsThePriceUp) {
    struct Case {
        int32_t draw;
        int32_t level;
        bool strong;
    } cases[] = {{250, 0, false}, {800, 1, false}, {900, 2, false}, {960, 3, true}, {995, 4, true}};
    for (auto c : cases) {
        SCOPED_TRACE(c.level);
        // The store is kept from one case to the next, so the key the last opening spent is put
        // back.
        world.store.setInt("key1", 1);
        freshScreen();
        rarity.assign(50, c.draw);
        cs().caseOpenButton(1);
        Object& opening = *cs().caseRandomPanel;
        EXPECT_TRUE(opening.find("Title")->activeSelf()) << "\"Opening...\" while it rolls";
        ASSERT_GT(rollToDrop(), 0);
        Reveal& reveal = *cs().dropedWeaponPanel->getComponent<Reveal>();
        // With no weapon draws scripted the drop is the first weapon of its level.
        float price = cs().casesList[1].level(c.level)->front().itemPrice;
        EXPECT_EQ(cs().droppedWeaponPrice->text, moneyText(price));
        EXPECT_FALSE(opening.find("Title")->activeSelf());
        EXPECT_EQ(reveal.rarityLabel->text, rarityNames[c.level]);
        EXPECT_EQ(reveal.rarityLabel->color, rarityColors[c.level]);
        RectF ring = reveal.highlight->worldRect(), tile = cs().checkSprite->object().worldRect();
        EXPECT_TRUE(reveal.highlight->activeSelf());
        EXPECT_TRUE(ring.contains(tile.center()));
        EXPECT_GT(ring.w, tile.w);
        EXPECT_LT(ring.w, tile.w + 60);
        EXPECT_EQ(reveal.aura->object().activeSelf(), c.strong);
        EXPECT_EQ(reveal.flash->object().activeSelf(), c.strong);
        EXPECT_LT(reveal.card->rect.scale.x, 1);

        // Two labels share the price: the final one is hidden while the counter runs, then they
        // swap. After a third of a second the counter must be strictly between zero and the price;
        // stof reads the number and stops at the text after it.
        EXPECT_FALSE(reveal.price->activeSelf());
        world.frames(20);
        float shown = std::stof(reveal.counter->text);
        EXPECT_GT(shown, 0);
        EXPECT_LT(shown, price);
        // The length of the count depends on whether the drop is a strong one, so it is asked for
        // and turned into frames, with two to spare.
        world.frames(static_cast<int>(Reveal::countSeconds(c.strong) * 60) + 2);
        EXPECT_FALSE(reveal.counter->object().activeSelf());
        EXPECT_TRUE(reveal.price->activeSelf());
        EXPECT_EQ(reveal.counter->text, moneyText(price));
        EXPECT_NEAR(reveal.card->rect.scale.x, 1, 1e-4);
        EXPECT_FALSE(reveal.flash->object().activeSelf());
        // Then it comes to rest: the frames stop changing.
        world.frames(static_cast<int>(Reveal::breathSeconds * 60) + 2);
        Color rest = reveal.highlight->child(0)->getComponent<Image>()->color;
        world.frames(5);
        EXPECT_EQ(reveal.highlight->child(0)->getComponent<Image>()->color, rest);
        EXPECT_FLOAT_EQ(rest.a, 1);
    }
}

// A keep into a grid whose slots all hold other weapons stores the entry and says that no
// view can show it; a weapon that joins a shown stack went to the inventory as ever.
TEST_F(RollTest, AKeepIntoAFullGridSaysTheInventoryIsFull) {
    // 100 different weapons fill the 100 slots of 101 to 149 entries; none is case 7's 7-0-0.
    std::vector<std::string> ids;
    for (int c = 0; c < 7 && ids.size() < 100; ++c)
        for (int l = 0; l < 5 && ids.size() < 100; ++l)
            for (int w = 0; w < 8 && ids.size() < 100; ++w)
                if (cs().weapon(c, l, w)) ids.push_back(fillItemId(c, l, w));
    ASSERT_EQ(ids.size(), 100u);
    ids.push_back(ids[0]);
    for (size_t n = 0; n < ids.size(); ++n)
        world.store.setString(numberedKey("InvId", static_cast<int32_t>(n)), ids[n]);
    world.store.setInt("inv_count", static_cast<int32_t>(ids.size()));
    // Case 0's drop joins the stack of entry 0 only in the same condition and variant: the
    // entry gets the ones the seeded side stream will give the drop.
    const uint64_t seed = 11;
    Random same;
    same.seed(seed);
    const CasesSort::Item& first = *cs().weapon(0, 0, 0);
    storeIdentity(world.store, 0, drawIdentity(same, cs().grading, first.wearLow, first.wearHigh));
    const auto& said = [this] {
        return world.engine.findByName("Canvas")->find("Notice/Bar")->getComponent<Text>()->text;
    };
    const std::string name = cs().casesList[7].caseWeaponBlue[0].itemName;
    struct Row {
        int32_t caseIndex;
        std::string notice;
    } rows[] = {{7, name + " is kept, but the inventory is full: sell a weapon to see it"},
                {0, cs().casesList[0].caseWeaponBlue[0].itemName + " went to your inventory"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caseIndex);
        world.store.setInt(numberedKey("key", r.caseIndex), 1);
        freshScreen();
        rarity.assign(50, 250);
        world.engine.random().seed(seed);
        cs().caseOpenButton(r.caseIndex);
        ASSERT_GT(rollToDrop(), 0);
        cs().ApplyButton();
        world.frames(2);
        EXPECT_EQ(said(), r.notice);
    }
    EXPECT_EQ(world.store.getString("InvId101"), "7-0-0") << "kept all the same";
}

// Every drop plays "OpenCase"; a red and a gold one also play a sound of their own.
TEST_F(RollTest, RedAndGoldDropsSoundOfTheirOwn) {
    struct Row {
        int32_t draw, red, gold;
    } rows[] = {{250, 0, 0}, {800, 0, 0}, {900, 0, 0}, {960, 1, 0}, {995, 0, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.draw);
        world.store.setInt("key1", 1);
        freshScreen();
        sound.plays.clear();
        rarity.assign(50, r.draw);
        cs().caseOpenButton(1);
        ASSERT_GT(rollToDrop(), 0);
        world.frames(30);
        EXPECT_EQ(plays("OpenCase"), 1);
        EXPECT_EQ(plays("DropRed"), r.red);
        EXPECT_EQ(plays("DropGold"), r.gold);
    }
}

// One tap on the card's LEAVE throws a blue, purple or pink drop away; a red or gold one asks
// first, and the question lapses unless the second tap comes in time.
TEST_F(RollTest, LeavingARedOrGoldDropTakesASecondTap) {
    const int32_t draws[] = {250, 800, 900, 960, 995};
    for (int32_t level = 0; level < 5; ++level) {
        SCOPED_TRACE(level);
        world.store.setInt("key1", 2);
        freshScreen();
        rarity.assign(50, draws[level]);
        cs().caseOpenButton(1);
        ASSERT_GT(rollToDrop(), 0);
        Reveal& reveal = *cs().dropedWeaponPanel->getComponent<Reveal>();
        const bool asks = level >= 3;
        const std::string own = reveal.leaveLabel->text;
        reveal.Leave();
        world.frames(1);
        if (!asks) {
            EXPECT_FALSE(cs().caseRandomPanel->activeSelf()) << "left at once";
            continue;
        }
        EXPECT_TRUE(cs().dropedWeaponPanel->activeSelf());
        EXPECT_EQ(reveal.leaveLabel->text, Reveal::leaveAgainText);
        world.frames(static_cast<int>(Reveal::leaveSeconds * 60) + 2);
        EXPECT_EQ(reveal.leaveLabel->text, own);
        reveal.Leave();
        world.frames(1);
        EXPECT_TRUE(cs().dropedWeaponPanel->activeSelf()) << "a lapsed question asks again";
        reveal.Leave();
        world.frames(1);
        EXPECT_FALSE(cs().caseRandomPanel->activeSelf());
        EXPECT_FALSE(world.store.hasKey("InvId0"));
    }
}

// The card's buttons take presses at their final places while the card still springs in.
TEST_F(RollTest, TheCardsButtonsAreHitAtTheirFinalPlacesDuringTheSpring) {
    rarity.assign(50, 995);
    cs().caseOpenButton(0);
    ASSERT_GT(rollToDrop(), 0);
    Object& card = *cs().dropedWeaponPanel->find("Card");
    ASSERT_LT(card.rect.scale.x, 0.5f);
    for (const char* name : {"Keep", "Leave"}) {
        SCOPED_TRACE(name);
        Object& face = *card.find(name);
        const RectF shown = face.worldRect();
        // Where the face will be once the card is at full size.
        const Vec2 c = card.worldPosition() + (shown.center() - card.worldPosition()) * (1 / card.rect.scale.x);
        Object* hit = world.pointer.hitTest(c);
        ASSERT_TRUE(hit);
        Button* b = hit->getComponent<Button>();
        ASSERT_TRUE(b);
        EXPECT_EQ(b->graphic(), face.getComponent<Image>());
    }
}

TEST_F(RollTest, LeavingWhileRollingStoresNothing) {
    cs().caseOpenButton(0);
    world.frames(30);
    cs().CanselButton();
    world.frames(2);
    // The key stays spent although no drop was reached, while the counter for drops and the
    // inventory are untouched.
    EXPECT_EQ(world.store.getInt("key0"), 2);
    EXPECT_EQ(world.store.getInt("CasesAll"), 0);
    EXPECT_EQ(world.store.getInt("inv_count"), 0);
    EXPECT_FALSE(world.store.hasKey("InvId0"));
    EXPECT_EQ(strip().childCount(), 0u) << "a fresh screen";
    // The speed is shared state that outlives the screen, so the new one has to find it back at
    // its starting value.
    EXPECT_EQ(CasesSort::shared(world.engine).rollSpeed, -590);
}

// A damaged count can neither make a keep overwrite an owned weapon nor write "InvId-5".
TEST_F(RollTest, AKeepAppendsAfterTheHighestStoredEntryWhateverTheCount) {
    struct Row {
        std::vector<int32_t> owned;
        int32_t count, lands;
    };
    // The new entry goes one past the highest stored number, and the stored count has no say.
    // Entries 0 and 7 with a count of 3 lead to 8, leaving the hole between them alone; entry 0
    // with a count of 40 leads to 1. With nothing owned it is 0.
    const Row rows[] = {{{}, 0, 0}, {{}, -5, 0}, {{0, 1, 2}, 1, 3}, {{0, 1, 2}, -5, 3}, {{0, 7}, 3, 8}, {{0}, 40, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.lands);
        world.store.deleteAll();
        for (int32_t n : r.owned) world.store.setString(numberedKey("InvId", n), "1-1-1");
        freshScreen();
        // Written after the screen has started, so the damaged count is still in place when the
        // keep happens.
        world.store.setInt("inv_count", r.count);
        rarity.assign(50, 100);
        cs().caseOpenButton(0);
        ASSERT_GT(rollToDrop(), 0);
        // Copied as a string because the scene load two steps on destroys the tile.
        const std::string drop = cs().checkSprite->object().name;
        cs().ApplyButton();
        world.frames(1); // the scene load it asks for
        EXPECT_EQ(world.store.getString(numberedKey("InvId", r.lands)), drop);
        // The keep also repairs the count: it becomes one more than the new entry's number,
        // whatever was stored before.
        EXPECT_EQ(world.store.getInt("inv_count"), r.lands + 1);
        for (int32_t n : r.owned) EXPECT_EQ(world.store.getString(numberedKey("InvId", n)), "1-1-1") << n;
        EXPECT_FALSE(world.store.hasKey("InvId-5"));
    }
}

TEST_F(RollTest, CountersAtTheLimitStayThere) {
    constexpr int32_t max = 2147483647;
    for (const char* k : {"key0", "CasesAll", "achievement0", "achievement4", "achievement2"})
        world.store.setInt(k, max);
    rarity.assign(50, 100); // blue: achievement2
    cs().caseOpenButton(0);
    ASSERT_GT(rollToDrop(), 0);
    EXPECT_EQ(world.store.getInt("key0"), max - 1);
    for (const char* k : {"CasesAll", "achievement0", "achievement4", "achievement2"})
        EXPECT_EQ(world.store.getInt(k), max) << k;
}

} // namespace
} // namespace cr
