#include <gtest/gtest.h>

#include <memory>

#include "game/CasesSort.h"
#include "game/Condition.h"
#include "game/Inventory.h"
#include "game/Journal.h"
#include "game/SavedState.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Graphics.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

// One stored entry: its item id, and its wear and tally when it has them.
struct Entry {
    std::string id;
    std::optional<float> wear = std::nullopt;
    std::optional<int32_t> tally = std::nullopt;
};

// A mixed inventory: one weapon in two conditions and with a tallied one, other rarities, a
// sold entry and one the catalogue does not have. Each kept entry has its journal row.
const std::vector<Entry> mixed = {{"0-0-1"},                // 0: blue, Scuffed (an entry from before conditions)
                                  {"0-0-1", 0.05f},         // 1: the same weapon, Mint: another stack
                                  {"0-1-2", 0.3f},          // 2: purple
                                  {"0-0-1"},                // 3: stacks with 0
                                  {soldMarker},             // 4
                                  {"0-0-1", 0.35f, 2},      // 5: tallied: a stack of its own
                                  {"0-9-9"},                // 6: no such weapon: never sold
                                  {"1-0-3", 0.8f},          // 7: blue of another case
                                  {"0-1-0", 0.12f, 1},      // 8: purple, tallied
                                  {"0-0-1", std::nullopt}}; // 9: stacks with 0 and 3

struct BulkSaleTest : ::testing::Test {
    std::unique_ptr<test::TestWorld> world = std::make_unique<test::TestWorld>();

    void load(test::TestWorld& w, const std::vector<Entry>& entries) {
        w.useShippedScenes();
        w.store.setFloat("Balance", 1.25f);
        w.store.setInt("inv_count", static_cast<int32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto n = static_cast<int32_t>(i);
            w.store.setString(numberedKey("InvId", n), entries[i].id);
            if (entries[i].wear) w.store.setFloat(numberedKey(wearPrefix, n), *entries[i].wear);
            if (entries[i].tally) w.store.setInt(numberedKey(tallyPrefix, n), *entries[i].tally);
            if (entries[i].id == soldMarker) continue;
            JournalRow row;
            row.item = entries[i].id;
            row.entry = n;
            row.fate = JournalFate::Kept;
            JournalTable::of(w.store).add(row);
        }
        SceneManager::of(w.engine).loadSceneNow(1);
        w.engine.findByName("Canvas")->find("Panels/InventoryPanel")->setActive(true);
        w.frames(2);
    }
    void load(const std::vector<Entry>& entries) { load(*world, entries); }
    static Inventory& inv(test::TestWorld& w) { return *w.engine.findComponent<Inventory>(); }
    static CasesSort& cs(test::TestWorld& w) { return *w.engine.findComponent<CasesSort>(); }
    Inventory& inv() { return inv(*world); }
    CasesSort& cs() { return cs(*world); }
    // What entry n sells for alone, as the sell panel shows it.
    float ownPrice(int32_t n) {
        const auto id = parseItemId(world->store.getString(numberedKey("InvId", n)));
        return storedIdentity(world->store, n)
            .price(cs().grading, cs().weapon(id->caseIndex, id->level, id->weapon)->itemPrice);
    }
    // The view of stored entry n, wherever its stack put it.
    static Item* viewOf(test::TestWorld& w, int32_t n) {
        for (auto& slot : inv(w).slots)
            for (auto& view : slot->children())
                if (auto* item = view->getComponent<Item>()) {
                    if (item->_number == n) return item;
                    for (int32_t under : item->stackedEntries)
                        if (under == n) return item;
                }
        return nullptr;
    }
};

TEST_F(BulkSaleTest, ARarityOrAStackChoosesItsUnsoldEntriesAndSumsTheirOwnPrices) {
    load(mixed);
    const struct {
        const char* what;
        Inventory::BulkSale sale;
        std::vector<int32_t> entries;
    } rows[] = {
        {"blue", Inventory::saleOfRarity(world->store, cs(), 0), {0, 1, 3, 5, 7, 9}},
        {"purple", Inventory::saleOfRarity(world->store, cs(), 1), {2, 8}},
        {"gold: none kept", Inventory::saleOfRarity(world->store, cs(), 4), {}},
        {"no rarity", Inventory::saleOfRarity(world->store, cs(), 9), {}},
        {"the Scuffed stack, from its first entry", Inventory::saleOfStack(world->store, cs(), 0), {0, 3, 9}},
        {"the Scuffed stack, from its last entry", Inventory::saleOfStack(world->store, cs(), 9), {0, 3, 9}},
        {"the Mint one alone", Inventory::saleOfStack(world->store, cs(), 1), {1}},
        {"the tallied one alone", Inventory::saleOfStack(world->store, cs(), 5), {5}},
        {"a sold entry", Inventory::saleOfStack(world->store, cs(), 4), {}},
        {"an unknown weapon", Inventory::saleOfStack(world->store, cs(), 6), {}},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.sale.entries, r.entries) << r.what;
        double total = 0;
        for (int32_t n : r.entries) total += ownPrice(n);
        EXPECT_DOUBLE_EQ(r.sale.total, total) << r.what;
    }
    // The prices are the drops' own: the Mint and the tallied one are worth more than the
    // catalogue price, which the two Scuffed ones fetch.
    const float catalogue = cs().casesList[0].caseWeaponBlue[1].itemPrice;
    EXPECT_FLOAT_EQ(ownPrice(0), catalogue);
    EXPECT_GT(ownPrice(1), catalogue);
    EXPECT_FLOAT_EQ(ownPrice(5), catalogue * cs().grading.tallied.priceFactor);
}

