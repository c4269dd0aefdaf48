#include "ingest/record_clock.hpp"

#include <array>
#include <cmath>
#include <cstdio>

#include "common/calendar.hpp"
#include "common/diagnostics.hpp"
#include "common/missing.hpp"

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

record_step common_step(const met_table& met, int nlines, bool minute_column, double flag)
{
    step_counts steps;
    for (int i = 2; i <= nlines; ++i) {
        const const_met_row a = met.record(i - 1);
        const const_met_row b = met.record(i);
        if (clock_missing(a, flag) || clock_missing(b, flag)) continue;
        const double d = record_hours(b, minute_column) - record_hours(a, minute_column);
        if (d > 0.0 && d < 1e6) steps.add(std::llround(d * 60.0));
    }
    record_step best;
    for (std::size_t i = 0; i < steps.n; ++i) {
        if (steps.count[i] > best.count)
            best = {static_cast<double>(steps.minutes[i]) / 60.0, steps.count[i]};
    }
    return best;
}

clock_break first_clock_break(const met_table& met, int nlines, bool minute_column, double step,
                              double flag)
{
    clock_break b;
    if (!(step > 0.0)) return b;
    for (int i = 2; i <= nlines; ++i) {
        const const_met_row prev = met.record(i - 1);
        const const_met_row cur = met.record(i);
        if (clock_missing(prev, flag) || clock_missing(cur, flag)) continue;
        const double d = record_hours(cur, minute_column) - record_hours(prev, minute_column);
        if (d > 0.0 && std::fabs(d - step) <= 0.5 * step) continue;
        if (b.odd++ == 0) b.record = i;
    }
    return b;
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
