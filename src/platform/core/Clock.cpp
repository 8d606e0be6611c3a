#include "platform/core/Clock.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace cr {

std::string CalendarDate::text() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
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

std::string Clock::now() const {
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", today().text().c_str(), local.tm_hour, local.tm_min,
                  local.tm_sec);
    return buf;
}

void Clock::set(std::optional<CalendarDate> date) {
    if (date && !isCalendarDate(*date)) throw std::invalid_argument(date->text() + " is not a calendar date");
    fixed = date;
}

} // namespace cr
