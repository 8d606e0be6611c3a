#include <gtest/gtest.h>

#include "game/CasesSort.h"
#include "game/Inventory.h"
#include "game/SavedState.h"
#include "platform/ui/Graphics.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

// The shipped scene 1 over a given list of stored entries.
struct InventoryTest : ::testing::Test {
    test::TestWorld world;
    InventoryTest() { world.useShippedScenes(); }

    void load(const std::vector<std::string>& entries) {
        world.store.setInt("inv_count", static_cast<int32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i)
            world.store.setString("InvId" + std::to_string(i), entries[i]);
        world.engine.loadSceneNow(1);
        // Scene 1 opens on the inventory; its views start once they are visible.
        world.engine.findByName("Canvas")->find("Panels/InventoryPanel")->setActive(true);
        world.frames(2);
    }
    Inventory& inv() { return *world.engine.findComponent<Inventory>(); }
    CasesSort& cs() { return *world.engine.findComponent<CasesSort>(); }
    Object& slot(size_t k) { return *inv().slots[k]; }
    std::string count(Object& view) { return view.child(0)->getComponent<Text>()->text; }
};

TEST(InventorySlots, CountFollowsTheEntriesEverKept) {
    const std::pair<int32_t, int32_t> table[] = {{0, 80},    {49, 80},   {50, 100}, {149, 100},
                                                 {150, 300}, {349, 300}, {350, 500}, {10000, 500}};
    for (auto [entries, slots] : table) EXPECT_EQ(Inventory::slotCountFor(entries), slots) << entries;
}

TEST_F(InventoryTest, IdenticalWeaponsStackInTheSlotOfTheFirst) {
    load({"0-0-1", "1-2-0", "0-0-1", "3-4-0"});
    ASSERT_EQ(inv().slots.size(), 80u);
    ASSERT_EQ(slot(0).childCount(), 2u);
    EXPECT_EQ(slot(0).child(0)->name, "0-0-1");
    EXPECT_EQ(count(*slot(0).child(0)), "1");
    EXPECT_EQ(count(*slot(0).child(1)), "2");
    EXPECT_EQ(slot(0).child(1)->getComponent<Item>()->_number, 2);
    EXPECT_EQ(slot(1).child(0)->name, "1-2-0");
    EXPECT_EQ(slot(2).child(0)->name, "3-4-0");
    EXPECT_EQ(slot(3).childCount(), 0u);
    EXPECT_EQ(slot(2).child(0)->getComponent<Image>()->sprite, cs().casesList[3].caseWeaponYellow[0].itemSprite);
}

TEST_F(InventoryTest, SoldAndUnreadableEntriesLeaveNoHole) {
    load({"0-0-1", soldMarker, "2-1-0", "", "garbage"});
    EXPECT_EQ(slot(0).child(0)->name, "0-0-1");
    EXPECT_EQ(slot(1).child(0)->name, "2-1-0");
    EXPECT_EQ(slot(1).child(0)->getComponent<Item>()->_number, 2);
    EXPECT_EQ(slot(2).childCount(), 0u);
    EXPECT_EQ(inv().idInventory.size(), 5u);
}

TEST_F(InventoryTest, TheFilterHidesOtherLevelsAndKeepsEmptySlots) {
    load({"0-0-0", "0-3-0", "1-3-1", "2-4-0"});
    inv().SortItems(3);
    EXPECT_FALSE(slot(0).activeSelf());
    EXPECT_TRUE(slot(1).activeSelf());
    EXPECT_TRUE(slot(2).activeSelf());
    EXPECT_FALSE(slot(3).activeSelf());
    EXPECT_TRUE(slot(4).activeSelf()) << "empty slots stay";
    inv().SortItems(-1);
    for (size_t k = 0; k < 5; ++k) EXPECT_TRUE(slot(k).activeSelf()) << k;
}

TEST_F(InventoryTest, AFullGridLeavesTheNextDifferentWeaponUnseen) {
    std::vector<std::string> ids;
    for (int c = 0; c < 8 && ids.size() < 101; ++c)
        for (int l = 0; l < 5 && ids.size() < 101; ++l)
            for (int w = 0; w < 2 && ids.size() < 101; ++w) ids.push_back(fillItemId(c, l, w));
    for (int c = 0; c < 8 && ids.size() < 101; ++c)
        for (int l = 0; l < 3 && ids.size() < 101; ++l) ids.push_back(fillItemId(c, l, 2));
    ASSERT_EQ(ids.size(), 101u);
    load(ids);
    ASSERT_EQ(inv().slots.size(), 100u);
    for (size_t k = 0; k < 100; ++k) EXPECT_EQ(slot(k).child(0)->name, ids[k]);
    EXPECT_EQ(world.engine.findByName(ids[100]), nullptr) << "the 101st weapon is nowhere on screen";
    EXPECT_EQ(world.store.getString("InvId100"), ids[100]) << "and its entry stays stored";
}

TEST_F(InventoryTest, PressingAWeaponOpensTheSellPanelForItsOwnEntry) {
    load({"0-1-2", "0-1-2"});
    Object& second = *slot(0).child(1);
    second.getComponent<Item>()->OnClick();
    EXPECT_TRUE(cs().sellPanel->activeSelf());
    EXPECT_EQ(CasesSort::shared(world.engine).iNum, 1);
    EXPECT_EQ(cs().sName, "0-1-2");
    float price = cs().casesList[0].caseWeaponPurple[2].itemPrice;
    EXPECT_EQ(cs().priceSell->text, moneyText(price));
    EXPECT_EQ(cs().spriteSell->sprite, cs().casesList[0].caseWeaponPurple[2].itemSprite);
}

