/*
 * Converts minute and day counts to calendar dates, back again and into text, by way of the
 * sys_days of <chrono>. A stamp is split into day and minute first and its day then turned into a
 * date; days_of alone checks its input.
 */
#include "import/calendar.hpp"

#include <chrono>
#include <cstdio>

namespace zarbet::import {

namespace cal = std::chrono;

day_and_minute split_minutes(std::int64_t minutes) noexcept
{
    const cal::minutes m{minutes};
    // Floor, not truncation: minute -1 becomes day -1, minute 1439, where a plain cast would give
    // day 0, minute -1.
    const auto day = cal::floor<cal::days>(m);
    return {day.count(), static_cast<int>((m - day).count())};
}

civil_date civil_of(std::int64_t days) noexcept
{
    const cal::sys_days sd{cal::days{days}};
    const cal::year_month_day ymd{sd};
    const cal::sys_days jan1{ymd.year() / cal::January / 1};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())),
            static_cast<int>((sd - jan1).count()) + 1};
}

bool days_of(int year, int month, int day, std::int64_t& days) noexcept
{
    const cal::year_month_day ymd{cal::year{year}, cal::month{static_cast<unsigned>(month)},
                                  cal::day{static_cast<unsigned>(day)}};
    // The int is tested because cal::year holds a narrower number; on false, days is left as it
    // was.
    if (year < 1 || year > 9999 || !ymd.ok()) return false;
    days = cal::sys_days{ymd}.time_since_epoch().count();
    return true;
}

int weekday_of(std::int64_t days) noexcept
{
    return static_cast<int>(cal::weekday{cal::sys_days{cal::days{days}}}.c_encoding());
}

std::string stamp_text(std::int64_t minutes)
{
    const day_and_minute at = split_minutes(minutes);
    const civil_date c = civil_of(at.day);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", c.year, c.month, c.day,
                  at.minute / 60, at.minute % 60);
    return buf;
}

std::string offset_text(int minutes)
{
    char buf[16];
    // The sign is taken off first, so that -90 gives UTC-01:30.
    const int a = minutes < 0 ? -minutes : minutes;
    std::snprintf(buf, sizeof buf, "UTC%c%02d:%02d", minutes < 0 ? '-' : '+', a / 60, a % 60);
    return buf;
}

}  // namespace zarbet::import
