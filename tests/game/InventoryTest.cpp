#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <random>

#include "game/CasesSort.h"
#include "game/Inventory.h"
#include "game/SavedState.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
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
        for (size_t i = 0; i < entries.size(); ++i) world.store.setString("InvId" + std::to_string(i), entries[i]);
        SceneManager::of(world.engine).loadSceneNow(1);
        // Scene 1 opens on the inventory; its views start once they are visible.
        world.engine.findByName("Canvas")->find("Panels/InventoryPanel")->setActive(true);
        world.frames(2);
    }
    Inventory& inv() { return *world.engine.findComponent<Inventory>(); }
    CasesSort& cs() { return *world.engine.findComponent<CasesSort>(); }
    Object& slot(size_t k) { return *inv().slots[k]; }
    std::string count(Object& view) { return view.child(0)->getComponent<Text>()->text; }
    // The pointer pressed at `from`, moved to `to` in `steps` even steps of a frame each, and
    // released; `settle` frames run after the release.
    void dragAlong(Vec2 from, Vec2 to, int steps, int settle = 1) {
        Input& in = world.engine.input();
        in.pointer = from;
        in.pointerDown = in.pointerHeld = true;
        world.frames(1);
        for (int i = 1; i <= steps; ++i) {
            in.pointer = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
            world.frames(1);
        }
        in.pointerHeld = false;
        in.pointerUp = true;
        world.frames(settle);
    }
    // A press and release on the pointer at that point.
    void pressAt(Vec2 p) {
        Input& in = world.engine.input();
        world.engine.ensureLayout();
        in.pointer = p;
        in.pointerDown = in.pointerHeld = true;
        world.frames(1);
        in.pointerHeld = false;
        in.pointerUp = true;
        world.frames(1);
    }
};

TEST(InventorySlots, CountFollowsTheEntriesEverKept) {
    const std::pair<int32_t, int32_t> table[] = {{0, 80},    {49, 80},   {50, 100},  {149, 100},
                                                 {150, 300}, {349, 300}, {350, 500}, {10000, 500}};
    for (auto [entries, slots] : table) EXPECT_EQ(Inventory::slotCountFor(entries), slots) << entries;
}

// Equal texts share a number, the numbers run in the order first met however far the table has
// grown, and texts alike in their first eight bytes or one the start of another stay apart.
TEST(InventoryStackKeys, NumbersEachTextOnceInTheOrderMet) {
    std::vector<std::string> texts = {"0-0-1",         "",        "0-0-10", "0-0-1 ", "0-0-1", "2-3-100-extra",
                                      "2-3-100-extrb", "garbage", "0-0-10", ""};
    for (int32_t n = 0; n < 400; ++n) texts.push_back(fillItemId(n % 8, n % 5, n % 150));
    const Grading grading;
    Inventory::StackKeys keys;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::map<std::string, uint32_t> firstMet;
        for (const std::string& text : texts) {
            const uint32_t want = firstMet.emplace(text, static_cast<uint32_t>(firstMet.size())).first->second;
            ASSERT_EQ(keys.of(grading, text, DropIdentity{}).id, want) << '"' << text << '"';
        }
        ASSERT_EQ(keys.size(), firstMet.size());
        for (const auto& [text, n] : firstMet) {
            const std::optional<ItemId> want = parseItemId(text);
            const std::optional<ItemId>& got = keys.parsed(n);
            ASSERT_EQ(got.has_value(), want.has_value()) << '"' << text << '"';
            if (want)
                EXPECT_EQ(std::tuple(got->caseIndex, got->level, got->weapon),
                          std::tuple(want->caseIndex, want->level, want->weapon));
        }
        // A cleared table numbers from the start again.
        keys.clear();
    }
}

// Code points count, not bytes: a Chinese name of 7 characters is short.
TEST(InventoryNames, ALongNameShowsItsFinishAlone) {
    const std::pair<const char*, const char*> rows[] = {
        {"Vesk Compact | Ash Drift", "Ash Drift"},
        {"Torvik | Blossom Wash", "Blossom Wash"},
        {"Torvik | Rosewood", "Rosewood"},
        {"Brask 12 | Plum", "Brask 12 | Plum"},
        {"砧角 | 兽纹", "砧角 | 兽纹"},
        {"A name far longer than a view", "A name far longer than a view"},
        {"", ""},
    };
    for (auto [full, shown] : rows) EXPECT_EQ(Inventory::shortName(full), shown) << full;
}

