#include <gtest/gtest.h>

#include <vector>

#include "game/CasesSort.h"
#include "game/Condition.h"
#include "game/Inventory.h"
#include "game/SavedState.h"
#include "platform/core/Random.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/MemorySettingsStore.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

// Five bands, from the best, and a variant of one drop in ten at twice the price.
Grading fiveBands() {
    Grading g;
    g.conditions = {{"Mint", 0.10f, 1.8f},
                    {"Clean", 0.25f, 1.25f},
                    {"Scuffed", 0.45f, 1.0f},
                    {"Weathered", 0.70f, 0.8f},
                    {"Battered", 1.0f, 0.6f}};
    g.tallied = {"Tallied", 0.1f, 2};
    return g;
}

TEST(Condition, BandsMeetAtTheirEdges) {
    const std::pair<float, int32_t> rows[] = {
        {0.f, 0},   {0.0999f, 0}, {0.10f, 1}, {0.2499f, 1},  {0.25f, 2}, {0.4499f, 2},
        {0.45f, 3}, {0.6999f, 3}, {0.70f, 4}, {0.99999f, 4}, {-0.5f, 0}, {1.5f, 4},
    };
    const Grading g = fiveBands();
    for (auto [wear, band] : rows) EXPECT_EQ(conditionOf(g, wear), band) << wear;
    Grading one;
    one.conditions = {{"Any", 1, 1}};
    for (float wear : {0.f, 0.5f, 0.99999f}) EXPECT_EQ(conditionOf(one, wear), 0) << wear;
}

TEST(Condition, ThePriceFollowsTheConditionAndTheVariant) {
    struct Row {
        float wear;
        bool tallied;
        float price; // of a weapon of 10 in the catalogue
    } rows[] = {{0.05f, false, 18}, {0.05f, true, 36}, {0.2f, false, 12.5f}, {0.35f, false, 10},
                {0.35f, true, 20},  {0.5f, false, 8},  {0.9f, false, 6},     {0.9f, true, 12}};
    const Grading g = fiveBands();
    for (const Row& r : rows) {
        DropIdentity d;
        d.wear = r.wear;
        d.tallied = r.tallied;
        EXPECT_FLOAT_EQ(d.price(g, 10), r.price) << r.wear << " " << r.tallied;
    }
    EXPECT_FLOAT_EQ(DropIdentity().price(g, 10), 10) << "an entry without a stored wear sells at the catalogue price";
}

// The side stream repeats per seed, leaves the roll's draws where they were, and keeps the
// wear inside the weapon's range with about one drop in ten tallied.
TEST(Condition, DrawsRepeatPerSeedAndLeaveTheRollsDrawsAlone) {
    Random a, b, plain;
    a.seed(42);
    b.seed(42);
    plain.seed(42);
    int tallied = 0;
    const Grading g = fiveBands();
    for (int i = 0; i < 20000; ++i) {
        const DropIdentity x = drawIdentity(a, g, 0.2f, 0.3f), y = drawIdentity(b, g, 0.2f, 0.3f);
        ASSERT_EQ(x.wear, y.wear);
        ASSERT_EQ(x.tallied, y.tallied);
        ASSERT_GE(x.wear, 0.2f);
        ASSERT_LT(x.wear, 0.3f);
        tallied += x.tallied;
        ASSERT_EQ(a.range(0, 1000), plain.range(0, 1000)) << "draw " << i;
        b.range(0, 1000);
    }
    EXPECT_NEAR(tallied / 20000.0, g.tallied.share, 0.01);
    Random other;
    other.seed(43);
    EXPECT_NE(drawIdentity(other, g, 0, 1).wear, drawIdentity(a, g, 0, 1).wear);
}

TEST(Condition, StoredBesideTheEntryAndForgotten) {
    MemorySettingsStore s;
    s.setInt("achievement0", 12);
    DropIdentity d;
    d.wear = 0.0421f;
    d.tallied = true;
    d.talliedAt = 5;
    storeIdentity(s, 3, d);
    EXPECT_FLOAT_EQ(s.getFloat("InvWear3"), 0.0421f);
    EXPECT_EQ(s.getInt("InvTally3"), 5);
    const DropIdentity back = storedIdentity(s, 3);
    EXPECT_EQ(back.wear, d.wear);
    EXPECT_TRUE(back.tallied);
    EXPECT_EQ(openingsSince(s, back), 7);
    forgetIdentity(s, 3);
    EXPECT_FALSE(s.hasKey("InvWear3"));
    EXPECT_FALSE(s.hasKey("InvTally3"));
    EXPECT_EQ(storedIdentity(s, 3).wear, DropIdentity::unknownWear);
    EXPECT_FALSE(storedIdentity(s, 3).tallied);
}

// A reload reads every identity in one pass over the keys; each must be what reading the
// entry's own keys gives, for stored, absent, odd-kind and out-of-range keys alike.
TEST(Condition, OnePassReadsWhatEachEntryReadsAlone) {
    MemorySettingsStore s;
    s.setFloat("InvWear0", 0.05f);
    s.setFloat("InvWear2", 0.91f);
    s.setInt("InvTally2", 40);
    s.setInt("InvTally3", 7);
    s.setString("InvWear4", "worn"); // another kind reads as 0
    s.setFloat("InvTally5", 1.5f);   // a tally of another kind still marks the variant
    s.setFloat("InvWear06", 0.2f);   // not a key the game writes
    s.setFloat("InvWear9", 0.3f);    // past the count
    const int32_t count = 8;
    const std::vector<DropIdentity> all = storedIdentities(s, count);
    ASSERT_EQ(all.size(), static_cast<size_t>(count));
    for (int32_t n = 0; n < count; ++n) {
        const DropIdentity one = storedIdentity(s, n);
        EXPECT_EQ(all[static_cast<size_t>(n)].wear, one.wear) << n;
        EXPECT_EQ(all[static_cast<size_t>(n)].tallied, one.tallied) << n;
        EXPECT_EQ(all[static_cast<size_t>(n)].talliedAt, one.talliedAt) << n;
    }
}

