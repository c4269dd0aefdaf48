// The time axis of a station's panels: the finest round unit (hours, days,
// months or years) that keeps its ticks few, and the axis drawn with it.
#pragma once

#include <cstdint>

#include "report/html_out.hpp"
#include "report/station_report.hpp"

namespace zarbet::page_parts {

// A time axis unit: hours, days, months or years, in steps.
struct time_unit {
    enum kind_t : std::uint8_t { hour, day, month, year } kind;
    int step;
};

// The units tried, finest first.
inline constexpr time_unit time_units[] = {
    {time_unit::hour, 1},  {time_unit::hour, 3},  {time_unit::hour, 6},  {time_unit::hour, 12},
    {time_unit::day, 1},   {time_unit::day, 2},   {time_unit::day, 7},   {time_unit::month, 1},
    {time_unit::month, 2}, {time_unit::month, 3}, {time_unit::month, 6}, {time_unit::year, 1},
    {time_unit::year, 2},  {time_unit::year, 5},  {time_unit::year, 10}, {time_unit::year, 50},
    {time_unit::year, 100}};
inline constexpr int max_time_ticks = 9;
// Month labels are short: a year gets one per month.
inline constexpr int max_month_ticks = 13;

// The finest unit that puts at most max_time_ticks ticks on the axis
// (max_month_ticks for months).
[[nodiscard]] time_unit pick_time_unit(const station_report& s);

// Unlabelled ticks between those of u: six-hourly between days of a period
// of a week or so; none (step 0) otherwise.
[[nodiscard]] time_unit minor_time_unit(const time_unit& u);

// The time axis of a station, the same in each of its panels.
void put_time_axis(html_out& h, const station_report& s, const time_unit& u);

}  // namespace zarbet::page_parts
