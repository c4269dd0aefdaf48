/*
 * Settles which columns the raw file gets and how its precipitation is to be read, before any
 * record is written. The layouts of the tables mark the used slots, and the change counts gathered
 * per station decide whether a precipitation column holds amounts or a running total. That verdict
 * is stored back into the table's column, where the writer later reads it, so the tables are
 * changed here and not just read. The check then reports a lacking temperature or quantity, using
 * the finished column set.
 */
#include "import/raw_columns.hpp"

#include <cstdio>

#include "import/calendar.hpp"

namespace zarbet::import {

namespace {

// The signs of the precipitation column of a table, over its stations.
total_signs signs_of(const std::vector<station>& stations, std::size_t table)
{
    // The counts are summed, but the reset time is that of the first station with resets. Each
    // later one is compared with it, and one station out of line by more than 90 minutes, or in
    // disagreement with itself, spoils the agreement for the whole table.
    total_signs all;
    for (const station& s : stations) {
        if (s.table != static_cast<int>(table)) continue;
        const total_signs& signs = s.signs;
        all.flat += signs.flat;
        all.rises += signs.rises;
        all.other_drops += signs.other_drops;
        all.reset_times_agree = all.reset_times_agree && signs.reset_times_agree;
        if (signs.resets > 0) {
            if (all.resets > 0 && clock_distance(signs.reset_minute, all.reset_minute) > 90) {
                all.reset_times_agree = false;
            }
            if (all.resets == 0) all.reset_minute = signs.reset_minute;
            all.resets += signs.resets;
        }
    }
    return all;
}

// An amount per record or a running total, as the values show; cells: what
// the pass over the cells noted, which follows the kind.
void tell_by_values(table_column& c, const total_signs& all, std::int64_t step,
                    const std::string& cells)
{
    // A total stays flat between its rises; amounts seldom repeat.
    const bool stepwise = all.other_drops == 0 && all.flat >= 3 && all.flat >= 2 * all.rises;
    // With 20 flat steps and 8 rises a column is stepwise (20 >= 16); with 12 rises it is not. A
    // single reset is enough only near midnight: one at 00:30 passes, one at 06:00 needs a second.
    const bool daily_reset = stepwise && step < 1440 && all.resets > 0 && all.reset_times_agree &&
                             (all.resets >= 2 || clock_distance(all.reset_minute, 0) <= 90);
    // The three rises keep a column of nothing but zeros, which is flat throughout, from passing
    // as a total.
    const bool running = stepwise && all.resets == 0 && all.rises >= 3;
    // A --map names the kind; the values never overrule it.
    const bool mapped = c.told_by.rfind("--map", 0) == 0;
    if (daily_reset && !mapped) {
        char at[16];
        std::snprintf(at, sizeof at, "%02d:%02d", all.reset_minute / 60, all.reset_minute % 60);
        // Both kinds go to the same slot in the same unit, so the column's place in the layout and
        // its conversion stay valid.
        c.what = field::precipitation_total;
        c.told_by += "; kind from the values";
        c.note = std::string("a total reset each day at about ") + at +
                 " (it rises in steps, stays flat between them and drops to 0 then): read as "
                 "a running total, the drop a reset" +
                 cells;
    } else if (running && !mapped) {
        c.what = field::precipitation_total;
        c.told_by += "; kind from the values";
        c.note =
            "a running total (it only rises, in steps, flat between them): the run counts "
            "its rises" +
            cells;
    } else {
        c.note = "amounts per record, written as the amount of each record" + cells;
    }
}

// Each branch replaces the column's note, so the earlier one is kept first and added at the end.
void tell_precipitation_kinds(std::int64_t step, std::vector<table_state>& tables,
                              const std::vector<station>& stations)
{
    const auto sk = static_cast<std::size_t>(slot::precipitation);
    for (std::size_t table = 0; table < tables.size(); ++table) {
        table_layout& t = tables[table].layout;
        const int col = t.slot_column[sk];
        if (col < 0) continue;
        table_column& c = t.columns[static_cast<std::size_t>(col)];
        const std::string cells = c.note.empty() ? std::string() : "; " + c.note;
        if (c.what == field::precipitation_rate) {
            // At a step of 60 minutes the rate equals the amount; at 30 minutes, 3 mm/h is written
            // as 1.5.
            c.note = std::string(step == 60 ? "a rate, written as it is"
                                            : "a rate, written as the amount of each record "
                                              "(the rate times the step)") +
                     cells;
        } else if (c.what == field::precipitation_total) {
            c.note = "a running total: the run counts its rises, a drop as a reset" + cells;
        } else {
            tell_by_values(c, signs_of(stations, table), step, cells);
        }
    }
}

}  // namespace

raw_columns columns_of(const time_axis& axis, std::vector<table_state>& tables,
                       const std::vector<station>& stations)
{
    raw_columns columns;
    for (const table_state& ts : tables) {
        for (int k = 0; k < slot_count; ++k) {
            if (ts.layout.slot_column[static_cast<std::size_t>(k)] >= 0)
                columns.used[static_cast<std::size_t>(k)] = true;
        }
        // A minimum column feeds the temperature without filling its slot, so the slot test above
        // misses it.
        if (ts.layout.c_tmin >= 0) {
            columns.used[static_cast<std::size_t>(slot::temperature)] = true;
            columns.mean_temperature = true;
        }
    }
    // A daily temperature, given or the mean of a minimum and a maximum,
    // stands for the whole day.
    if (axis.daily && columns.used[static_cast<std::size_t>(slot::temperature)]) {
        columns.mean_temperature = true;
    }
    // This must come before the loop below, which looks for running totals and would miss those
    // told by their values.
    tell_precipitation_kinds(axis.step, tables, stations);
    for (const slot p : {slot::precipitation, slot::snow}) {
        const auto sk = static_cast<std::size_t>(p);
        columns.as_rate[sk] = true;
        for (const table_state& ts : tables) {
            const int col = ts.layout.slot_column[sk];
            if (col >= 0 && ts.layout.columns[static_cast<std::size_t>(col)].what ==
                                field::precipitation_total) {
                // One total in any table decides for all, as the raw column has a single meaning.
                // The writer then sums the other tables' amounts: 2, 0, 3 become 2, 2, 5.
                columns.as_rate[sk] = false;  // a gauge's running total stays one
            }
        }
    }
    columns.count = count_columns(columns);
    return columns;
}

// Starts from year, day of year, hour and minute; with temperature and precipitation used it gives
// 6.
int count_columns(const raw_columns& columns) noexcept
{
    int n = 4;
    for (const bool u : columns.used) n += u ? 1 : 0;
    return n;
}

void check_columns(problems& found, const raw_columns& columns,
                   const std::vector<table_state>& tables, const std::vector<station>& stations)
{
    const std::string& first = tables.front().layout.path;
    if (!columns.used[static_cast<std::size_t>(slot::temperature)]) {
        tell_now(found, first +
                            ": no column was told for the air temperature, which the run needs; "
                            "give --map 'HEADER=air_temperature[:UNIT]'");
    }
    // A used column may still be empty for one station, which would leave the writer no first
    // temperature to put in that station's opening record.
    for (const station& s : stations) {
        if (!s.has_temperature) {
            stop_now(found, tables[static_cast<std::size_t>(s.table)].layout.path + ": station " +
                                s.key + " has no air temperature in any row; the run needs one");
        }
    }
    // Four means the time columns alone.
    if (columns.count == 4) {
        tell_now(
            found,
            first + ": no column was told for a quantity; give --map 'HEADER=QUANTITY[:UNIT]'");
    }
    found.stop_if_any();
}

}  // namespace zarbet::import
