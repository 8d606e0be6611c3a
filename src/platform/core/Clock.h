#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cr {

struct CalendarDate {
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to the length of the month
    auto operator<=>(const CalendarDate&) const = default;
    // "2026-03-05"
    std::string text() const;
};

// Days in that month of the Gregorian calendar; 0 for a month outside 1 to 12.
int daysInMonth(int year, int month);
// Year 1 to 9999, a month 1 to 12 and a day that month has.
bool isCalendarDate(const CalendarDate& d);

// "2026-03-05": four, two and two digits naming a day the calendar has; none for anything else.
std::optional<CalendarDate> calendarDateOf(std::string_view text);
// Days from 1970-01-01 in the proleptic Gregorian calendar.
int64_t daysSinceEpoch(const CalendarDate& d);

// A moment of the local calendar as seconds from 1970-01-01 00:00:00 of it (no time zone:
// the clock's own count), and its text "2026-03-05 14:07:31". A text of another form, or of
// a day or time the calendar does not have, is none.
std::optional<int64_t> momentOf(std::string_view text);
std::string momentText(int64_t moment);

// An engine's calendar: the local date of the machine, or a date set for a script or test,
// which holds until it is set again. Nothing else in the game asks the system for the date.
class Clock {
public:
    CalendarDate today() const;
    // The local time of day on today(): "2026-03-05 14:07:31".
    std::string now() const;
    // Holds `date` from now on; none goes back to the local date. Throws std::invalid_argument
    // for a date that is not in the calendar.
    void set(std::optional<CalendarDate> date);
    // now() as a moment.
    int64_t moment() const;
    // Holds the time of day, in seconds from midnight (0 to 86399), from now on; none goes
    // back to the local time. Throws std::invalid_argument for a second beyond the day.
    void setTimeOfDay(std::optional<int32_t> seconds);

private:
    int32_t timeOfDay() const;
    std::optional<CalendarDate> fixed;
    std::optional<int32_t> fixedTime;
};

} // namespace cr
