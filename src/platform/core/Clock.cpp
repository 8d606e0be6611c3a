/*
 * Converts between calendar dates, days since 1970-01-01 and moments in seconds, and supplies the
 * current ones. Clock takes the date and the time of day from the system's local time unless set()
 * or setTimeOfDay() has fixed them, each independently of the other. moment() joins the two and
 * now() prints the result, so a moment counts local wall-clock seconds, not UTC.
 */
#include "platform/core/Clock.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace cr {

namespace {

constexpr int64_t secondsPerDay = 86400;

// Back from days since 1970-01-01: counted in eras of 400 years, which repeat exactly.
CalendarDate dateOfDays(int64_t days) {
    // Moves day 0 to 0000-03-01. With years that begin in March the leap day comes last, so the
    // month arithmetic needs no leap case.
    days += 719468;
    // Integer division rounds towards zero, so negative counts are shifted first to round down:
    // day -1 belongs to era -1, as its day 146096.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing: day 1460, the 29 February that ends the fourth
    // year, gives 1459 / 365 = 3 and stays in that year.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0. Day 306 gives 1532 / 153 = 10, which is January, and its day
    // is 306 - 306 + 1 = 1.
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1)};
}

} // namespace

// Counted in eras of 400 years, which repeat exactly.
int64_t daysSinceEpoch(const CalendarDate& d) {
    const int64_t y = d.year - (d.month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    // The reverse of the month step in dateOfDays: 1 January gives (153 * 10 + 2) / 5 + 1 - 1 =
    // 306.
    const int64_t dayOfYear = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Takes the exact width only: "2024-2-9" fails on its length, and "2023-02-29" passes the form but
// not isCalendarDate.
std::optional<CalendarDate> calendarDateOf(std::string_view text) {
    static constexpr std::string_view form = "0000-00-00";
    if (text.size() != form.size()) return std::nullopt;
    for (size_t i = 0; i < form.size(); ++i)
        if (form[i] == '0' ? text[i] < '0' || text[i] > '9' : text[i] != form[i]) return std::nullopt;
    const auto number = [&](size_t at, size_t digits) {
        int n = 0;
        for (size_t i = at; i < at + digits; ++i) n = n * 10 + (text[i] - '0');
        return n;
    };
    const CalendarDate d{number(0, 4), number(5, 2), number(8, 2)};
    if (!isCalendarDate(d)) return std::nullopt;
    return d;
}

std::optional<int64_t> momentOf(std::string_view text) {
    static constexpr std::string_view form = " 00:00:00";
    // A text under ten characters yields a shorter piece, which calendarDateOf refuses. The full
    // length is checked before the loop reads past the date.
    const std::optional<CalendarDate> d = calendarDateOf(text.substr(0, 10));
    if (!d || text.size() != 10 + form.size()) return std::nullopt;
    for (size_t i = 0; i < form.size(); ++i) {
        const char c = text[10 + i];
        if (form[i] == '0' ? c < '0' || c > '9' : c != form[i]) return std::nullopt;
    }
    const auto number = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    const int hour = number(11), minute = number(14), second = number(17);
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return daysSinceEpoch(*d) * secondsPerDay + hour * 3600 + minute * 60 + second;
}

std::string momentText(int64_t moment) {
    // Rounds down for moments before 1970, which keeps the second of the day from 0 to 86399:
    // moment -1 is day -1, second 86399, or 1969-12-31 23:59:59.
    const int64_t days = (moment >= 0 ? moment : moment - (secondsPerDay - 1)) / secondsPerDay;
    const auto second = static_cast<int>(moment - days * secondsPerDay);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", dateOfDays(days).text().c_str(), second / 3600,
                  second / 60 % 60, second % 60);
    return buf;
}

std::string CalendarDate::text() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Zero days makes isCalendarDate refuse a month out of range, as no day is both at least 1 and
    // at most 0.
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

bool isCalendarDate(const CalendarDate& d) {
    return d.year >= 1 && d.year <= 9999 && d.day >= 1 && d.day <= daysInMonth(d.year, d.month);
}

CalendarDate Clock::today() const {
    if (fixed) return *fixed;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

int32_t Clock::timeOfDay() const {
    if (fixedTime) return *fixedTime;
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    // A leap second reads as the last second of its minute.
    return local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59);
}

std::string Clock::now() const { return momentText(moment()); }

int64_t Clock::moment() const { return daysSinceEpoch(today()) * secondsPerDay + timeOfDay(); }

void Clock::setTimeOfDay(std::optional<int32_t> seconds) {
    // An empty value passes and returns the clock to system time; 86400 is already refused.
    if (seconds && (*seconds < 0 || *seconds >= secondsPerDay))
        throw std::invalid_argument(std::to_string(*seconds) + " is not a second of the day");
    fixedTime = seconds;
}

void Clock::set(std::optional<CalendarDate> date) {
    if (date && !isCalendarDate(*date)) throw std::invalid_argument(date->text() + " is not a calendar date");
    fixed = date;
}

} // namespace cr
