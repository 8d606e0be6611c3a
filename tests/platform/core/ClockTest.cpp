#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>

#include "platform/core/Engine.h"

namespace cr {
namespace {

CalendarDate localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

TEST(ClockTest, OnlyDaysTheMonthHasAreCalendarDates) {
    struct Row {
        CalendarDate date;
        bool valid;
    };
    const Row rows[] = {
        {{2024, 2, 29}, true},                          // leap year
        {{2023, 2, 29}, false}, {{1900, 2, 29}, false}, // a century is no leap year
        {{2000, 2, 29}, true},                          // unless it divides by 400
        {{2026, 4, 31}, false}, {{2026, 4, 30}, true},  {{2026, 12, 31}, true}, {{2026, 1, 0}, false},
        {{2026, 0, 10}, false}, {{2026, 13, 1}, false}, {{0, 1, 1}, false},     {{10000, 1, 1}, false},
        {{1, 1, 1}, true},      {{9999, 12, 31}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.date.text());
        EXPECT_EQ(isCalendarDate(r.date), r.valid);
    }
}

TEST(ClockTest, ReadsTheLocalDateUntilOneIsSetAndKeepsItsDateOnARefusedOne) {
    Clock clock;
    const CalendarDate before = localToday();
    const CalendarDate read = clock.today();
    const CalendarDate after = localToday(); // a run across midnight sees one of the two
    EXPECT_TRUE(read == before || read == after) << read.text();

    clock.set(CalendarDate{2026, 3, 5});
    EXPECT_EQ(clock.today().text(), "2026-03-05");
    EXPECT_THROW(clock.set(CalendarDate{2026, 2, 30}), std::invalid_argument);
    EXPECT_EQ(clock.today().text(), "2026-03-05");

    clock.set(std::nullopt);
    const CalendarDate local = clock.today();
    EXPECT_TRUE(local == localToday() || local == after) << local.text();
}

TEST(ClockTest, EachEngineKeepsItsOwnDate) {
    Engine a, b;
    a.clock().set(CalendarDate{2026, 3, 5});
    b.clock().set(CalendarDate{2026, 4, 6});
    EXPECT_EQ(a.clock().today().text(), "2026-03-05");
    EXPECT_EQ(b.clock().today().text(), "2026-04-06");
}

} // namespace
} // namespace cr
