/*
 * Checks the daily claim without a scene or a clock: the date is always passed in. A DailyStreak
 * holds the last claimed day and the length of the row, and claimOn turns these and today's date
 * into a new row length or no claim. The amount follows from that length alone. The last test goes
 * through a settings store instead, and feeds what stored reads back into claimOn.
 */
#include <gtest/gtest.h>

#include <limits>

#include "menus/DailyReward.h"
#include "platform/storage/MemorySettingsStore.h"

namespace cr {
namespace {

CalendarDate date(int y, int m, int d) { return CalendarDate{y, m, d}; }

TEST(DailyStreak, ClaimsAcrossMonthAndYearEndsAndMissedDays) {
    struct Case {
        const char* what;
        std::optional<CalendarDate> last;
        int32_t streak;
        CalendarDate today;
        // The row length after the claim, or nullopt when today gives no claim, as on the same day
        // or an earlier one.
        std::optional<int32_t> claim;
    };
    const Case cases[] = {
        {"first claim ever", std::nullopt, 0, date(2026, 3, 5), 1},
        {"the next day", date(2026, 3, 5), 1, date(2026, 3, 6), 2},
        {"same day again", date(2026, 3, 5), 3, date(2026, 3, 5), std::nullopt},
        {"one day missed", date(2026, 3, 5), 4, date(2026, 3, 7), 1},
        {"end of a 31-day month", date(2026, 1, 31), 2, date(2026, 2, 1), 3},
        {"end of a 30-day month", date(2026, 4, 30), 2, date(2026, 5, 1), 3},
        {"end of February", date(2026, 2, 28), 5, date(2026, 3, 1), 6},
        {"February 28 in a leap year is not its end", date(2024, 2, 28), 5, date(2024, 3, 1), 1},
        {"leap day", date(2024, 2, 29), 5, date(2024, 3, 1), 6},
        {"end of the year", date(2026, 12, 31), 6, date(2027, 1, 1), 7},
        {"the row goes on past day 7", date(2026, 12, 31), 7, date(2027, 1, 1), 8},
        {"a missed day over the year end", date(2026, 12, 30), 6, date(2027, 1, 1), 1},
        {"the same day of the next month", date(2026, 3, 5), 3, date(2026, 4, 5), 1},
        {"the same day of the next year", date(2026, 3, 5), 3, date(2027, 3, 5), 1},
        {"the clock set back", date(2026, 3, 5), 3, date(2026, 3, 4), std::nullopt},
        {"a row at its limit stays there", date(2026, 3, 5), std::numeric_limits<int32_t>::max(), date(2026, 3, 6),
         std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) {
        DailyStreak row;
        row.last = c.last;
        row.streak = c.streak;
        EXPECT_EQ(row.claimOn(c.today), c.claim) << c.what;
    }
}

TEST(DailyStreak, PaysMoreEachDayUpToTheSeventh) {
    // The amounts are written as multiples of dayAmount, so a new day amount keeps this test
    // valid; a new cap after day 7 does not.
    const float tenth = DailyStreak::dayAmount;
    EXPECT_FLOAT_EQ(DailyStreak::amount(1), tenth);
    EXPECT_FLOAT_EQ(DailyStreak::amount(2), 2 * tenth);
    EXPECT_FLOAT_EQ(DailyStreak::amount(7), 7 * tenth);
    EXPECT_FLOAT_EQ(DailyStreak::amount(8), 7 * tenth);
    EXPECT_FLOAT_EQ(DailyStreak::amount(std::numeric_limits<int32_t>::max()), 7 * tenth);
}

TEST(DailyStreak, ReadsTheStoredDayAndRowAsTheGameWritesThem) {
    MemorySettingsStore s;
    EXPECT_FALSE(DailyStreak::stored(s).last);
    s.setString(DailyStreak::dayKey, "2026-12-31");
    s.setInt(DailyStreak::streakKey, 4);
    const DailyStreak row = DailyStreak::stored(s);
    ASSERT_TRUE(row.last);
    EXPECT_EQ(*row.last, date(2026, 12, 31));
    EXPECT_EQ(row.streak, 4);
    // A damaged day reads as none: the next claim starts a row instead of failing.
    for (const char* bad : {"", "2026-02-30", "2026-13-01", "2026-1-05", "+026-01-05", "2026-01-05x", "0000-01-01"}) {
        // The stored row is still 4 here. A claim of 1 rather than 5 shows that a row without a
        // readable day is not continued.
        s.setString(DailyStreak::dayKey, bad);
        EXPECT_FALSE(DailyStreak::stored(s).last) << bad;
        EXPECT_EQ(DailyStreak::stored(s).claimOn(date(2026, 3, 5)), 1) << bad;
    }
}

} // namespace
} // namespace cr