// A real opening on the shipped screen: the strip, the stop and the drop for a seed are the
// same however many side draws came before, and the kept entry carries the drop's own
// identity, which the sale pays.
struct IdentityPlay : ::testing::Test {
    test::TestWorld world;
    IdentityPlay() { world.useShippedScenes(); }
    CasesSort& cs() { return *world.engine.findComponent<CasesSort>(); }

    struct Opening {
        std::vector<std::string> strip;
        std::string drop;
    };
    Opening open(uint64_t seed, int sideDrawsFirst) {
        world.engine.random().seed(seed);
        for (int i = 0; i < sideDrawsFirst; ++i) world.engine.random().side();
        world.store.setInt("key1", 1);
        SceneManager::of(world.engine).loadSceneNow(0);
        world.frames(1);
        cs().caseOpenButton(1);
        Opening o;
        for (size_t i = 0; i < cs().rollPanel->childCount(); ++i) o.strip.push_back(cs().rollPanel->child(i)->name);
        for (int f = 0; f < 60 * 30 && !cs().dropedWeaponPanel->activeSelf(); ++f) world.frames(1);
        if (cs().checkSprite) o.drop = cs().checkSprite->object().name;
        return o;
    }
};

TEST_F(IdentityPlay, TheRollForASeedIsTheSameWhateverTheSideStreamDid) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const Opening plain = open(seed, 0), moved = open(seed, 37);
        ASSERT_EQ(plain.strip.size(), 50u);
        EXPECT_EQ(plain.strip, moved.strip);
        ASSERT_FALSE(plain.drop.empty());
        EXPECT_EQ(plain.drop, moved.drop);
    }
}

TEST_F(IdentityPlay, AKeptDropCarriesItsIdentityAndSellsForItsOwnPrice) {
    const uint64_t seed = 5;
    Random same;
    same.seed(seed);
    world.store.setInt("achievement0", 40);
    const Opening o = open(seed, 0);
    const auto id = parseItemId(o.drop);
    ASSERT_TRUE(id);
    const CasesSort::Item w = *cs().weapon(id->caseIndex, id->level, id->weapon); // the screen reloads
    const Grading g = cs().grading;
    const DropIdentity expected = drawIdentity(same, g, w.wearLow, w.wearHigh);
    cs().ApplyButton();
    world.frames(2);
    EXPECT_EQ(world.store.getFloat("InvWear0"), expected.wear);
    EXPECT_EQ(world.store.hasKey("InvTally0"), expected.tallied);
    if (expected.tallied) {
        EXPECT_EQ(world.store.getInt("InvTally0"), 41) << "the openings when it was kept";
    }

    world.store.setFloat("Balance", 1);
    cs().SellItem(id->caseIndex, id->level, id->weapon, 0);
    EXPECT_EQ(cs().priceSell->text, moneyText(w.itemPrice)) << "the catalogue price as ever";
    EXPECT_EQ(cs().ownPriceSell->text, moneyText(expected.price(g, w.itemPrice)));
    EXPECT_NE(cs().conditionSell->text.find(g.conditions[static_cast<size_t>(expected.condition(g))].name),
              std::string::npos);
    cs().SellThisItem();
    world.frames(2);
    EXPECT_FLOAT_EQ(world.store.getFloat("Balance"), 1 + expected.price(g, w.itemPrice));
    EXPECT_FALSE(world.store.hasKey("InvWear0")) << "a sold entry keeps no identity";
}

// Entries stack by weapon, condition and variant; an entry without a stored identity (a save
// of before) stacks with a "Scuffed" untallied one of its weapon.
TEST_F(IdentityPlay, StacksSplitByConditionAndVariant) {
    const std::vector<std::pair<float, bool>> entries = {
        {0.05f, false}, {0.35f, false}, {0.05f, false}, {0.05f, true}, {-1, false}};
    for (size_t n = 0; n < entries.size(); ++n) {
        const auto k = static_cast<int32_t>(n);
        world.store.setString(numberedKey("InvId", k), "0-0-1");
        if (entries[n].first >= 0) {
            DropIdentity d;
            d.wear = entries[n].first;
            d.tallied = entries[n].second;
            storeIdentity(world.store, k, d);
        }
    }
    world.store.setInt("inv_count", static_cast<int32_t>(entries.size()));
    SceneManager::of(world.engine).loadSceneNow(1);
    world.engine.findByName("Canvas")->find("Panels/InventoryPanel")->setActive(true);
    world.frames(2);
    Inventory& inv = *world.engine.findComponent<Inventory>();
    struct Seen {
        int32_t top;
        std::vector<int32_t> under;
        const char* condition;
    } want[] = {{2, {0}, "Mint"}, {4, {1}, "Scuffed"}, {3, {}, "Mint"}};
    for (size_t k = 0; k < std::size(want); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(inv.slots[k]->childCount(), 1u);
        Object& view = *inv.slots[k]->child(0);
        EXPECT_EQ(view.getComponent<Item>()->_number, want[k].top);
        EXPECT_EQ(view.getComponent<Item>()->stackedEntries, want[k].under);
        EXPECT_EQ(view.find("Condition")->getComponent<Text>()->text.rfind(want[k].condition, 0), 0u);
    }
    EXPECT_NE(inv.slots[2]->child(0)->find("Condition")->getComponent<Text>()->text.find("Tallied"), std::string::npos);
    EXPECT_EQ(inv.slots[3]->childCount(), 0u);
}

} // namespace
} // namespace cr
