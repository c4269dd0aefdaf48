/*
 * Dates the records that fill the gap between an earlier block's last record and the first new
 * one. The gap is measured in hours from day numbers and clock columns, then counted in steps.
 * Each filled record's time is computed from the last earlier record and its step number, so
 * rounding does not build up from record to record and records can be dated in any order.
 */
#include "output/gap_clock.hpp"

#include <cmath>

#include "common/calendar.hpp"
#include "common/met_config.hpp"
#include "output/met_out.hpp"

namespace zarbet {

double decimal_year(const_met_row rec) noexcept
{
    int ndays = 0;
    double t = 0.0;
    met_date(ndays, rec[met_col::year], rec[met_col::day], rec[met_col::hour], rec[met_col::minute],
             t);
    return t;
}

double gap_steps(const_met_row last, const_met_row first, double timstep) noexcept
{
    const double a_end = day_number(last[met_col::year], last[met_col::day]);
    const double a_new = day_number(first[met_col::year], first[met_col::day]);
    const double dh = (24.0 * (a_new - a_end) + (first[met_col::hour] - last[met_col::hour])) +
                      (first[met_col::minute] - last[met_col::minute]) / 60.0;
    // The 1e-6 keeps rounding noise in a whole quotient from adding a step: 3 hours at a 1-hour
    // step gives ceil(2.999999) - 1 = 2.
    const double steps = std::ceil(dh / timstep - 1e-6) - 1.0;
    if (!std::isfinite(steps) || steps < 0.0) return 0.0;
    return steps;
}

void roll_year(double& year, double& day) noexcept
{
    // Whole four-year cycles first, so that a far day takes few steps.
    const double cycle = year_length(year) + year_length(year + 1.0) + year_length(year + 2.0) +
                         year_length(year + 3.0);
    if (day > cycle) {
        // Subtracting 1 keeps the day at 1 or more: with a 1461-day cycle, day 2922 gives k = 1
        // and leaves day 1461, not 0.
        const double k = std::floor((day - 1.0) / cycle);
        day -= cycle * k;
        year += 4.0 * k;
    }
    while (day > year_length(year)) {
        day -= year_length(year);
        year += 1.0;
    }
}

gap_clock::gap_clock(const_met_row last, double timstep) noexcept
    : last_(last),
      timstep_(timstep),
      clock_hours_(std::fabs((timstep - std::trunc(timstep)) * 10.0) <= eps &&
                   last[met_col::minute] < 60.0)
{
}

void gap_clock::set_time(long long j, met_row rec) const noexcept
{
    const double dj = static_cast<double>(j);
    double year = last_[met_col::year];
    double day = last_[met_col::day];
    double hour = 0.0;
    double minute = 0.0;
    if (clock_hours_) {
        hour = last_[met_col::hour] + dj * timstep_;
        minute = last_[met_col::minute];
    } else {
        // Minutes of the day, rounded to 1e-6 minute so that steps of a
        // third of an hour land on whole minutes.
        double t = 60.0 * last_[met_col::hour] + last_[met_col::minute] + 60.0 * (dj * timstep_);
        // Without this, a sum just under 60 would give hour 0 and minute 59.999... instead of hour
        // 1, minute 0.
        t = std::round(t * 1e6) / 1e6;
        hour = std::floor(t / 60.0);
        minute = t - 60.0 * hour;
    }
    // Hour 24 becomes hour 0 of the next day; the day may then pass the year's end, so roll_year
    // must follow.
    if (hour >= 24.0) {
        const double days = std::trunc(hour / 24.0);
        day += days;
        hour -= 24.0 * days;
    }
    roll_year(year, day);
    rec[met_col::year] = year;
    rec[met_col::day] = day;
    rec[met_col::hour] = hour;
    rec[met_col::minute] = minute;
}

}  // namespace zarbet
