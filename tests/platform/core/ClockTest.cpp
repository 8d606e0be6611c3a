/*
 * Pins the calendar and clock rules: which dates are real, how moments map to text and back, and
 * how a Clock mixes values set by hand with the machine's local time. Each test builds its own
 * Clock or Engine, so a date set in one never leaks into another. Where the machine's time is
 * read, the tests compare with samples taken around the call or check only the form of the text,
 * since the value differs on each run.
 */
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
    // tm_year counts from 1900 and tm_mon from 0, so 5 March 2026 arrives as 126, 2, 5 and needs
    // both offsets; tm_mday already starts at 1.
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
    // If midnight passes between the read and this fresh sample, the read still equals the older
    // one in `after`.
    EXPECT_TRUE(local == localToday() || local == after) << local.text();
}

// Moments count the calendar's seconds from 1970, and read back from their text.
TEST(ClockTest, MomentsAndTheirTexts) {
    // 86401 is one day of 86400 seconds plus one second. The row for -1 makes the conversion round
    // down to the previous day for moments before 1970 instead of towards zero.
    const struct {
        const char* text;
        int64_t moment;
    } rows[] = {
        {"1970-01-01 00:00:00", 0},
        {"1970-01-02 00:00:01", 86401},
        {"1969-12-31 23:59:59", -1},
        {"2000-03-01 00:00:00", 951868800},
        {"2024-02-29 12:30:00", 1709209800},
        {"2026-03-05 10:20:00", 1772706000},
        {"0001-01-01 00:00:00", -62135596800},
        {"9999-12-31 23:59:59", 253402300799},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(momentOf(r.text), r.moment) << r.text;
        EXPECT_EQ(momentText(r.moment), r.text) << r.moment;
    }
    // Text that is out of range, uses another separator, lacks a digit or a part, or ends in a
    // stray character yields no value rather than an exception or a partly read moment.
    for (const char* bad : {"2026-02-30 10:00:00", "2026-03-05 24:00:00", "2026-03-05 10:60:00", "2026-03-05 10:00:60",
                            "2026-03-05T10:00:00", "2026-03-05 10:00", "2026-3-05 10:00:00", "", "soon",
                            "2026-03-05 10:00:0x", "0000-01-01 00:00:00"})
        EXPECT_EQ(momentOf(bad), std::nullopt) << bad;
}

TEST(ClockTest, ASetTimeOfDayHoldsWithTheDate) {
    Clock clock;
    clock.set(CalendarDate{2026, 3, 5});
    clock.setTimeOfDay(10 * 3600 + 7 * 60 + 31);
    EXPECT_EQ(clock.now(), "2026-03-05 10:07:31");
    EXPECT_EQ(clock.moment(), *momentOf("2026-03-05 10:07:31"));
    clock.set(CalendarDate{2026, 3, 6});
    EXPECT_EQ(clock.now(), "2026-03-06 10:07:31");
    // The day's seconds run from 0 to 86399, so 86400 and -1 lie just outside. The refused calls
    // leave 10:07:31 in place.
    EXPECT_THROW(clock.setTimeOfDay(86400), std::invalid_argument);
    EXPECT_THROW(clock.setTimeOfDay(-1), std::invalid_argument);
    EXPECT_EQ(clock.now(), "2026-03-06 10:07:31");
    clock.setTimeOfDay(std::nullopt);
    const std::string local = clock.now();
    EXPECT_EQ(local.substr(0, 11), "2026-03-06 ") << "the date stays, the time is the machine's";
    EXPECT_TRUE(momentOf(local)) << local;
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
