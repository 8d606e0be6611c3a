#include <gtest/gtest.h>

#include "game/Collection.h"
#include "game/Journal.h"
#include "platform/core/Log.h"
#include "platform/storage/MemorySettingsStore.h"
#include "platform/storage/SqliteSettingsStore.h"
#include "platform/storage/TempDir.h"
#include "support/KilledChild.h"

namespace cr {
namespace {

// Two blue weapons and one of every other rarity: six in all.
CasesSort::Case smallCase() {
    CasesSort::Case c;
    c.caseWeaponBlue.resize(2);
    c.caseWeaponPurple.resize(1);
    c.caseWeaponPink.resize(1);
    c.caseWeaponRed.resize(1);
    c.caseWeaponYellow.resize(1);
    c.keyPrice = 2.5f;
    return c;
}

TEST(Collection, StoredTextReadsOnlyInTheCaseShape) {
    const auto sizes = Collection::sizesOf(smallCase());
    const auto read = Collection::parse("10-1-0-0-1", sizes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(), "10-1-0-0-1");
    EXPECT_EQ(read->count(), 3);
    EXPECT_EQ(read->size(), 6);
    EXPECT_TRUE(read->has(0, 0));
    EXPECT_FALSE(read->has(0, 1));
    EXPECT_TRUE(read->has(4, 0));
    EXPECT_FALSE(read->has(4, 1)) << "beyond the gold list";
    EXPECT_FALSE(read->has(5, 0)) << "no such level";
    for (const char* bad : {"", "10-1-0-0", "10-1-0-0-1-", "100-1-0-0-1", "1-1-0-0-1", "10-1-0-0-2", "10-1-0-0-1x",
                            "10+1-0-0-1", "10--1-0-0"})
        EXPECT_FALSE(Collection::parse(bad, sizes)) << bad;
    EXPECT_EQ(Collection::emptyFor(sizes).text(), "00-0-0-0-0");
}

TEST(Collection, ASaveFromBeforeCollectionsReadsTheKeptWeaponsOffItsEntriesAndJournal) {
    MemorySettingsStore s;
    const CasesSort::Case c = smallCase();
    // Case 2: one weapon still held, one kept and sold since (only the journal knows it), one
    // left at its drop; case 1's weapon counts for case 1 only.
    s.setInt("inv_count", 3);
    s.setString("InvId0", "2-0-1");
    s.setString("InvId1", soldMarker);
    s.setString("InvId2", "1-4-0");
    JournalTable& journal = JournalTable::of(s);
    const auto row = [](int32_t caseIndex, const char* item, int32_t entry, JournalFate fate) {
        JournalRow r;
        r.time = "2026-12-23 21:55:30";
        r.caseIndex = caseIndex;
        r.item = item;
        r.entry = entry;
        r.fate = fate;
        return r;
    };
    journal.add(row(2, "2-0-1", 0, JournalFate::Kept));
    journal.add(row(2, "2-3-0", 1, JournalFate::Sold));
    journal.add(row(2, "2-4-0", -1, JournalFate::Left));
    journal.add(row(1, "1-4-0", 2, JournalFate::Kept));
    EXPECT_EQ(Collection::of(s, c, 2).text(), "01-0-0-1-0");
    EXPECT_EQ(Collection::of(s, c, 1).text(), "00-0-0-0-1");
    EXPECT_FALSE(s.hasKey("Collected2")) << "reading stores nothing";

    // The next keep from the case stores what was read with the new weapon; from then on the
    // stored collection holds, whatever the entries say.
    Collection::keep(s, c, ItemId{2, 2, 0});
    EXPECT_EQ(s.getString("Collected2"), "01-0-1-1-0");
    s.setString("InvId0", soldMarker);
    EXPECT_EQ(Collection::of(s, c, 2).text(), "01-0-1-1-0");
    // A stored text of another shape (a catalogue changed since) is read off the save again.
    s.setString("Collected2", "1-1-1-1-1");
    EXPECT_EQ(Collection::of(s, c, 2).text(), "01-0-0-1-0");
    // A weapon beyond the case's lists changes nothing.
    s.setString("Collected2", "00-0-0-0-0");
    Collection::keep(s, c, ItemId{2, 1, 1});
    EXPECT_EQ(s.getString("Collected2"), "00-0-0-0-0");
}

TEST(Collection, TheRewardIsPaidOnceForACompleteCollection) {
    constexpr const char* paidAt = "2026-12-24 10:00:00";
    MemorySettingsStore s;
    const CasesSort::Case c = smallCase();
    s.setFloat("Balance", 1);
    s.setString("Collected0", "11-1-1-1-0");
    EXPECT_FALSE(Collection::claim(s, c, 0, paidAt)) << "one weapon missing";
    EXPECT_FLOAT_EQ(s.getFloat("Balance"), 1);
    EXPECT_FALSE(Collection::paid(s, 0));

    Collection::keep(s, c, ItemId{0, 4, 0});
    EXPECT_TRUE(Collection::of(s, c, 0).complete());
    EXPECT_TRUE(Collection::claim(s, c, 0, paidAt));
    EXPECT_FLOAT_EQ(s.getFloat("Balance"), 1 + 10 * 2.5f);
    // The reward's row, with the balance before it, in the commit of the payment.
    const JournalTable& journal = JournalTable::of(s);
    ASSERT_EQ(journal.size(), 1u);
    JournalRow paid;
    paid.kind = JournalKind::Collection;
    paid.time = paidAt;
    paid.caseIndex = 0;
    paid.balance = 1;
    paid.coins = 25'000'000;
    EXPECT_EQ(*journal.row(0), paid);
    EXPECT_EQ(journal.figures(26).rewards, 25'000'000);
    EXPECT_EQ(journal.figures(26).keysSpent, 0) << "a reward spends no key";
    EXPECT_TRUE(Collection::paid(s, 0));
    EXPECT_EQ(s.getInt(Collection::completedKey), 1);

    EXPECT_FALSE(Collection::claim(s, c, 0, paidAt)) << "paid once";
    EXPECT_EQ(JournalTable::of(s).size(), 1u) << "a refused claim writes no row";
    EXPECT_FLOAT_EQ(s.getFloat("Balance"), 1 + 10 * 2.5f);
    EXPECT_EQ(s.getInt(Collection::completedKey), 1);
    EXPECT_FALSE(Collection::paid(s, 1)) << "each case on its own";
}

// A game killed as it pays a collection's reward, before or after the commit of that frame:
// the file holds the payment with its journal row, or neither.
TEST(Collection, AKillLeavesThePaymentWithItsRowOrNeither) {
    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "committed" : "not committed");
        test::TempDir dir;
        const auto file = dir.path / "settings.sqlite3";
        ASSERT_TRUE(test::killedAfter([&] {
            static Log log;
            SettingsStore* store = SqliteSettingsStore::open(file, log, StoreMode::Play).release();
            store->setFloat("Balance", 1);
            store->setString("Collected0", "11-1-1-1-1");
            store->commit();
            if (!Collection::claim(*store, smallCase(), 0, "2026-12-24 10:00:00")) _exit(2);
            if (committed) store->commit();
        }));
        Log log;
        const auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
        EXPECT_EQ(Collection::paid(*store, 0), committed);
        EXPECT_FLOAT_EQ(store->getFloat("Balance"), committed ? 26 : 1);
        const JournalTable& journal = JournalTable::of(*store);
        ASSERT_EQ(journal.size(), committed ? 1u : 0u);
        if (committed) {
            EXPECT_EQ(journal.row(0)->kind, JournalKind::Collection);
            EXPECT_EQ(journal.row(0)->coins, 25'000'000);
            EXPECT_EQ(journal.figures(26).rewards, 25'000'000) << "kept in the file's figures too";
        }
    }
}

} // namespace
} // namespace cr
