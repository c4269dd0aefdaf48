// Step 1 of a record: year, day of the year, hour and minute (columns 1 to 4).
#include <cmath>

#include "common/run_stop.hpp"
#include "ingest/ingest_steps.hpp"

namespace zarbet {

namespace {

// A year below 100 is a two-digit year, widened by the metadata year.
double widen_year(double y) noexcept
{
    if (y < 100.0) return y + (met_global.year0 < 2000 ? 1900.0 : 2000.0);
    return y;
}

bool same_day(double a, double b) noexcept
{
    return std::fabs(a - b) <= eps;
}

}  // namespace

void ingest_time(ingest_record& r)
{
    const met_global_block& g = met_global;
    double* row = r.row;
    const double* prev = r.prev_row;

    row[0] = widen_year(present(g.y_col) ? raw_at(r.in, g.y_col) : static_cast<double>(r.year));

    if (!present(g.jday_col)) stop_with_message(" No DOY information, STOPPING\n");
    row[1] = raw_at(r.in, g.jday_col);
    // Without a year column, day 1 after day 365 or 366 of the same year
    // starts the next year; every such turn advances the year once more. The
    // widened year is carried, so a two-digit metadata year 99 turns to 2000.
    if (prev != nullptr && !present(g.y_col) && row[1] == 1.0 &&
        (prev[1] == 365.0 || prev[1] == 366.0) && row[0] == prev[0]) {
        r.year = static_cast<int>(row[0]) + 1;
        row[0] = static_cast<double>(r.year);
    }

    if (!present(g.hr_col)) stop_with_message(" No hour information, STOPPING\n");
    const double h = raw_at(r.in, g.hr_col);
    if (present(g.m_col)) {
        row[2] = h;
        row[3] = raw_at(r.in, g.m_col);
    } else if (h > 24.0) {
        // Clock form hhmm.
        row[2] = std::trunc(h * 0.01);
        row[3] = std::fmod(h, 100.0);
    } else {
        // Decimal hours: the fraction of the hour in minutes.
        row[2] = std::trunc(h);
        row[3] = std::fmod(h, 1.0) * 60.0;
    }

    // Midnight: hour 24, or hour 0 at minute 0, on the previous record's day
    // belongs to the next day. Sub-hourly records after midnight keep their day.
    if (prev != nullptr) {
        if (row[2] == 24.0 && same_day(row[1], prev[1])) {
            row[1] += 1.0;
            row[2] = 0.0;
        }
        if (row[2] == 0.0 && row[3] == 0.0 && same_day(row[1], prev[1])) row[1] += 1.0;
    }
}

}  // namespace zarbet
