#include "harness/Ledger.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace cr {
namespace {

// Two cases of one weapon each rarity; three keys each to begin with; keys at 1.00 and 1.20; a
// first balance of 1.00; video rewards of 5.
CatalogueFacts catalogue() {
    CatalogueFacts c;
    c.levels = {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}};
    c.startKeys = 3;
    c.keyPrices = {1.0f, 1.2f};
    c.startBalance = 1.0f;
    return c;
}

StoredValue whole(long n) { return {"int", std::to_string(n)}; }
StoredValue money(const char* text) { return {"float", text}; }
StoredValue text(const char* t) { return {"string", t}; }

JournalRow row(int32_t caseIndex, const char* item, float price, int32_t entry, JournalFate fate) {
    JournalRow r;
    r.caseIndex = caseIndex;
    r.item = item;
    r.rarity = item[0] ? 1 : -1;
    r.price = price;
    r.entry = entry;
    r.fate = fate;
    return r;
}

// Three openings of case 0 (one key bought at 1.00): one drop left, one kept, one kept and
// sold for 2.50; two videos watched. Balance: 1 - 1 + 2.5 + 10 = 12.5.
struct Books {
    StoredSettings s = {
        {"key0", whole(1)},        {"key1", whole(3)},        {"achievement0", whole(3)}, {"inv_count", whole(2)},
        {"InvId0", text("0-1-0")}, {"InvId1", text("e-e-e")}, {"Balance", money("12.5")},
    };
    Journal journal = {row(0, "0-2-0", 0.4f, -1, JournalFate::Left), row(0, "0-1-0", 0.75f, 0, JournalFate::Kept),
                       row(0, "0-3-0", 2.5f, 1, JournalFate::Sold)};
};

TEST(LedgerBooks, ASoundStateHasNoProblemAndEachFaultIsNamed) {
    const struct {
        const char* fault;
        std::function<void(Books&)> plant;
        const char* problem; // in one of the lines reported; "" for no problem
    } rows[] = {
        {"none", [](Books&) {}, ""},
        {"an untouched first start",
         [](Books& b) {
             b = Books{{}, {}};
         },
         ""},
        {"a sale that does not pay", [](Books& b) { b.s["Balance"] = money("10"); },
         "the balance 10.00 is not the first 1.00 plus the sales 2.50 minus the keys bought 1.00"},
        {"a key bought for nothing", [](Books& b) { b.s["key1"] = whole(4); }, "is not the first 1.00"},
        {"money from nowhere", [](Books& b) { b.s["Balance"] = money("12.75"); }, "(0.2500 off)"},
        {"a key spent without its row",
         [](Books& b) {
             b.s["key1"] = whole(2);
             b.s["achievement0"] = whole(4);
         },
         "case 1: 0 rows, but 1 more of its keys are gone: a key was spent without its row"},
        {"an opening counted without its row", [](Books& b) { b.s["achievement0"] = whole(4); },
         "\"achievement0\" counts 4 openings, the journal has 3 rows"},
        {"a sold row whose entry still holds the weapon", [](Books& b) { b.s["InvId1"] = text("0-3-0"); },
         "journal row 3 (0-3-0, sold, entry 1): the entry holds \"0-3-0\", not \"e-e-e\""},
        {"a kept row whose entry was sold", [](Books& b) { b.s["InvId0"] = text("e-e-e"); },
         "journal row 2 (0-1-0, kept, entry 0): the entry holds \"e-e-e\", not \"0-1-0\""},
        {"an entry without its row",
         [](Books& b) {
             b.s["InvId2"] = text("1-0-0");
             b.s["inv_count"] = whole(3);
         },
         "\"InvId2\" = 1-0-0 has no kept row in the journal"},
        {"two rows naming one entry", [](Books& b) { b.journal[2].entry = 0; },
         "journal row 3 (0-3-0, sold, entry 0) names an entry another row names"},
        {"a left row naming an entry", [](Books& b) { b.journal[0].entry = 5; },
         "journal row 1 (0-2-0, left, entry 5) was left but names an entry"},
    };
    for (const auto& r : rows) {
        Books b;
        r.plant(b);
        const std::vector<std::string> problems = booksProblems(b.s, b.journal, catalogue());
        if (!*r.problem) {
            EXPECT_TRUE(problems.empty()) << r.fault << ": " << (problems.empty() ? "" : problems[0]);
            continue;
        }
        std::string all;
        for (const auto& p : problems) all += p + "\n";
        EXPECT_NE(all.find(r.problem), std::string::npos) << r.fault << ": " << all;
    }
}

// A journal written in a transaction of its own shows in the state text, so a kill between
// the two leaves a state that no frame ended with.
TEST(LedgerBooks, TheStateTextHoldsTheJournalButNotItsClock) {
    Books b;
    const std::string state = stateText(b.s, b.journal);
    Journal later = b.journal;
    later[0].time = "2026-12-31 01:00:00";
    EXPECT_EQ(stateText(b.s, later), state);
    later.pop_back();
    EXPECT_NE(stateText(b.s, later), state);
}

} // namespace
} // namespace cr
