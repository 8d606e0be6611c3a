#include <gtest/gtest.h>

#include <limits>
#include <optional>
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
        {"1-2-3-4", true, 1, 2, 3}, // only the first three pieces count
        {"99999999999-1-1", true, 0, 1, 1},
        {soldMarker, true, 0, 0, 0},
        {"1-2", false, 0, 0, 0}, // the game never writes these: readers skip them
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
        {0, "0.00 $"},
        {1, "1.00 $"},
        {12.5f, "12.50 $"},
        {0.35f, "0.35 $"},
        {1000, "1000.00 $"},
        {123456.78f, "123456.78 $"},
        {-0.01f, "-0.01 $"},
        // What rounds to zero reads as zero, whichever side it came from.
        {-1.2e-7f, "0.00 $"},
        {-0.004f, "0.00 $"},
        {0.004f, "0.00 $"},
    };
    for (auto [amount, text] : table) EXPECT_EQ(moneyText(amount), text) << amount;
}

TEST(MoneyText, TheShortFormKeepsTheLeadingDigitsAndThePowerOfTenOfLargeSums) {
    const std::pair<float, const char*> table[] = {
        {1.5f, "1.50 $"},
        {999999.94f, "999999.94 $"},
        {1e9f, "1.00e9 $"},
        {1.2345e10f, "1.23e10 $"},
        {1e20f, "1.00e20 $"},
        {9.999e20f, "1.00e21 $"},
        {std::numeric_limits<float>::max(), "3.40e38 $"},
        {-2.5e12f, "-2.50e12 $"},
    };
    for (auto [amount, text] : table) EXPECT_EQ(shortMoneyText(amount), text) << amount;
    // The journal's sums of many prices go past the greatest float.
    EXPECT_EQ(shortMoneyText(2.0 * std::numeric_limits<float>::max()), "6.81e38 $");
    EXPECT_EQ(shortMoneyText(-1e300), "-1.00e300 $");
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

// A stored balance the game cannot reckon with reads as 0, and a sum never runs off to
// infinity (which would then read as 0 and lose the money).
TEST(Balance, NonFiniteReadsAsZeroAndSumsHoldAtTheFloatLimits) {
    constexpr float max = std::numeric_limits<float>::max(), inf = std::numeric_limits<float>::infinity();
    struct Row {
        std::optional<float> stored; // none: absent
        float reads;
        float delta, after;
    };
    const Row rows[] = {
        {2.5f, 2.5f, 1.f, 3.5f},
        {-0.01f, -0.01f, 1.f, 0.99f}, // a cent short of a purchase is a balance play leaves
        {std::nullopt, 0, 1.f, 1.f},
        {std::numeric_limits<float>::quiet_NaN(), 0, 2.f, 2.f},
        {-inf, 0, 2.f, 2.f},
        {inf, 0, 1.f, 1.f},
        {max, max, 1e38f, max},
        {-max, -max, -1e38f, -max},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << (r.stored ? *r.stored : -1234.f) << " + " << r.delta);
        MemorySettingsStore s;
        if (r.stored) s.setFloat("Balance", *r.stored);
        EXPECT_EQ(storedBalance(s), r.reads);
        addToBalance(s, r.delta);
        EXPECT_EQ(s.getFloat("Balance"), r.after);
    }
}

TEST(KeyCount, NegativeReadsAsZeroAndAddsSaturate) {
    constexpr int32_t max = std::numeric_limits<int32_t>::max();
    struct Row {
        std::optional<int32_t> stored;
        int32_t reads, delta, after;
    };
    const Row rows[] = {
        {3, 3, -1, 2},      {std::nullopt, 0, 1, 1},
        {-5, 0, 1, 1},      {std::numeric_limits<int32_t>::min(), 0, 1, 1},
        {max, max, 1, max}, {0, 0, 4, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << (r.stored ? *r.stored : -1234) << " + " << r.delta);
        MemorySettingsStore s;
        if (r.stored) s.setInt("key6", *r.stored);
        EXPECT_EQ(keyCount(s, 6), r.reads);
        addKeys(s, 6, r.delta);
        EXPECT_EQ(s.getInt("key6"), r.after);
        EXPECT_FALSE(s.hasKey("key5")) << "only that case's count is touched";
    }
}

// The count as far as the stored entries bear it out.
TEST(InventoryCount, IsHeldBetweenZeroAndTheHighestStoredEntryPlusOne) {
    struct Row {
        std::vector<std::string> keys;
        int32_t stored, reads;
    };
    const Row rows[] = {
        {{"InvId0", "InvId1"}, 2, 2},
        {{"InvId0", "InvId1"}, 1, 1}, // below the entries: as it stands
        {{"InvId0", "InvId1"}, -5, 0},
        {{"InvId0", "InvId4"}, 2147483647, 5},
        {{}, 10000000, 0},
        {{"InvId0", "InvId07", "InvId-5", "InvIdx"}, 100, 1}, // only keys as the game writes them
        {{"InvId", "InvId-0", "InvId+3", "InvId 4", "InvId5x", "InvId00", "InvId2147483648"}, 100, 0},
        {{"InvId2147483647", "InvId9"}, 100, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        MemorySettingsStore s;
        s.setInt("inv_count", r.stored);
        for (const auto& k : r.keys) s.setString(k, "0-0-0");
        const std::vector<int32_t> entries = inventoryEntries(s);
        EXPECT_EQ(inventoryCount(s, entries), r.reads);
        EXPECT_EQ(inventoryCount(s), r.reads);
        EXPECT_EQ(highestInventoryEntry(s), entries.empty() ? std::nullopt : std::optional(entries.back()));
    }
}

// Looking entries up by number (a count near the number of keys) and listing the keys (a
// count far beyond them) visit the same entries: every stored one below the bounded count.
TEST(InventoryCount, EntriesByNumberAndByListingAreTheSame) {
    struct Row {
        std::vector<std::pair<std::string, int32_t>> entries; // key, kind: 0 string, 1 int
        int32_t stored;
    };
    const Row rows[] = {
        {{{"InvId0", 0}, {"InvId1", 0}, {"InvId2", 0}}, 3},
        {{{"InvId0", 0}, {"InvId2", 1}, {"InvId5", 0}}, 4},     // a gap, an int entry
        {{{"InvId1", 0}, {"InvId3", 0}}, 2147483647},           // far beyond: listed
        {{{"InvId0", 0}, {"InvId90", 0}, {"InvId07", 0}}, 200}, // beyond reach: listed
        {{{"InvId0", 0}, {"InvId9", 0}}, 70},                   // within reach: by number
        {{}, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        MemorySettingsStore s;
        s.setInt("inv_count", r.stored);
        for (const auto& [key, kind] : r.entries) {
            if (kind == 0) s.setString(key, key + "-id");
            else
                s.setInt(key, 7);
        }
        std::vector<std::pair<int32_t, std::string>> listed, visited;
        const int32_t count = inventoryCount(s, inventoryEntries(s));
        for (int32_t n : inventoryEntries(s))
            if (n < count) listed.emplace_back(n, s.getString(numberedKey("InvId", n)));
        forEachStoredEntry(s, [&](int32_t n, const std::string& id) { visited.emplace_back(n, id); });
        EXPECT_EQ(visited, listed);
    }
}

} // namespace
} // namespace cr