// The confirm says what goes, how many and what they pay; confirming leaves the store and
// the journal exactly as the sell panel's confirm would, one entry after another.
TEST_F(BulkSaleTest, SellingARarityLeavesWhatSellingEachOfItsEntriesLeaves) {
    load(mixed);
    inv().SortItems(0);
    ASSERT_TRUE(inv().sellAllRarity->activeSelf());
    inv().SellAllShown();
    ASSERT_TRUE(inv().bulkPanel->activeSelf());
    EXPECT_EQ(inv().bulkWhat->text, "Blue");
    EXPECT_EQ(inv().bulkCount->text, "Weapons: 6");
    const Inventory::BulkSale sale = Inventory::saleOfRarity(world->store, cs(), 0);
    EXPECT_EQ(inv().bulkTotal->text, moneyText(static_cast<float>(sale.total)));
    inv().ConfirmSellAll();
    world->frames(2);

    test::TestWorld single;
    load(single, mixed);
    for (int32_t n : sale.entries) {
        viewOf(single, n)->OnClick();
        // A stack's press offers its last entry: the one to sell is put on the panel.
        const auto id = *parseItemId(single.store.getString(numberedKey("InvId", n)));
        cs(single).SellItem(id.caseIndex, id.level, id.weapon, n);
        cs(single).SellThisItem();
        single.frames(2);
    }
    EXPECT_EQ(world->store.all(), single.store.all());
    EXPECT_EQ(world->store.getFloat("Balance"), single.store.getFloat("Balance"));
    EXPECT_EQ(JournalTable::of(world->store).rows(), JournalTable::of(single.store).rows());
    for (int32_t n : {0, 1, 3, 5, 7, 9}) {
        EXPECT_EQ(world->store.getString(numberedKey("InvId", n)), soldMarker) << n;
        EXPECT_FALSE(world->store.hasKey(numberedKey(wearPrefix, n))) << n;
        EXPECT_FALSE(world->store.hasKey(numberedKey(tallyPrefix, n))) << n;
    }
    for (int32_t n : {2, 6, 8}) EXPECT_NE(world->store.getString(numberedKey("InvId", n)), soldMarker) << n;
    EXPECT_NEAR(world->store.getFloat("Balance"), 1.25 + sale.total, 0.001);
    EXPECT_EQ(SceneManager::of(world->engine).activeBuildIndex(), 1);
    EXPECT_FALSE(inv().bulkPanel->activeSelf()) << "the reloaded scene";
}

TEST_F(BulkSaleTest, AStackOffersItsSaleOnTheSellPanelOnlyWhenItHoldsMoreThanOne) {
    load(mixed);
    viewOf(*world, 0)->OnClick();
    ASSERT_TRUE(cs().sellPanel->activeSelf());
    ASSERT_TRUE(inv().sellAllStack->activeSelf());
    EXPECT_EQ(inv().sellAllStackLabel->text, "SELL ALL 3");
    viewOf(*world, 1)->OnClick();
    EXPECT_FALSE(inv().sellAllStack->activeSelf()) << "the Mint one is alone";

    viewOf(*world, 9)->OnClick();
    inv().SellAllStacked();
    EXPECT_EQ(inv().bulkCount->text, "Weapons: 3");
    EXPECT_EQ(inv().bulkWhat->text, "Wisp-7 | Soot Lines · Scuffed · 0.350");
    const Inventory::BulkSale sale = Inventory::saleOfStack(world->store, cs(), 9);
    inv().ConfirmSellAll();
    world->frames(2);
    for (int32_t n : {0, 3, 9}) EXPECT_EQ(world->store.getString(numberedKey("InvId", n)), soldMarker) << n;
    for (int32_t n : {1, 5}) EXPECT_EQ(world->store.getString(numberedKey("InvId", n)), "0-0-1") << n;
    EXPECT_NEAR(world->store.getFloat("Balance"), 1.25 + sale.total, 0.001);
    for (const JournalRow& row : JournalTable::of(world->store).rows())
        EXPECT_EQ(row.fate, row.entry == 0 || row.entry == 3 || row.entry == 9 ? JournalFate::Sold : JournalFate::Kept)
            << row.entry;
}

TEST_F(BulkSaleTest, CancellingOrAPanelThatNoLongerMatchesChangesNothing) {
    load(mixed);
    const auto before = world->store.all();
    const Journal rowsBefore = JournalTable::of(world->store).rows();
    inv().SortItems(1);
    inv().SellAllShown();
    ASSERT_TRUE(inv().bulkPanel->activeSelf());
    inv().CancelSellAll();
    EXPECT_FALSE(inv().bulkPanel->activeSelf());
    inv().ConfirmSellAll(); // nothing is offered any more
    world->frames(2);
    EXPECT_EQ(world->store.all(), before);
    EXPECT_EQ(JournalTable::of(world->store).rows(), rowsBefore);

    // The sell panel's entry changed under it: its stack is not offered.
    viewOf(*world, 9)->OnClick();
    world->store.setString("InvId9", "0-0-2");
    inv().SellAllStacked();
    EXPECT_FALSE(inv().bulkPanel->activeSelf());

    // The filter on all rarities offers no rarity's sale.
    inv().SortItems(-1);
    EXPECT_FALSE(inv().sellAllRarity->activeSelf());
    inv().SellAllShown();
    EXPECT_FALSE(inv().bulkPanel->activeSelf());
}

} // namespace
} // namespace cr