TEST_F(InventoryTest, IdenticalWeaponsStackInTheSlotOfTheFirst) {
    // Entries 0 and 2 are equal. Slot 0 gets one view with the count 2, which has the number of
    // the later entry, 2, and lists the earlier one, 0, as stacked. Entry 1 goes to slot 1, and
    // entry 3 to slot 2.
    load({"0-0-1", "1-2-0", "0-0-1", "3-4-0"});
    ASSERT_EQ(inv().slots.size(), 80u);
    ASSERT_EQ(slot(0).childCount(), 1u) << "one view stands for the stack";
    EXPECT_EQ(slot(0).child(0)->name, "0-0-1");
    EXPECT_EQ(count(*slot(0).child(0)), "2");
    EXPECT_EQ(slot(0).child(0)->getComponent<Item>()->_number, 2);
    EXPECT_EQ(slot(0).child(0)->getComponent<Item>()->stackedEntries, (std::vector<int32_t>{0}));
    EXPECT_EQ(slot(1).child(0)->name, "1-2-0");
    EXPECT_EQ(slot(2).child(0)->name, "3-4-0");
    EXPECT_EQ(slot(3).childCount(), 0u);
    // The id reads case, level, weapon: "3-4-0" is case 3, level 4, weapon 0, and level 4 is the
    // yellow list.
    EXPECT_EQ(slot(2).child(0)->getComponent<Image>()->sprite, cs().casesList[3].caseWeaponYellow[0].itemSprite);
}

// The case screen has the grid out of sight: its first frame runs without it, the next one
// builds it, the same grid as the inventory screen's.
TEST_F(InventoryTest, TheCaseScreenBuildsItsGridAfterItsFirstFrame) {
    const std::vector<std::string> entries = {"0-0-1", "1-2-0", soldMarker, "0-0-1", "3-4-0"};
    load(entries);
    test::TestWorld cases;
    cases.useShippedScenes();
    cases.store.setInt("inv_count", static_cast<int32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) cases.store.setString("InvId" + std::to_string(i), entries[i]);
    SceneManager::of(cases.engine).loadSceneNow(0);
    cases.frames(1);
    Inventory& hidden = *cases.engine.findComponent<Inventory>();
    EXPECT_TRUE(hidden.slots.empty());
    EXPECT_EQ(hidden.inventorySlots->childCount(), 0u);
    cases.frames(1);
    ASSERT_EQ(hidden.slots.size(), inv().slots.size());
    for (size_t k = 0; k < 4; ++k) {
        ASSERT_EQ(hidden.slots[k]->childCount(), slot(k).childCount()) << k;
        if (slot(k).childCount() == 0) continue;
        const Item& shown = *slot(k).child(0)->getComponent<Item>();
        const Item& built = *hidden.slots[k]->child(0)->getComponent<Item>();
        EXPECT_EQ(hidden.slots[k]->child(0)->name, slot(k).child(0)->name) << k;
        EXPECT_EQ(built._number, shown._number) << k;
        EXPECT_EQ(built.stackedEntries, shown.stackedEntries) << k;
    }
    EXPECT_EQ(hidden.idInventory, inv().idInventory);
    EXPECT_EQ(hidden.totalValue->text, inv().totalValue->text);
}

TEST_F(InventoryTest, SoldAndUnreadableEntriesLeaveNoHole) {
    load({"0-0-1", soldMarker, "2-1-0", "", "garbage"});
    EXPECT_EQ(slot(0).child(0)->name, "0-0-1");
    EXPECT_EQ(slot(1).child(0)->name, "2-1-0");
    // Slot and entry number differ here. The view sits in slot 1 but stands for entry 2, and a
    // sale has to go by the entry.
    EXPECT_EQ(slot(1).child(0)->getComponent<Item>()->_number, 2);
    EXPECT_EQ(slot(2).childCount(), 0u);
    // The list keeps the sold and unreadable entries too, so that a position in it is still the
    // number of the stored entry.
    EXPECT_EQ(inv().idInventory.size(), 5u);
}

TEST_F(InventoryTest, TheFilterHidesOtherLevelsAndKeepsEmptySlots) {
    load({"0-0-0", "0-3-0", "1-3-1", "2-4-0"});
    // The level is the middle part of the id, so slots 1 and 2 match, and slots 0 and 3 hold other
    // levels.
    inv().SortItems(3);
    EXPECT_FALSE(slot(0).activeSelf());
    EXPECT_TRUE(slot(1).activeSelf());
    EXPECT_TRUE(slot(2).activeSelf());
    EXPECT_FALSE(slot(3).activeSelf());
    EXPECT_TRUE(slot(4).activeSelf()) << "empty slots stay";
    // Minus one stands for no filter.
    inv().SortItems(-1);
    for (size_t k = 0; k < 5; ++k) EXPECT_TRUE(slot(k).activeSelf()) << k;
}

