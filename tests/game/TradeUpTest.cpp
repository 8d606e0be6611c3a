/*
 * Checks the trade of ten kept weapons for one of the next rarity, from the list of possible
 * results to a contract cut short by a kill. keepAll fills a store with entries and their journal
 * rows, inputsOf reads them back as contract inputs, and those inputs feed outcomes, draw and
 * sign. The inputs are taken at one moment and the store may change after it, which the signing
 * test uses to see that a contract no longer matching the store is refused. The logic runs on the
 * in-memory store; the kill test needs the SQLite one, because its file has to outlive the process
 * that wrote it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <unistd.h>

#include "game/Catalogue.h"
#include "game/Collection.h"
#include "game/Journal.h"
#include "game/TradeUp.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/resources/Resources.h"
#include "platform/storage/MemorySettingsStore.h"
#include "platform/storage/SqliteSettingsStore.h"
#include "platform/storage/TempDir.h"
#include "support/KilledChild.h"

namespace cr {
namespace {

// Loaded on the first call and kept for the whole run, so the references that shipped() and
// grading() hand out stay valid and later tests do not read the assets again.
const Catalogue& shippedCatalogue() {
    static const Catalogue catalogue = Catalogue::load(Resources(CASEROLL_SOURCE_ASSETS), Catalogue::shippedFile);
    return catalogue;
}
const std::vector<CasesSort::Case>& shipped() { return shippedCatalogue().cases; }
const Grading& grading() { return shippedCatalogue().grading; }

// Stores `ids` as kept entries 0, 1, ... with the given wears, each with its journal row.
void keepAll(SettingsStore& s, const std::vector<std::pair<std::string, float>>& kept) {
    // Entry n gets journal row n as long as the journal starts empty, and the signing and kill
    // tests look rows up by that number.
    for (size_t n = 0; n < kept.size(); ++n) {
        const auto entry = static_cast<int32_t>(n);
        s.setString(numberedKey("InvId", entry), kept[n].first);
        DropIdentity identity;
        identity.wear = kept[n].second;
        storeIdentity(s, entry, identity);
        JournalRow row;
        row.time = "2026-12-23 21:55:30";
        row.item = kept[n].first;
        // The parsed id is used without a check, so a test may pass only ids that parse; the sold
        // marker would pass here as 0-0-0.
        row.caseIndex = parseItemId(row.item)->caseIndex;
        row.rarity = parseItemId(row.item)->level;
        row.entry = entry;
        row.fate = JournalFate::Kept;
        JournalTable::of(s).add(row);
    }
    // The count is set, not added to: a test that stores a further entry by hand has to raise it
    // itself.
    s.setInt("inv_count", static_cast<int32_t>(kept.size()));
}

// Differs from the time keepAll gives its rows, so a test can tell that the contract's row took
// the time handed to sign.
constexpr const char* signedAt = "2026-12-24 09:15:00";

// Each of the entries 0 to count - 1 must still hold a weapon. TradeUp::input gives nothing for a
// sold one, and the result is dereferenced unchecked, so call this before the entries are signed
// away.
std::vector<TradeUp::Input> inputsOf(const SettingsStore& s, int32_t count) {
    std::vector<TradeUp::Input> in;
    for (int32_t n = 0; n < count; ++n) in.push_back(*TradeUp::input(s, shipped(), grading(), n));
    return in;
}

// Seven blue drops of case 0 and three of case 2, wears from 0.05 to 0.95.
std::vector<std::pair<std::string, float>> sevenAndThree() {
    // Weapon numbers run 0, 1, 2 and start over, so ids repeat (entries 0 and 3 are both 0-0-0)
    // while the entry numbers stay distinct. The wears average 0.05 + 0.1 * 4.5 = 0.5.
    std::vector<std::pair<std::string, float>> kept;
    for (int i = 0; i < 10; ++i) kept.emplace_back(fillItemId(i < 7 ? 0 : 2, 0, i % 3), 0.05f + 0.1f * i);
    return kept;
}

// A case's share is its part of the ten inputs, 0.7 or 0.3 here, and is split evenly over that
// case's purple weapons. The input weapons themselves do not matter, only how many come from each
// case.
TEST(TradeUp, ResultsComeFromTheInputsCasesInProportionWithTheirMeanWear) {
    MemorySettingsStore s;
    keepAll(s, sevenAndThree());
    const auto in = inputsOf(s, 10);
    const auto outcomes = TradeUp::outcomes(shipped(), grading(), in);
    const auto& purple0 = shipped()[0].caseWeaponPurple;
    const auto& purple2 = shipped()[2].caseWeaponPurple;
    // Each purple weapon of both cases is listed once, even though seven inputs point to the same
    // case.
    ASSERT_EQ(outcomes.size(), purple0.size() + purple2.size());
    double sum = 0, expected = 0;
    for (const auto& o : outcomes) {
        ASSERT_TRUE(o.id.caseIndex == 0 || o.id.caseIndex == 2);
        EXPECT_EQ(o.id.level, 1);
        const auto& list = o.id.caseIndex == 0 ? purple0 : purple2;
        const double share = o.id.caseIndex == 0 ? 0.7 : 0.3;
        EXPECT_NEAR(o.chance, share / static_cast<double>(list.size()), 1e-12);
        const auto& w = list[static_cast<size_t>(o.id.weapon)];
        // The mean wear is 0.5: halfway through the result's own range.
        EXPECT_NEAR(o.identity.wear, w.wearLow + 0.5f * (w.wearHigh - w.wearLow), 1e-5);
        EXPECT_FALSE(o.identity.tallied);
        EXPECT_FLOAT_EQ(o.price, o.identity.price(grading(), w.itemPrice));
        sum += o.chance;
        expected += o.chance * o.price;
    }
    // The shares of the two cases have to use up the whole probability, or the expected value
    // below would be off as well.
    EXPECT_NEAR(sum, 1, 1e-12);
    EXPECT_NEAR(TradeUp::expectedValue(outcomes), expected, 1e-9);
}

// The result's wear is low + mean * (high - low). With the range 0.2 to 0.6, a mean of 0.25 gives
// 0.2 + 0.25 * 0.4 = 0.3.
TEST(TradeUp, WearMapsTheMeanIntoTheResultsRangeOpenAtItsTop) {
    CasesSort::Item result;
    result.wearLow = 0.2f;
    result.wearHigh = 0.6f;
    // Only the wears are filled in; ids and entry numbers keep their defaults, as resultWear is
    // judged here on the wears alone.
    const auto inputsWorn = [](float wear) {
        std::vector<TradeUp::Input> in(TradeUp::inputs);
        for (auto& i : in) i.identity.wear = wear;
        return in;
    };
    EXPECT_FLOAT_EQ(TradeUp::resultWear(inputsWorn(0), result), 0.2f);
    EXPECT_FLOAT_EQ(TradeUp::resultWear(inputsWorn(0.25f), result), 0.3f);
    // The greatest float below 1 is the hardest case: plain float rounding could lift the result
    // onto 0.6 itself, which the range excludes.
    EXPECT_LT(TradeUp::resultWear(inputsWorn(std::nextafter(1.0f, 0.0f)), result), 0.6f);
    auto mixed = inputsWorn(0);
    // Five inputs at 0.8 and five at 0 give 0.2 + 0.4 * 0.4 = 0.36, so the wears are averaged and
    // not taken from one input.
    for (size_t i = 0; i < 5; ++i) mixed[i].identity.wear = 0.8f; // mean 0.4
    EXPECT_NEAR(TradeUp::resultWear(mixed, result), 0.36f, 1e-6);
}

// Every row of the table alters a contract that was valid just before, so a refusal comes from
// that change. outcomes has to refuse the same sets as valid, by returning an empty list.
TEST(TradeUp, OnlyTenEntriesOfOneRarityFromBlueToRedMakeAContract) {
    MemorySettingsStore s;
    keepAll(s, sevenAndThree());
    auto ten = inputsOf(s, 10);
    ASSERT_TRUE(TradeUp::valid(shipped(), ten));
    struct Case {
        const char* what;
        void (*change)(std::vector<TradeUp::Input>&);
    };
    const Case cases[] = {
        {"nine", [](std::vector<TradeUp::Input>& in) { in.pop_back(); }},
        {"eleven", [](std::vector<TradeUp::Input>& in) { in.push_back(in.back()); }},
        {"one entry twice", [](std::vector<TradeUp::Input>& in) { in[9].entry = in[0].entry; }},
        {"mixed rarities", [](std::vector<TradeUp::Input>& in) { in[3].id.level = 1; }},
        {"gold has no next rarity",
         [](std::vector<TradeUp::Input>& in) {
             // Gold is level 4, the last one, so no higher list exists to draw a result from.
             for (auto& i : in) i.id = ItemId{0, 4, 0};
         }},
    };
    // Each change works on a fresh copy; otherwise the faults would pile up and a later row would
    // prove nothing.
    for (const Case& c : cases) {
        auto in = ten;
        c.change(in);
        EXPECT_FALSE(TradeUp::valid(shipped(), in)) << c.what;
        EXPECT_TRUE(TradeUp::outcomes(shipped(), grading(), in).empty()) << c.what;
    }
    // The ten now share a single id and are still valid: inputs must differ in their entry number,
    // not in their weapon.
    auto red = ten;
    for (auto& i : red) i.id = ItemId{1, 3, 0};
    EXPECT_TRUE(TradeUp::valid(shipped(), red)) << "red gives gold";
}

// Over many contracts, each result comes as often as the panel's chance says.
TEST(TradeUp, MeasuredChancesMatchTheShownOnes) {
    MemorySettingsStore s;
    keepAll(s, sevenAndThree());
    const auto in = inputsOf(s, 10);
    const auto outcomes = TradeUp::outcomes(shipped(), grading(), in);
    // A fixed seed keeps the counts the same from run to run, so the test does not fail now and
    // then by chance.
    Random r;
    r.seed(29);
    constexpr int contracts = 200000;
    std::map<std::string, int> seen;
    for (int i = 0; i < contracts; ++i) {
        const TradeUp::Outcome o = TradeUp::draw(r, shipped(), grading(), in);
        ++seen[fillItemId(o.id.caseIndex, o.id.level, o.id.weapon)];
    }
    int counted = 0;
    for (const auto& o : outcomes) {
        // A result that was never drawn gets a count of 0 here and then fails the comparison with
        // its mean. For a chance of 0.1 the mean is 20000 and sd about 134, so the count may be
        // off by some 670.
        const int n = seen[fillItemId(o.id.caseIndex, o.id.level, o.id.weapon)];
        counted += n;
        // Five standard deviations of a binomial count: a fair draw fails about once in
        // three million runs per result.
        const double mean = o.chance * contracts, sd = std::sqrt(contracts * o.chance * (1 - o.chance));
        EXPECT_NEAR(n, mean, 5 * sd) << fillItemId(o.id.caseIndex, o.id.level, o.id.weapon);
    }
    // Only draws matching a listed result were added up, so a single draw of anything else leaves
    // the sum short.
    EXPECT_EQ(counted, contracts) << "a result outside the shown ones";
}

// Runs one contract through a refusal, a success and a repeat on the same store. The same inputs
// are used each time, so the different answers come from what the store holds.
TEST(TradeUp, SigningTradesTheTenAndKeepsTheResultOrChangesNothing) {
    MemorySettingsStore s;
    keepAll(s, sevenAndThree());
    s.setString("InvId10", "5-2-0"); // an entry the contract leaves alone
    s.setInt("inv_count", 11);
    const auto in = inputsOf(s, 10);
    Random r;
    r.seed(3);

    // An input sold since it was picked: nothing changes.
    s.setString("InvId4", soldMarker);
    // The inputs were read before the sale, so sign must compare them with the store again, and
    // before it writes anything: entry 0 comes ahead of the sold one and still has to be intact.
    EXPECT_FALSE(TradeUp::sign(s, shipped(), grading(), in, r, signedAt));
    EXPECT_EQ(s.getString("InvId0"), sevenAndThree()[0].first);
    EXPECT_EQ(s.getInt("inv_count"), 11);
    EXPECT_EQ(JournalTable::of(s).size(), 10u) << "no row for a contract not signed";
    s.setString("InvId4", sevenAndThree()[4].first);

    // Gives the contract's row a balance other than zero to record.
    s.setFloat("Balance", 4.5f);
    // The result goes into the entry numbered by the old count, 11, and the count then becomes 12.
    // The ten traded entries keep their numbers.
    const std::optional<int32_t> made = TradeUp::sign(s, shipped(), grading(), in, r, signedAt);
    ASSERT_EQ(made, 11);
    for (int32_t n = 0; n < 10; ++n) {
        EXPECT_EQ(s.getString(numberedKey("InvId", n)), soldMarker) << n;
        EXPECT_FALSE(s.hasKey(numberedKey(wearPrefix, n))) << n;
        // The sold marker reads as weapon 0-0-0 to a plain parse: no input for another contract.
        EXPECT_FALSE(TradeUp::input(s, shipped(), grading(), n)) << n;
        EXPECT_EQ(JournalTable::of(s).row(static_cast<size_t>(n))->fate, JournalFate::Traded) << n;
    }
    EXPECT_EQ(s.getString("InvId10"), "5-2-0");
    EXPECT_EQ(s.getInt("inv_count"), 12);
    const auto id = parseItemId(s.getString("InvId11"));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->level, 1);
    // The inputs were copied out before signing, so they still yield the list of possible results
    // although their entries are now sold.
    const auto outcomes = TradeUp::outcomes(shipped(), grading(), in);
    const auto shown = std::find_if(outcomes.begin(), outcomes.end(), [&](const TradeUp::Outcome& o) {
        return o.id.caseIndex == id->caseIndex && o.id.weapon == id->weapon;
    });
    ASSERT_NE(shown, outcomes.end());
    EXPECT_FLOAT_EQ(storedIdentity(s, 11).wear, shown->identity.wear);
    // The contract's own row: what it gained, where it went, and the ten it signed away; the
    // luck figures still count the ten openings alone.
    const JournalTable& journal = JournalTable::of(s);
    ASSERT_EQ(journal.size(), 11u);
    const JournalRow contract = *journal.row(10);
    EXPECT_EQ(contract.kind, JournalKind::TradeUp);
    EXPECT_EQ(contract.time, signedAt);
    EXPECT_EQ(contract.item, s.getString("InvId11"));
    EXPECT_EQ(contract.caseIndex, id->caseIndex);
    EXPECT_EQ(contract.rarity, 1);
    EXPECT_FLOAT_EQ(contract.price, shown->price);
    EXPECT_FLOAT_EQ(contract.wear, shown->identity.wear);
    EXPECT_FLOAT_EQ(contract.balance, 4.5f);
    EXPECT_EQ(contract.entry, 11);
    EXPECT_EQ(contract.fate, JournalFate::Kept);
    EXPECT_EQ(contract.given, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(contract.coins, 0);
    // Two numberings meet here: entry 11 belongs to row 10, because entry 10 was stored by hand
    // without a row.
    EXPECT_EQ(journal.keptRowOfEntry(11), 10u);
    const JournalFigures f = journal.figures(4.5f);
    EXPECT_EQ(f.keysSpent, 10);
    EXPECT_EQ(f.openings, 10);
    EXPECT_EQ(f.perRarity[1], 0) << "the gained weapon is no drop";
    EXPECT_EQ(f.soldValue, 0) << "the ten were signed away, and no sale paid for them";
    // The figures the journal reports must agree with a full recount of its rows, the contract's
    // row included.
    EXPECT_EQ(f, journal.recount(4.5f));
    EXPECT_TRUE(Collection::of(s, shipped()[static_cast<size_t>(id->caseIndex)], id->caseIndex).has(1, id->weapon));
    // One, not two: the refused attempt above was not counted.
    EXPECT_EQ(s.getInt(TradeUp::signedKey), 1);
    EXPECT_FALSE(TradeUp::sign(s, shipped(), grading(), in, r, signedAt)) << "the ten are gone";
}

// A game killed while it signs, before or after the commit of that frame: the file holds the
// ten inputs as they were, or the ten sold, the new weapon and the contract's row, never a
// part of either.
TEST(TradeUp, AKillLeavesTheTenInputsOrTheNewWeapon) {
    for (const bool committed : {false, true}) {
        test::TempDir dir;
        const auto file = dir.path / "settings.sqlite3";
        ASSERT_TRUE(test::killedAfter([&] {
            // The log is static and the store is released from its owner, so neither is destroyed
            // when the lambda returns. The child must end as a kill leaves it, without an orderly
            // close of the store.
            static Log log;
            SettingsStore* store = SqliteSettingsStore::open(file, log, StoreMode::Play).release();
            keepAll(*store, sevenAndThree());
            // Puts the ten inputs into the file first, so that both runs have a complete earlier
            // state to fall back to.
            store->commit();
            Random r;
            r.seed(5);
            // A refused signing leaves the child through _exit, which runs no destructors or exit
            // handlers.
            if (!TradeUp::sign(*store, shipped(), grading(), inputsOf(*store, 10), r, signedAt)) _exit(2);
            if (committed) store->commit();
        }));

        Log log;
        const auto store = SqliteSettingsStore::open(file, log, StoreMode::Play);
        for (int32_t n = 0; n < 10; ++n)
            EXPECT_EQ(store->getString(numberedKey("InvId", n)),
                      committed ? std::string(soldMarker) : sevenAndThree()[static_cast<size_t>(n)].first)
                << n << (committed ? " committed" : " not committed");
        // There is no eleventh entry in this test, so the new weapon takes number 10 and the count
        // goes from 10 to 11.
        EXPECT_EQ(store->getInt("inv_count"), committed ? 11 : 10);
        EXPECT_EQ(store->hasKey("InvId10"), committed);
        const JournalTable& journal = JournalTable::of(*store);
        ASSERT_EQ(journal.size(), committed ? 11u : 10u);
        EXPECT_EQ(journal.row(0)->fate, committed ? JournalFate::Traded : JournalFate::Kept);
        // Either the contract's row at index 10 or, without the commit, the last of the ten
        // openings at index 9.
        const std::optional<JournalRow> last = journal.row(journal.size() - 1);
        ASSERT_TRUE(last);
        EXPECT_EQ(last->kind, committed ? JournalKind::TradeUp : JournalKind::Opening);
        if (committed) {
            EXPECT_EQ(last->entry, 10);
            EXPECT_EQ(last->item, store->getString("InvId10"));
            EXPECT_EQ(last->given.size(), 10u);
        }
    }
}

} // namespace
} // namespace cr
