/*
 * Checks buying case keys through Navigation: SetPrice stores a price, and BuyKeyButton takes it
 * from the stored balance and adds one to that case's key count. When the balance is too low, the
 * no-coins panel opens and the store stays as it was. Most tests use a small hand-written scene
 * and vary the stored values. The last one walks the shipped store panel instead and compares its
 * buttons with the case catalogue.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/CasesSort.h"
#include "game/SavedState.h"
#include "menus/Navigation.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

struct KeyStore : ::testing::Test {
    test::TestWorld world;
    Navigation* nav = nullptr;

    KeyStore() {
        world.useShippedScenes(); // a purchase asks for scene 0
        world.add(R"({"objects": [
          {"name": "NoCoins", "active": false},
          {"name": "Balance", "components": [{"type": "Text"}]},
          {"name": "Nav", "components": [{"type": "Navigation", "NoCoinsPanel": "@NoCoins",
                                          "balanceText": "@Balance#Text"}]}]})");
        nav = world.engine.findComponent<Navigation>();
    }
    // Found by position, because the panel starts hidden and findByName skips hidden objects.
    // NoCoins must stay the first object of the scene above.
    Object& noCoins() { return *world.engine.roots()[0]; }
};

// One cent of tolerance lets 0.99 buy at 1.00, which leaves about -0.01, while 0.98 is refused. A
// balance of -0.01 still buys at price 0, but -0.02 does not.
TEST_F(KeyStore, BuysWhenTheBalanceReachesThePriceLessOneCentInFloat) {
    struct Case {
        float balance, price;
        bool buys;
    };
    // The last four tell float from double: summed or compared in double they come out the
    // other way.
    for (Case c :
         {Case{0.99f, 1.00f, true}, Case{0.98f, 1.00f, false}, Case{2.50f, 2.50f, true}, Case{1.00f, 2.50f, false},
          Case{-0.01f, 0.f, true}, Case{-0.02f, 0.f, false}, Case{4.00f, 4.01f, true}, Case{0.04f, 0.05f, true},
          Case{0.06f, 0.07f, false}, Case{0.21f, 0.22f, true}}) {
        SCOPED_TRACE(testing::Message() << c.balance << " at " << c.price);
        // Empties the store so that a key bought in an earlier case cannot pass for one bought
        // here.
        world.store.deleteAll();
        world.store.setFloat("Balance", c.balance);
        noCoins().setActive(false);
        nav->SetPrice(c.price);
        nav->BuyKeyButton(5);
        if (c.buys) {
            // An exact comparison: the expected value is the same float subtraction, so a result
            // computed in double and rounded another way would show.
            EXPECT_EQ(world.store.getFloat("Balance"), c.balance - c.price);
            EXPECT_EQ(world.store.getInt("key5"), 1);
            EXPECT_EQ(nav->balanceText->text, moneyText(c.balance - c.price));
            EXPECT_FALSE(noCoins().activeSelf());
        } else {
            EXPECT_EQ(world.store.getFloat("Balance"), c.balance);
            EXPECT_FALSE(world.store.hasKey("key5"));
            EXPECT_TRUE(noCoins().activeSelf());
        }
    }
}

TEST_F(KeyStore, APurchaseAddsToTheKeysHeldAndReloadsSceneZero) {
    world.store.setFloat("Balance", 3.f);
    world.store.setInt("key2", 4);
    nav->SetPrice(1.25f);
    nav->BuyKeyButton(2);
    EXPECT_EQ(world.store.getInt("key2"), 5);
    EXPECT_EQ(world.store.getFloat("Balance"), 1.75f);
    // More than the 1.75 left, so the next press is refused. The log is cleared first to keep
    // lines of the first purchase out of the check.
    nav->SetPrice(5.f);
    world.log().clear();
    nav->BuyKeyButton(2);
    EXPECT_TRUE(world.log().contains("====这里会有插屏====")) << "the no-coins path requests an interstitial";
    // The purchase asked for the scene earlier; the check waits for a frame so that the load can
    // take place.
    world.frames(1);
    EXPECT_EQ(SceneManager::of(world.engine).activeBuildIndex(), 0);
}

TEST_F(KeyStore, BeforeAnyPriceIsSetAKeyCostsNothing) {
    world.store.setFloat("Balance", 0.f);
    nav->BuyKeyButton(0);
    EXPECT_EQ(world.store.getInt("key0"), 1);
    EXPECT_EQ(world.store.getFloat("Balance"), 0.f);
}

// A damaged "Balance" buys as the amount it reads as, and a negative key count as none held.
TEST_F(KeyStore, ADamagedBalanceOrKeyCountBuysAsWhatItReadsAs) {
    constexpr float max = std::numeric_limits<float>::max(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float balance, price;
        bool buys;
        // Checked for purchases; a refused case looks at the panel alone.
        float after;
    };
    // NaN and both infinities read as 0, so they are refused at 0.5 but buy at price 0 and leave
    // 0. The largest float is a valid amount and buys; taking 2 from it does not change it in
    // float.
    for (Case c : {Case{std::numeric_limits<float>::quiet_NaN(), 0.5f, false, 0}, Case{-inf, 0.5f, false, 0},
                   Case{std::numeric_limits<float>::quiet_NaN(), 0.f, true, 0}, Case{inf, 2.f, false, 0},
                   Case{inf, 0.f, true, 0}, Case{max, 2.f, true, max - 2.f}}) {
        SCOPED_TRACE(testing::Message() << c.balance << " at " << c.price);
        world.store.deleteAll();
        world.store.setFloat("Balance", c.balance);
        // Read as no keys held, so one purchase gives 1 and not -2.
        world.store.setInt("key5", -3);
        noCoins().setActive(false);
        nav->SetPrice(c.price);
        nav->BuyKeyButton(5);
        EXPECT_EQ(noCoins().activeSelf(), !c.buys);
        if (!c.buys) continue;
        EXPECT_EQ(world.store.getFloat("Balance"), c.after);
        EXPECT_EQ(world.store.getInt("key5"), 1);
        EXPECT_EQ(nav->balanceText->text, shortMoneyText(c.after));
    }
}

// Every case of the catalogue has one buy button in the store that sets the catalogue's key
// price first, and shows that price and the case's key.
TEST(KeyStoreScene, OneButtonPerCaseSetsItsPriceThenBuys) {
    test::TestWorld world;
    world.useShippedScenes();
    SceneManager::of(world.engine).loadSceneNow(0);
    world.frames(1);
    const CasesSort& cases = *world.engine.findComponent<CasesSort>();
    Object& store = *world.engine.findComponent<Navigation>()->storeViewPanel;
    std::vector<int> buttons(cases.casesList.size());
    // Walks the panel's whole tree with a stack, children of hidden objects included, since the
    // store is not the panel that scene 0 opens on.
    std::vector<Object*> todo{&store};
    while (!todo.empty()) {
        Object* o = todo.back();
        todo.pop_back();
        for (auto& k : o->children()) todo.push_back(k.get());
        auto* b = o->getComponent<Button>();
        if (!b || !b->calls("Navigation", "BuyKeyButton", nullptr)) continue;
        SCOPED_TRACE(o->name);
        // The order matters: BuyKeyButton takes a case index but no price, so SetPrice has to run
        // before it in the same click.
        ASSERT_EQ(b->onClick.size(), 2u);
        ASSERT_EQ(b->onClick[0].op->name, "SetPrice");
        ASSERT_EQ(b->onClick[1].op->name, "BuyKeyButton");
        float price = std::get<float>(b->onClick[0].arg);
        int32_t index = std::get<int32_t>(b->onClick[1].arg);
        // The bounds are asserted before the index is used on the two lists below.
        ASSERT_GE(index, 0);
        ASSERT_LT(index, static_cast<int32_t>(buttons.size()));
        ++buttons[static_cast<size_t>(index)];
        EXPECT_GT(price, 0.f);
        EXPECT_EQ(price, cases.casesList[static_cast<size_t>(index)].keyPrice);
        EXPECT_EQ(o->find("Price/Label")->getComponent<Text>()->text, moneyText(price));
        EXPECT_EQ(o->find("Picture")->getComponent<Image>()->sprite,
                  cases.casesList[static_cast<size_t>(index)].caseKeyImage);
    }
    // Catches both a case without a button and a case with two.
    for (size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i], 1) << "buy buttons for case " << i;
}

} // namespace
} // namespace cr