TEST_F(InventoryTest, SellingMarksOnlyItsOwnEntryAndPaysTheCataloguePrice) {
    world.store.setFloat("Balance", 1);
    load({"0-0-0", "0-1-2", "0-0-0"});
    slot(0).child(1)->getComponent<Item>()->OnClick();
    float price = cs().casesList[0].caseWeaponBlue[0].itemPrice;
    cs().SellThisItem();
    world.frames(2);
    EXPECT_EQ(world.store.getString("InvId2"), soldMarker);
    EXPECT_EQ(world.store.getString("InvId0"), "0-0-0");
    EXPECT_EQ(world.store.getInt("inv_count"), 3);
    EXPECT_FLOAT_EQ(world.store.getFloat("Balance"), 1 + price);
    EXPECT_EQ(world.engine.activeBuildIndex(), 1);
    EXPECT_EQ(slot(0).childCount(), 1u) << "the reloaded grid no longer shows the sold one";
}

TEST_F(InventoryTest, AConfirmForAnEntryThatChangedDoesNothing) {
    world.store.setFloat("Balance", 1);
    load({"0-0-0"});
    slot(0).child(0)->getComponent<Item>()->OnClick();
    world.store.setString("InvId0", "0-0-1");
    cs().SellThisItem();
    world.frames(2);
    EXPECT_EQ(world.store.getString("InvId0"), "0-0-1");
    EXPECT_FLOAT_EQ(world.store.getFloat("Balance"), 1);
    EXPECT_TRUE(cs().sellPanel->activeSelf()) << "the panel stays open";
}

TEST_F(InventoryTest, ViewsRepairAFlattenedScaleAndSoldViewsRemoveThemselves) {
    load({"0-0-0"});
    Object& view = *slot(0).child(0);
    view.rect.scale = {0.5f, 0};
    world.frames(1);
    EXPECT_EQ(view.rect.scale, (Vec2{1, 1}));

    Object* sold = world.engine.instantiate(*inv().itemTemplate, {0, 0}, &slot(5));
    sold->name = soldMarker;
    Ref<Object> ref = sold;
    world.frames(2);
    EXPECT_FALSE(ref);
}

TEST_F(InventoryTest, ArrangingDragsAViewToAnotherSlot) {
    load({"0-0-0", "1-0-0"});
    inv().ToggleArrange();
    Object& a = *slot(0).child(0);
    Input& in = world.engine.input();
    world.engine.ensureLayout();
    in.pointer = a.worldRect().center();
    in.pointerDown = in.pointerHeld = true;
    world.frames(1);
    EXPECT_EQ(a.parent(), inv().canvas.get()) << "the pressed view follows the pointer";
    in.pointer = slot(5).worldRect().center();
    world.frames(2);
    in.pointerHeld = false;
    in.pointerUp = true;
    world.frames(1);
    EXPECT_EQ(a.parent(), &slot(5));
    EXPECT_FALSE(cs().sellPanel->activeSelf()) << "a drag is not a press";
    EXPECT_TRUE(a.getComponent<Image>()->raycastTarget);
}

// "0-4-999" parses but names no catalogue weapon: after viewing a real one, the panel must not
// offer the price of that one, and the confirm must pay nothing.
TEST_F(InventoryTest, AnEntryNamingNoCatalogueWeaponCannotBeSold) {
    for (const char* unknown : {"0-4-999", "99-0-0"}) {
        SCOPED_TRACE(unknown);
        world.store.setFloat("Balance", 1);
        load({"0-4-0", unknown});
        slot(0).child(0)->getComponent<Item>()->OnClick();
        ASSERT_EQ(cs().priceSell->text, moneyText(cs().weapon(0, 4, 0)->itemPrice));
        ASSERT_TRUE(cs().sellButton->interactable);
        cs().sellPanel->setActive(false);

        slot(1).child(0)->getComponent<Item>()->OnClick();
        EXPECT_TRUE(cs().sellPanel->activeSelf());
        EXPECT_EQ(cs().priceSell->text, CasesSort::unknownItemText);
        EXPECT_FALSE(cs().spriteSell->sprite) << "no picture of another weapon";
        EXPECT_FALSE(cs().spriteSell->object().activeSelf());
        EXPECT_FALSE(cs().sellButton->interactable) << "the panel offers no sale";
        cs().SellThisItem();
        world.frames(2);
        EXPECT_EQ(world.store.getString("InvId1"), unknown);
        EXPECT_FLOAT_EQ(world.store.getFloat("Balance"), 1);
    }
}

TEST_F(InventoryTest, AHugeCountStartsAtOnceAndShowsTheStoredEntries) {
    world.store.setString("InvId0", "0-0-0");
    world.store.setString("InvId1", "1-0-0");
    world.store.setInt("inv_count", 2147483647);
    world.engine.loadSceneNow(1);
    world.engine.findByName("Canvas")->find("Panels/InventoryPanel")->setActive(true);
    world.frames(2);
    EXPECT_EQ(inv().slots.size(), 80u);
    EXPECT_EQ(inv().idInventory, (std::vector<std::string>{"0-0-0", "1-0-0"}));
    EXPECT_EQ(slot(1).child(0)->name, "1-0-0");
}

} // namespace
} // namespace cr
