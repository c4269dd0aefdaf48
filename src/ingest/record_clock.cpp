#include "ingest/record_clock.hpp"

#include <array>
#include <cmath>
#include <cstdio>

#include "common/calendar.hpp"
#include "common/missing.hpp"
#include "common/text.hpp"

namespace zarbet {

namespace {

double minute_hours(double minute, bool minute_column) noexcept
{
    if (!minute_column && minute > 0.0 && minute < 1.0) return minute;
    return minute / 60.0;
}

bool clock_missing(const_met_row r, double flag) noexcept
{
    return is_missing(r[met_col::day], flag) || is_missing(r[met_col::hour], flag);
}

// The steps between consecutive records in whole minutes, counted in a
// small table: the first distinct steps only, which hold the common one of
// any file of a regular step.
struct step_counts {
    std::array<long long, 16> minutes{};
    std::array<int, 16> count{};
    std::size_t n = 0;
    void add(long long m) noexcept
    {
        for (std::size_t i = 0; i < n; ++i) {
            if (minutes[i] == m) {
                ++count[i];
                return;
            }
        }
        if (n == minutes.size()) return;
        minutes[n] = m;
        count[n++] = 1;
    }
};

}  // namespace

double record_hours(const_met_row r, bool minute_column) noexcept
{
    return 24.0 * day_number(r[met_col::year], r[met_col::day]) + r[met_col::hour] +
           minute_hours(r[met_col::minute], minute_column);
}

namespace {

// Hours from row a to row b; the year counts only when it changes.
double hours_between(const_met_row a, const_met_row b, bool minute_column) noexcept
{
    if (a[met_col::year] != b[met_col::year]) {
        return record_hours(b, minute_column) - record_hours(a, minute_column);
    }
    return 24.0 * (b[met_col::day] - a[met_col::day]) + (b[met_col::hour] - a[met_col::hour]) +
           (minute_hours(b[met_col::minute], minute_column) -
            minute_hours(a[met_col::minute], minute_column));
}

bool breaks_step(double d, double step) noexcept
{
    return !(d > 0.0 && std::fabs(d - step) <= 0.5 * step);
}

// Breaks of the clock against step, in a pass of their own.
void count_breaks(const met_table& met, int nlines, bool minute_column, double flag,
                  record_step& step)
{
    step.first_break = step.breaks = 0;
    for (int i = 2; i <= nlines; ++i) {
        const const_met_row a = met.record(i - 1);
        const const_met_row b = met.record(i);
        if (clock_missing(a, flag) || clock_missing(b, flag)) continue;
        if (!breaks_step(hours_between(a, b, minute_column), step.hours)) continue;
        if (step.breaks++ == 0) step.first_break = i;
    }
}

}  // namespace

record_step survey_clock(const met_table& met, int nlines, bool minute_column, double expected,
                         double flag)
{
    // Within half a minute of the expected step.
    constexpr double same = 1.0 / 120.0;
    step_counts steps;
    record_step step;
    int as_expected = 0, first_odd = 0, odd_breaks = 0;
    for (int i = 2; i <= nlines; ++i) {
        const const_met_row a = met.record(i - 1);
        const const_met_row b = met.record(i);
        const double d = hours_between(a, b, minute_column);
        // Rows of a missing day or hour take this way only by chance, and
        // then count for the step they happen to make.
        if (std::fabs(d - expected) <= same) {
            ++as_expected;
            continue;
        }
        if (clock_missing(a, flag) || clock_missing(b, flag)) continue;
        if (d > 0.0 && d < 1e6) steps.add(std::llround(d * 60.0));
        if (breaks_step(d, expected) && odd_breaks++ == 0) first_odd = i;
    }
    step.hours = expected;
    step.count = as_expected;
    for (std::size_t i = 0; i < steps.n; ++i) {
        if (steps.count[i] > step.count) {
            step.hours = static_cast<double>(steps.minutes[i]) / 60.0;
            step.count = steps.count[i];
        }
    }
    if (step.count == 0) return record_step{};
    if (step.hours == expected) {
        step.first_break = first_odd;
        step.breaks = odd_breaks;
    } else {
        count_breaks(met, nlines, minute_column, flag, step);
    }
    return step;
}

std::string record_clock_text(const_met_row r, bool minute_column)
{
    const double h = r[met_col::hour] + minute_hours(r[met_col::minute], minute_column);
    const long long minutes = std::llround(h * 60.0);
    char buf[64];
    std::snprintf(buf, sizeof buf, "day %s %02lld:%02lld", shortest_text(r[met_col::day]).c_str(),
                  minutes / 60, minutes % 60);
    return buf;
}

std::string step_text(double hours)
{
    if (hours < 1.0) {
        const double m = std::round(hours * 60.0);
        return shortest_text(m) + (m == 1.0 ? " minute" : " minutes");
    }
    return shortest_text(hours) + (hours == 1.0 ? " hour" : " hours");
}

}  // namespace zarbet
