#include <gtest/gtest.h>

#include <limits>
#include <tuple>

#include "game/SavedState.h"
#include "platform/storage/MemorySettingsStore.h"

namespace cr {
namespace {

TEST(ItemId, MultiDigitIdSurvivesARoundTrip) {
    auto id = parseItemId("10-4-21");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->caseIndex, 10);
    EXPECT_EQ(id->level, 4);
    EXPECT_EQ(id->weapon, 21);
    EXPECT_EQ(fillItemId(id->caseIndex, id->level, id->weapon), "10-4-21");
}

struct ParseCase {
    const char* text;
    bool parses;
    int c, l, w;
};

TEST(ItemId, ReadingRules) {
    const ParseCase table[] = {
        {"2-0-13", true, 2, 0, 13},
        {"--2--0-13-", true, 2, 0, 13}, // empty pieces are dropped
        {"1-x-3", true, 1, 0, 3},       // a piece that does not parse reads as 0
        {"1-2a-3", true, 1, 0, 3},
        {"1-2-3-4", true, 1, 2, 3},     // only the first three pieces count
        {"99999999999-1-1", true, 0, 1, 1},
        {soldMarker, true, 0, 0, 0},
        {"1-2", false, 0, 0, 0},        // the game never writes these: readers skip them
        {"", false, 0, 0, 0},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.text);
        auto id = parseItemId(t.text);
        ASSERT_EQ(id.has_value(), t.parses);
        if (!id) continue;
        EXPECT_EQ(id->caseIndex, t.c);
        EXPECT_EQ(id->level, t.l);
        EXPECT_EQ(id->weapon, t.w);
    }
}

TEST(MoneyText, TwoDecimalsAPointAndNoThousandsSeparator) {
    const std::pair<float, const char*> table[] = {
        {0, "0.00 $"},       {1, "1.00 $"},        {12.5f, "12.50 $"}, {0.35f, "0.35 $"},
        {1000, "1000.00 $"}, {123456.78f, "123456.78 $"}, {-0.01f, "-0.01 $"},
    };
    for (auto [amount, text] : table) EXPECT_EQ(moneyText(amount), text) << amount;
}

TEST(Counters, SaturateAtTheInt32LimitsInsteadOfWrapping) {
    constexpr int32_t max = std::numeric_limits<int32_t>::max(), min = std::numeric_limits<int32_t>::min();
    const std::tuple<int32_t, int32_t, int32_t> table[] = {
        {max, 1, max}, {max - 1, 1, max}, {max, -1, max - 1}, {min, -1, min}, {min + 1, -5, min}, {2, -3, -1},
    };
    for (auto [a, b, sum] : table) EXPECT_EQ(saturatingAdd(a, b), sum) << a << " + " << b;

    MemorySettingsStore s;
    s.setInt("CasesAll", max);
    addToCounter(s, "CasesAll", 1);
    EXPECT_EQ(s.getInt("CasesAll"), max);
}

// The count as far as the stored entries bear it out.
TEST(InventoryCount, IsHeldBetweenZeroAndTheHighestStoredEntryPlusOne) {
    struct Row {
        std::vector<std::string> keys;
        int32_t stored, reads;
    };
    const Row rows[] = {
        {{"InvId0", "InvId1"}, 2, 2},
        {{"InvId0", "InvId1"}, 1, 1},                       // below the entries: as it stands
        {{"InvId0", "InvId1"}, -5, 0},
        {{"InvId0", "InvId4"}, 2147483647, 5},
        {{}, 10000000, 0},
        {{"InvId0", "InvId07", "InvId-5", "InvIdx"}, 100, 1}, // only keys as the game writes them
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        MemorySettingsStore s;
        s.setInt("inv_count", r.stored);
        for (const auto& k : r.keys) s.setString(k, "0-0-0");
        EXPECT_EQ(inventoryCount(s, inventoryEntries(s)), r.reads);
    }
}

} // namespace
} // namespace cr