// Sold entries ("e-e-e" would parse as weapon 0-0-0) and ids of no weapon add nothing; a
// stack counts once per entry and shows its one weapon's price.
TEST_F(InventoryTest, TheValueAddsUpEveryUnsoldWeaponAndEachStackShowsItsPrice) {
    load({"0-0-0", "2-3-1", soldMarker, "0-0-0", "9-9-9", "2-3-1", "0-0-0"});
    const float blue = cs().casesList[0].caseWeaponBlue[0].itemPrice;
    const float red = cs().casesList[2].caseWeaponRed[1].itemPrice;
    // "0-0-0" is stored three times and "2-3-1" twice. The sold marker and "9-9-9" add nothing.
    EXPECT_EQ(inv().totalValue->text, moneyText(3 * blue + 2 * red));
    auto price = [](Object& view) { return view.find("Price")->getComponent<Text>()->text; };
    EXPECT_EQ(price(*slot(0).child(0)), moneyText(blue));
    EXPECT_EQ(price(*slot(1).child(0)), moneyText(red));
    EXPECT_EQ(price(*slot(2).child(0)), "") << "an id of no weapon has no price";
}

TEST_F(InventoryTest, AFilterThatShowsNoWeaponSaysSo) {
    struct Row {
        std::vector<std::string> entries;
        int32_t level;
        bool none;
    };
    const Row rows[] = {{{"0-0-0", "1-3-0"}, 3, false},
                        {{"0-0-0", "1-3-0"}, 4, true},
                        {{"0-0-0"}, -1, false},
                        {{soldMarker}, -1, true},
                        {{}, 2, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        world.store.deleteAll();
        load(r.entries);
        EXPECT_FALSE(inv().noneShown->activeSelf());
        inv().SortItems(r.level);
        EXPECT_EQ(inv().noneShown->activeSelf(), r.none);
    }
}

// Each order puts the piles first to last by its key, leaves no hole before the last pile,
// keeps the filter, and never touches a stored entry; the kept order gives back the grid as
// it was filled.
TEST_F(InventoryTest, SortingMovesOnlyTheViews) {
    std::mt19937 rng(3);
    std::vector<std::string> entries;
    for (int n = 0; n < 60; ++n) {
        int32_t c = static_cast<int32_t>(rng() % 8), l = static_cast<int32_t>(rng() % 5),
                w = static_cast<int32_t>(rng() % 3);
        entries.push_back(n % 9 == 4 ? std::string(soldMarker) : fillItemId(c, l, w));
    }
    load(entries);
    auto names = [this] {
        std::vector<std::string> v;
        for (auto& r : inv().slots) v.push_back(r->childCount() ? r->child(0)->name : "");
        return v;
    };
    const std::vector<std::string> filled = names();
    struct Key {
        Inventory::Order order;
        // The pile's key: piles go from the highest key down.
        std::function<double(const Item&)> key;
    };
    const Key keys[] = {
        {Inventory::Price,
         [this](const Item& i) {
             const auto* w = cs().weapon(i._case, i._lvl, i._id);
             return w ? w->itemPrice : 0.f;
         }},
        {Inventory::Rarity, [](const Item& i) { return i._lvl; }},
        {Inventory::Newest, [](const Item& i) { return i._number; }},
        {Inventory::Kept,
         [](const Item& i) { return -(i.stackedEntries.empty() ? i._number : i.stackedEntries.front()); }},
    };
    inv().SortItems(2);
    for (const Key& k : keys) {
        SCOPED_TRACE(Inventory::orderNames[k.order]);
        inv().SortBy(k.order);
        EXPECT_EQ(inv().orderLabel->text, Inventory::orderNames[k.order]);
        double before = std::numeric_limits<double>::infinity();
        bool ended = false;
        for (auto& r : inv().slots) {
            if (r->childCount() == 0) {
                ended = true;
                continue;
            }
            EXPECT_FALSE(ended) << "a hole before a pile";
            const Item& item = *r->child(0)->getComponent<Item>();
            EXPECT_LE(k.key(item), before);
            before = k.key(item);
            EXPECT_EQ(r->activeSelf(), item._lvl == 2) << "the filter stays";
        }
    }
    EXPECT_EQ(names(), filled);
    for (size_t n = 0; n < entries.size(); ++n)
        EXPECT_EQ(world.store.getString(numberedKey("InvId", static_cast<int32_t>(n))), entries[n]);
}

TEST_F(InventoryTest, AFullGridLeavesTheNextDifferentWeaponUnseen) {
    // Builds 101 different ids. Eight cases with five levels and two weapons give 80, and the
    // third weapon of the lower three levels supplies the other 21. For 101 entries the grid has
    // 100 slots, so exactly one weapon finds no place.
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

TEST_F(InventoryTest, PressingAStackOpensTheSellPanelForItsLastEntry) {
    load({"0-1-2", "0-1-2"});
    pressAt(slot(0).worldRect().center());
    EXPECT_TRUE(cs().sellPanel->activeSelf());
    // This is the number of the entry that a confirm would sell: 1, the later of the two.
    EXPECT_EQ(CasesSort::shared(world.engine).iNum, 1);
    EXPECT_EQ(cs().sName, "0-1-2");
    // Level 1 is the purple list, and 2 is the weapon's position in it.
    float price = cs().casesList[0].caseWeaponPurple[2].itemPrice;
    EXPECT_EQ(cs().priceSell->text, moneyText(price));
    EXPECT_EQ(cs().spriteSell->sprite, cs().casesList[0].caseWeaponPurple[2].itemSprite);
}

TEST_F(InventoryTest, SellingMarksOnlyItsOwnEntryAndPaysTheCataloguePrice) {
    world.store.setFloat("Balance", 1);
    load({"0-0-0", "0-1-2", "0-0-0"});
    slot(0).child(0)->getComponent<Item>()->OnClick();
    float price = cs().casesList[0].caseWeaponBlue[0].itemPrice;
    cs().SellThisItem();
    world.frames(2);
    EXPECT_EQ(world.store.getString("InvId2"), soldMarker);
    EXPECT_EQ(world.store.getString("InvId0"), "0-0-0");
    EXPECT_EQ(world.store.getInt("inv_count"), 3);
    EXPECT_FLOAT_EQ(world.store.getFloat("Balance"), 1 + price);
    EXPECT_EQ(SceneManager::of(world.engine).activeBuildIndex(), 1);
    EXPECT_EQ(count(*slot(0).child(0)), "1") << "the reloaded grid no longer shows the sold one";
    EXPECT_EQ(slot(0).child(0)->getComponent<Item>()->_number, 0);
}

TEST_F(InventoryTest, AConfirmForAnEntryThatChangedDoesNothing) {
    world.store.setFloat("Balance", 1);
    load({"0-0-0"});
    slot(0).child(0)->getComponent<Item>()->OnClick();
    // The panel was opened for "0-0-0", and the entry under the same number is now another weapon.
    // The confirm has to compare the two, or it would sell a weapon the player never saw in the
    // panel.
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
    // A height of zero would leave the view invisible. The repair resets both axes, so the width
    // goes from 0.5 to 1 as well.
    view.rect.scale = {0.5f, 0};
    world.frames(1);
    EXPECT_EQ(view.rect.scale, (Vec2{1, 1}));

    // Loading never places a sold view, so one is made by hand and given the marker as its name.
    Object* sold = world.engine.instantiate(*inv().itemTemplate, {0, 0}, &slot(5));
    sold->name = soldMarker;
    // The reference turns false once the object is destroyed, where a plain pointer would dangle.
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
    // The pointer aims at places on screen, which is why the layout is brought up to date first.
    in.pointer = a.worldRect().center();
    in.pointerDown = in.pointerHeld = true;
    world.frames(1);
    // While it is dragged, the view hangs under the canvas and not under its slot.
    EXPECT_EQ(a.parent(), inv().canvas.get()) << "the pressed view follows the pointer";
    in.pointer = slot(5).worldRect().center();
    world.frames(2);
    in.pointerHeld = false;
    in.pointerUp = true;
    world.frames(1);
    EXPECT_EQ(a.parent(), &slot(5));
    EXPECT_FALSE(cs().sellPanel->activeSelf()) << "a drag is not a press";
    // The view has to take the pointer again after the drop, or it could be neither pressed nor
    // dragged a second time.
    EXPECT_TRUE(a.getComponent<Image>()->raycastTarget);
}

// A drag stores where every weapon lies; the order "arranged" puts them back there after
// reloads, a sale leaves its slot empty, a new drop takes the first free slot, and another
// order leaves the arrangement stored for the next time it is chosen.
TEST_F(InventoryTest, AnArrangementOutlivesReloadsKeepsSalesAndOtherOrders) {
    load({"0-0-0", "1-0-0", "2-0-0"});
    inv().ToggleArrange();
    Object& a = *slot(0).child(0);
    Input& in = world.engine.input();
    world.engine.ensureLayout();
    in.pointer = a.worldRect().center();
    in.pointerDown = in.pointerHeld = true;
    world.frames(1);
    in.pointer = slot(5).worldRect().center();
    world.frames(2);
    in.pointerHeld = false;
    in.pointerUp = true;
    world.frames(1);
    EXPECT_EQ(world.store.getString(Inventory::arrangedKey), ";1;2;;;0");
    EXPECT_EQ(world.store.getInt(Inventory::orderKey), Inventory::Arranged);
    EXPECT_EQ(inv().orderLabel->text, Inventory::orderNames[Inventory::Arranged]);

    auto names = [this] {
        std::vector<std::string> v;
        for (size_t k = 0; k < 6; ++k) v.push_back(slot(k).childCount() ? slot(k).child(0)->name : "");
        return v;
    };
    using Names = std::vector<std::string>;
    SceneManager::of(world.engine).loadSceneNow(1);
    world.frames(2);
    EXPECT_EQ(names(), (Names{"", "1-0-0", "2-0-0", "", "", "0-0-0"})) << "after a restart";

    world.store.setString("InvId3", "3-0-0");
    world.store.setInt("inv_count", 4);
    world.store.setString("InvId1", soldMarker);
    SceneManager::of(world.engine).loadSceneNow(1);
    world.frames(2);
    EXPECT_EQ(names(), (Names{"3-0-0", "", "2-0-0", "", "", "0-0-0"})) << "a new drop in the first free slot";

    inv().SortBy(Inventory::Price);
    EXPECT_NE(names(), (Names{"3-0-0", "", "2-0-0", "", "", "0-0-0"}));
    EXPECT_EQ(world.store.getString(Inventory::arrangedKey), ";1;2;;;0") << "kept while another order shows";
    for (int k = 0; k < 3; ++k) inv().NextOrder();
    EXPECT_EQ(inv().order, Inventory::Arranged);
    EXPECT_EQ(names(), (Names{"3-0-0", "", "2-0-0", "", "", "0-0-0"}));
}

// Identical weapons left in two slots stay apart; a weapon named nowhere joins a stack left
// whole, and takes the first free slot beside one left apart.
TEST_F(InventoryTest, AnArrangementCanPartAStack) {
    world.store.setString(Inventory::arrangedKey, "0;;2;4");
    world.store.setInt(Inventory::orderKey, Inventory::Arranged);
    load({"0-0-0", "1-0-0", "0-0-0", "0-0-0", "2-0-0", "2-0-0"});
    auto entries = [this](size_t k) {
        std::vector<int32_t> v;
        for (auto& view : slot(k).children()) v.push_back(view->getComponent<Item>()->_number);
        return v;
    };
    using Entries = std::vector<int32_t>;
    EXPECT_EQ(entries(0), Entries{0});
    EXPECT_EQ(entries(1), Entries{1}) << "the first free slot, in entry order";
    EXPECT_EQ(entries(2), Entries{2});
    EXPECT_EQ(entries(3), Entries{5}) << "one view for the stack of entries 4 and 5";
    EXPECT_EQ(count(*slot(3).child(0)), "2");
    EXPECT_EQ(entries(4), Entries{3});
}

TEST(InventoryArrangement, ReadsSlotsAndEntries) {
    using Slots = std::vector<std::vector<int32_t>>;
    EXPECT_EQ(Inventory::parseArrangement(""), Slots{});
    EXPECT_EQ(Inventory::parseArrangement("0,2;;5"), (Slots{{0, 2}, {}, {5}}));
    EXPECT_EQ(Inventory::parseArrangement(";7"), (Slots{{}, {7}}));
    EXPECT_EQ(Inventory::parseArrangement("x;-1;03,4"), (Slots{{}, {}, {4}}))
        << "pieces the game never writes are passed over";
}

// The grid scrolls, and a drag that starts on a selected weapon is the weapon's alone: the
// grid stays put under it and the weapon lands in the slot under the pointer, above or below.
TEST_F(InventoryTest, ArrangingInAScrolledGridLandsUnderThePointer) {
    std::vector<std::string> entries;
    for (int c = 0; c < 6; ++c)
        for (int l = 0; l < 5; ++l) entries.push_back(fillItemId(c, l, 0));
    load(entries);
    Object& grid = *inv().inventorySlots;
    RectF view = grid.parent()->worldRect();
    float top = grid.rect.position.y;
    grid.rect.position.y += 300; // scrolled down a little
    world.frames(2);
    ASSERT_GT(grid.rect.position.y, top + 200) << "the grid is taller than its view";
    inv().ToggleArrange();

    // The first and last visible slot that hold a weapon: a drag down, then one back up.
    std::vector<size_t> shown;
    for (size_t k = 0; k < entries.size(); ++k)
        if (view.contains(slot(k).worldRect().center())) shown.push_back(k);
    ASSERT_GE(shown.size(), 8u);
    Input& in = world.engine.input();
    auto drag = [&](size_t from, size_t to) {
        Object& moved = *slot(from).child(0);
        float gridAt = grid.rect.position.y;
        dragAlong(slot(from).worldRect().center(), slot(to).worldRect().center(), 20);
        EXPECT_EQ(moved.parent(), &slot(to));
        EXPECT_EQ(grid.rect.position.y, gridAt) << "the grid did not scroll";
        world.frames(30);
        EXPECT_EQ(grid.rect.position.y, gridAt) << "nor glide after the drop";
    };
    {
        SCOPED_TRACE("down");
        drag(shown.front(), shown.back());
    }
    {
        SCOPED_TRACE("up");
        drag(shown.back(), shown.front());
    }
    // Out of arranging, the grid scrolls under a drag again.
    inv().ToggleArrange();
    float before = grid.rect.position.y;
    in.pointer = slot(shown.back()).worldRect().center();
    in.pointerDown = in.pointerHeld = true;
    world.frames(1);
    for (int i = 1; i <= 10; ++i) {
        in.pointer.y += 10;
        world.frames(1);
    }
    in.pointerHeld = false;
    in.pointerUp = true;
    world.frames(1);
    EXPECT_NE(grid.rect.position.y, before);
}

// A drag that starts on an empty slot scrolls the grid and picks nothing up: releasing it
// over a weapon leaves that weapon in its slot and stores no arrangement.
TEST_F(InventoryTest, ArrangingAReleaseWithoutAPressMovesNoWeapon) {
    const std::vector<std::string> entries = {"0-0-0", "1-0-0", "2-0-0", "3-0-0", "4-0-0"};
    load(entries);
    inv().ToggleArrange();
    world.engine.ensureLayout();
    std::vector<Vec2> placed;
    for (size_t k = 0; k < entries.size(); ++k) placed.push_back(slot(k).child(0)->rect.position);
    // Along the second row, from its last, empty slot onto its first weapon.
    dragAlong(slot(7).worldRect().center(), slot(4).worldRect().center(), 10, 2);
    for (size_t k = 0; k < entries.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(slot(k).childCount(), 1u);
        EXPECT_EQ(slot(k).child(0)->name, entries[k]);
        EXPECT_EQ(slot(k).child(0)->rect.position, placed[k]);
        EXPECT_TRUE(slot(k).child(0)->getComponent<Image>()->raycastTarget);
    }
    EXPECT_FALSE(world.store.hasKey(Inventory::arrangedKey));
    EXPECT_FALSE(cs().sellPanel->activeSelf());
}

// Dragging the top of a stack takes one weapon, as if the slot held a pile of views: the rest
// stays, and dropping onto another weapon sends that slot's first view back.
TEST_F(InventoryTest, ArrangingTakesOneWeaponOffAStack) {
    // Slot 0 starts as one view for entries 0, 1 and 2, and slot 1 holds entry 3.
    load({"0-0-0", "0-0-0", "0-0-0", "1-0-0"});
    inv().ToggleArrange();
    Input& in = world.engine.input();
    world.engine.ensureLayout();
    in.pointer = slot(0).worldRect().center();
    in.pointerDown = in.pointerHeld = true;
    world.frames(1);
    in.pointer = slot(1).worldRect().center();
    world.frames(2);
    in.pointerHeld = false;
    in.pointerUp = true;
    world.frames(2);

    // What a player can tell about a view, plus the entry it stands for. The comparison lets whole
    // slots be checked at once.
    struct Seen {
        std::string name, count;
        int32_t number;
        bool operator==(const Seen&) const = default;
    };
    // Lists the children in their order, bottom to top.
    auto seen = [&](Object& s) {
        std::vector<Seen> out;
        for (auto& v : s.children()) out.push_back({v->name, count(*v), v->getComponent<Item>()->_number});
        return out;
    };
    // Entry 2 left the stack. Entries 0 and 1 now have a view each, with the counts 1 and 2 they
    // had when they were added, and entry 3 came back from slot 1 on top of them.
    EXPECT_EQ(seen(slot(0)), (std::vector<Seen>{{"0-0-0", "1", 0}, {"0-0-0", "2", 1}, {"1-0-0", "1", 3}}));
    // The moved view keeps the label 3 from its old pile, although it is now alone in the slot.
    EXPECT_EQ(seen(slot(1)), (std::vector<Seen>{{"0-0-0", "3", 2}}));
    EXPECT_FALSE(cs().sellPanel->activeSelf());

    // The views left behind are pressable: the top one of slot 0 is now the weapon that came back.
    inv().ToggleArrange();
    pressAt(slot(0).worldRect().center());
    EXPECT_TRUE(cs().sellPanel->activeSelf());
    // Entry 3 came back last and so lies on top, where the press finds it.
    EXPECT_EQ(CasesSort::shared(world.engine).iNum, 3);
}

// The placement as the grid is described: every slot visited from the last down to the
// first, the last one that fits wins, one view per entry with the slot's count at that time.
struct PlainView {
    std::string name;
    std::string count;
    int32_t number;
    Sprite sprite;
    std::string price; // the template's price label when the entry was placed
};
using PlainGrid = std::vector<std::vector<PlainView>>;

// Works out the expected grid the slow and plain way, with a view for each entry instead of one
// for each pile. The real grid is compared with the top and the bottom of these piles.
PlainGrid describedPlacement(const std::vector<std::string>& entries, size_t slotCount, const CasesSort& cs,
                             Sprite templateSprite) {
    PlainGrid slots(slotCount);
    // Lives outside the loop on purpose: an id that names no weapon takes the picture of the last
    // entry that did, or the template's if there was none yet.
    Sprite sprite = templateSprite;
    for (size_t n = 0; n < entries.size(); ++n) {
        const std::string& id = entries[n];
        if (id == soldMarker) continue;
        auto parsed = parseItemId(id);
        if (!parsed) continue;
        // Starts empty for each entry, unlike the sprite, so an unknown weapon never shows the
        // price of another.
        std::string price;
        // A level outside 0 to 4 is not looked up at all, but the entry still takes a slot.
        if (parsed->level >= 0 && parsed->level <= 4)
            if (const auto* w = cs.weapon(parsed->caseIndex, parsed->level, parsed->weapon)) {
                sprite = w->itemSprite;
                price = moneyText(w->itemPrice);
            }
        std::vector<PlainView>* target = nullptr;
        // The index is tested before it is lowered, so the walk covers slotCount - 1 down to 0
        // without wrapping. Later finds replace earlier ones, so the lowest fitting slot wins.
        // Piles fill up from slot 0, which means an empty slot never lies before a matching pile.
        for (size_t k = slotCount; k-- > 0;)
            if (slots[k].empty() || slots[k][0].name == id) target = &slots[k];
        // Without a fitting slot the entry is left out of the grid. The count is taken before the
        // push, so the second view of a pile gets 2.
        if (target) target->push_back({id, std::to_string(target->size() + 1), static_cast<int32_t>(n), sprite, price});
    }
    return slots;
}

// Random inventories around every slot-count threshold, with sold entries, unreadable ones,
// levels and weapons outside the catalogue, repeats and more weapons than slots.
TEST_F(InventoryTest, PlacementMatchesTheSlotBySlotWalk) {
    load({});
    const Sprite templateSprite = inv().itemTemplate->getComponent<Image>()->sprite;
    std::mt19937 rng(16);
    auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const int32_t sizes[] = {0, 1, 2, 3, 20, 49, 50, 51, 120, 149, 150, 151, 349, 350, 351, 700, 1500};
    for (int32_t entryCount : sizes)
        for (int trial = 0; trial < 3; ++trial) {
            const size_t slotCount = static_cast<size_t>(Inventory::slotCountFor(entryCount));
            // Sometimes fewer weapons than slots, sometimes more.
            const size_t distinct = 1 + below(slotCount + 60);
            std::vector<std::string> pool;
            for (size_t i = 0; i < distinct; ++i) {
                const int32_t c = static_cast<int32_t>(below(9)), l = static_cast<int32_t>(below(6));
                const int32_t w = below(10) == 0 ? 300 + static_cast<int32_t>(i) : static_cast<int32_t>(below(12));
                pool.push_back(fillItemId(c, l == 5 ? 7 : l, w));
            }
            std::vector<std::string> entries;
            for (int32_t n = 0; n < entryCount; ++n) {
                const size_t roll = below(100);
                entries.push_back(roll < 12   ? std::string(soldMarker)
                                  : roll < 14 ? std::string()
                                  : roll < 15 ? std::string("garbage")
                                              : pool[below(pool.size())]);
            }
            SCOPED_TRACE(testing::Message()
                         << entryCount << " entries over " << distinct << " weapons, trial " << trial);
            load(entries);
            const PlainGrid want = describedPlacement(entries, slotCount, cs(), templateSprite);
            ASSERT_EQ(inv().slots.size(), slotCount);
            size_t shown = 0;
            for (size_t k = 0; k < slotCount; ++k) {
                const auto& pile = want[k];
                ASSERT_EQ(slot(k).childCount(), pile.empty() ? 0u : 1u) << "slot " << k;
                if (pile.empty()) continue;
                ++shown;
                Object& view = *slot(k).child(0);
                const Item& item = *view.getComponent<Item>();
                const auto parsed = parseItemId(pile.back().name);
                EXPECT_EQ(view.name, pile.back().name) << "slot " << k;
                EXPECT_EQ(count(view), pile.back().count) << "slot " << k;
                EXPECT_EQ(item._number, pile.back().number) << "slot " << k;
                EXPECT_EQ(view.getComponent<Image>()->sprite, pile.back().sprite) << "slot " << k;
                EXPECT_EQ(view.find("Price")->getComponent<Text>()->text, pile.front().price) << "slot " << k;
                EXPECT_EQ(std::tuple(item._case, item._lvl, item._id),
                          std::tuple(parsed->caseIndex, parsed->level, parsed->weapon));
                std::vector<int32_t> under;
                for (size_t i = 0; i + 1 < pile.size(); ++i) under.push_back(pile[i].number);
                EXPECT_EQ(item.stackedEntries, under) << "slot " << k;
            }
            // Every unsold entry of a catalogue weapon counts, seen or not.
            double value = 0;
            for (const auto& id : entries)
                if (auto parsed = parseItemId(id); parsed && id != soldMarker)
                    if (const auto* w = cs().weapon(parsed->caseIndex, parsed->level, parsed->weapon))
                        value += w->itemPrice;
            EXPECT_EQ(inv().totalValue->text, shortMoneyText(static_cast<float>(value)));
            // A press on the first slot sells what the top of its pile would.
            if (shown > 0) {
                CasesSort::shared(world.engine).iNum = -1;
                pressAt(slot(0).worldRect().center());
                EXPECT_EQ(CasesSort::shared(world.engine).iNum, want[0].back().number);
            }
        }
}

// "0-4-999" parses but names no catalogue weapon: after viewing a real one, the panel must not
// offer the price of that one, and the confirm must pay nothing.
TEST_F(InventoryTest, AnEntryNamingNoCatalogueWeaponCannotBeSold) {
    // The first id names a weapon that is not there, the second a case that is not there.
    for (const char* unknown : {"0-4-999", "99-0-0"}) {
        SCOPED_TRACE(unknown);
        world.store.setFloat("Balance", 1);
        load({"0-4-0", unknown});
        // Shows a real weapon first, so that the panel holds a price, a picture and a working
        // button that the next opening could wrongly keep.
        slot(0).child(0)->getComponent<Item>()->OnClick();
        ASSERT_EQ(cs().priceSell->text, moneyText(cs().weapon(0, 4, 0)->itemPrice));
        ASSERT_TRUE(cs().sellButton->interactable);
        // Closed again, so that finding it open further down is the work of the second click.
        cs().sellPanel->setActive(false);

        slot(1).child(0)->getComponent<Item>()->OnClick();
        EXPECT_TRUE(cs().sellPanel->activeSelf());
        EXPECT_EQ(cs().priceSell->text, CasesSort::unknownItemText);
        EXPECT_FALSE(cs().spriteSell->sprite) << "no picture of another weapon";
        EXPECT_FALSE(cs().spriteSell->object().activeSelf());
        EXPECT_FALSE(cs().sellButton->interactable) << "the panel offers no sale";
        // Called directly, past the disabled button, since the confirm has to refuse on its own as
        // well.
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
    SceneManager::of(world.engine).loadSceneNow(1);
    world.engine.findByName("Canvas")->find("Panels/InventoryPanel")->setActive(true);
    world.frames(2);
    EXPECT_EQ(inv().slots.size(), 80u);
    EXPECT_EQ(inv().idInventory, (std::vector<std::string>{"0-0-0", "1-0-0"}));
    EXPECT_EQ(slot(1).child(0)->name, "1-0-0");
}

} // namespace
} // namespace cr
