// Calendar dates and times of day of the import's minute counts (whole
// minutes since 1970-01-01 00:00 of the clock they are given in, negative
// before), through the date library in its standard form (the calendar of
// <chrono>: year_month_day, sys_days, weekday). The standard library's
// conversions take half the instructions of the date/date.h header's, and
// the import converts every record.
#pragma once

#include <cstdint>
#include <string>

namespace zarbet::import {

struct civil_date {
    int year = 0, month = 0, day = 0;
    int day_of_year = 0;  // 1 on January 1
};

// A minute count as its day (days since 1970-01-01) and minute of the day.
struct day_and_minute {
    std::int64_t day = 0;
    int minute = 0;  // 0 to 1439
};

[[nodiscard]] day_and_minute split_minutes(std::int64_t minutes) noexcept;

// The calendar date and day of the year of a day count.
[[nodiscard]] civil_date civil_of(std::int64_t days) noexcept;

// Days since 1970-01-01 of a calendar date of the years 1 to 9999; false
// for a date that does not exist.
bool days_of(int year, int month, int day, std::int64_t& days) noexcept;

// The day of the week of a day count: 0 for Sunday to 6 for Saturday.
[[nodiscard]] int weekday_of(std::int64_t days) noexcept;

// a - b * floor(a / b), from 0 to b - 1, for b > 0.
[[nodiscard]] constexpr std::int64_t floor_mod(std::int64_t a, std::int64_t b) noexcept
{
    const std::int64_t r = a % b;
    return r < 0 ? r + b : r;
}

// Minutes between two times of day (minutes of the day), around midnight.
[[nodiscard]] constexpr int clock_distance(int a, int b) noexcept
{
    const int d = a > b ? a - b : b - a;
    return d > 720 ? 1440 - d : d;
}

// "2024-03-31 02:00".
[[nodiscard]] std::string stamp_text(std::int64_t minutes);

// "UTC+01:00", for minutes east of UTC.
[[nodiscard]] std::string offset_text(int minutes);

}  // namespace zarbet::import
