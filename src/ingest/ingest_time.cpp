// Step 1 of a record: year, day of the year, hour and minute (columns 1 to 4).
#include <cmath>

#include "common/run_stop.hpp"
#include "ingest/ingest_steps.hpp"
#include "ingest/ingest_units.hpp"

namespace zarbet {

namespace {

// A year below 100 is a two-digit year, widened by the metadata year.
double widen_year(double y, int year0) noexcept
{
    if (y < 100.0) return y + (year0 < 2000 ? 1900.0 : 2000.0);
    return y;
}

using qt = metadata_keys::quantity;

bool same_day(double a, double b) noexcept
{
    return std::fabs(a - b) <= eps;
}

}  // namespace

void ingest_time(ingest_record& record)
{
    const raw_source year = record.units->source(qt::year);
    const raw_source day = record.units->source(qt::day);
    const raw_source hour = record.units->source(qt::hour);
    const raw_source minute = record.units->source(qt::minute);
    const double flag = record.mflag;
    const met_row row = record.row;
    const const_met_row prev = record.prev_row;

    row[met_col::year] = widen_year(
        year.present() ? raw_at(record.in, year, flag) : static_cast<double>(record.year),
        record.config->year0);

    if (!day.present()) stop_with_message(" No DOY information, STOPPING\n");
    row[met_col::day] = raw_at(record.in, day, flag);
    // Without a year column, day 1 after day 365 or 366 of the same year
    // starts the next year; every such turn advances the year once more. The
    // widened year is carried, so a two-digit metadata year 99 turns to 2000.
    if (prev && !year.present() && row[met_col::day] == 1.0 &&
        (prev[met_col::day] == 365.0 || prev[met_col::day] == 366.0) &&
        row[met_col::year] == prev[met_col::year]) {
        record.year = static_cast<int>(row[met_col::year]) + 1;
        row[met_col::year] = static_cast<double>(record.year);
    }

    if (!hour.present()) stop_with_message(" No hour information, STOPPING\n");
    const double h = raw_at(record.in, hour, flag);
    if (minute.present()) {
        row[met_col::hour] = h;
        row[met_col::minute] = raw_at(record.in, minute, flag);
    } else if (h > 24.0) {
        // Clock form hhmm.
        row[met_col::hour] = std::trunc(h * 0.01);
        row[met_col::minute] = std::fmod(h, 100.0);
    } else {
        // Decimal hours: the fraction of the hour in minutes.
        row[met_col::hour] = std::trunc(h);
        row[met_col::minute] = std::fmod(h, 1.0) * 60.0;
    }

    // Midnight: hour 24, or hour 0 at minute 0, on the previous record's day
    // belongs to the next day. Sub-hourly records after midnight keep their day.
    if (prev) {
        if (row[met_col::hour] == 24.0 && same_day(row[met_col::day], prev[met_col::day])) {
            row[met_col::day] += 1.0;
            row[met_col::hour] = 0.0;
        }
        if (row[met_col::hour] == 0.0 && row[met_col::minute] == 0.0 &&
            same_day(row[met_col::day], prev[met_col::day]))
            row[met_col::day] += 1.0;
    }
}

}  // namespace zarbet
