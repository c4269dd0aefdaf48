/*
 * Works out the one time axis that the stations of a run share, in minutes. axis_of leads: the
 * step comes from the differences between rows, then the run's offset, then the stations' stamps
 * are moved in place (dates to UTC, others onto the step), and only then are span, calendar and
 * record count taken from the moved stamps. The tables and stations must not be empty, since the
 * first of each is read unasked. Some problems are added to found and the work goes on; others go
 * through stop_now or tell_now.
 */
#include "import/time_axis.hpp"

#include <algorithm>

#include "import/calendar.hpp"

namespace zarbet::import {

namespace {

// The time step: the most common difference between rows (of equally
// common ones, the smallest).
std::int64_t common_step(const std::vector<station>& stations)
{
    // Each station brings its own list of differences and counts; equal differences are summed
    // here, so the step is voted on by the rows of all stations together.
    std::vector<std::pair<std::int64_t, long>> all;
    for (const station& s : stations) {
        for (int k = 0; k < s.ndiffs; ++k) {
            const auto& d = s.diffs[static_cast<std::size_t>(k)];
            auto it = std::find_if(all.begin(), all.end(),
                                   [&](const auto& a) { return a.first == d.first; });
            if (it == all.end()) {
                all.push_back(d);
            } else {
                it->second += d.second;
            }
        }
    }
    // No station has two rows to compare; the caller reads 0 as "no step told".
    if (all.empty()) return 0;
    return std::max_element(all.begin(), all.end(),
                            [](const auto& a, const auto& b) {
                                // A pair ranks lower with a smaller count or, at equal counts, a
                                // larger difference: with 60 and 180 minutes seen 40 times each,
                                // 60 wins. Differences are unique in the list, so its order does
                                // not matter.
                                return a.second < b.second ||
                                       (a.second == b.second && a.first > b.first);
                            })
        ->first;
}

// The step of daily and sub-daily tables, which are not imported together.
void tell_step(problems& found, const std::vector<table_state>& tables,
               const std::vector<station>& stations, time_axis& axis)
{
    const std::string& first = tables.front().layout.path;
    axis.daily = tables.front().layout.dates_only;
    for (const table_state& ts : tables) {
        if (ts.layout.dates_only != axis.daily) {
            stop_now(found, ts.layout.path + ": dates without a time of day, unlike " + first +
                                "; import daily and sub-daily tables apart");
        }
    }
    axis.step = common_step(stations);
    // One row of dates is enough for a daily table, as its step can only be a day of 1440 minutes;
    // a single row with clock times has no such fallback and stops below.
    if (axis.step == 0 && axis.daily) axis.step = 1440;
    if (axis.step <= 0) {
        stop_now(found,
                 first + ": a single row tells no time step; a table needs two rows or more");
    }
    if (axis.daily && axis.step != 1440) {
        stop_now(found,
                 first + ": dates without a time of day must be one day apart (a daily table)");
    }
}

// The run's clock: one offset for every position.
int run_offset_of(problems& found, const clock_rule& clock, const std::vector<table_state>& tables,
                  const std::vector<station>& stations)
{
    // One table with naive stamps is enough to make the stamps' own offsets unusable for the run.
    // The minimum starts at the largest int so that the first table's offset replaces it.
    bool any_naive = false;
    int min_offset = std::numeric_limits<int>::max();
    for (const table_state& ts : tables) {
        any_naive = any_naive || ts.naive;
        min_offset = std::min(min_offset, ts.min_offset);
    }
    // A clock given by the user comes before what the stamps carry, even when they all have
    // offsets.
    if (clock.how == clock_rule::kind::fixed) return clock.offset;
    // The zone is asked once, at the first station's first stamp, because the run has a single
    // offset for its whole span.
    if (clock.how == clock_rule::kind::zone)
        return clock.zone->standard_offset(stations.front().first);
    // Stamps with offsets that differ (daylight saving written into them)
    // are put on the smaller, standard one.
    if (!any_naive) return min_offset;
    tell_now(found, tables.front().layout.path +
                        ": the dates carry no UTC offset, and the run needs one; give "
                        "--utc-offset H (hours east of UTC) or --timezone NAME");
}

// Stamps a few minutes off the time step in a regular pattern (routine
// reports at :53 beside specials): within a tenth of the step of where
// most stamps lie they are put there; farther ones stop the import.
void put_on_step(problems& found, std::vector<table_state>& tables, std::vector<station>& stations,
                 time_axis& axis)
{
    // The phase is sought over the tables together, not table by table, so that all of them land
    // on the same grid.
    step_phase all;
    for (const table_state& ts : tables) ts.phase.merge_into(all);
    const std::optional<std::int64_t> phase = all.common_phase(axis.step);
    // Without a common phase the stamps stay as they are, and span_stations still tests the starts
    // against the step.
    if (!phase) return;
    axis.on_phase = true;
    axis.phase = *phase;
    for (table_state& ts : tables) {
        // Judged again per table, now that step and phase are known, so that the count and the
        // first far line belong to the path named in the message.
        ts.phase.settle(axis.step, axis.phase);
        if (ts.phase.far == 0) continue;
        const long n = ts.phase.far;
        const int off = ts.phase.first_far_off;
        found.add(problem::stamp, ts.layout.path + ": " + std::to_string(n) + " stamp" +
                                      (n == 1 ? " lies" : "s lie") + " off the time step of " +
                                      std::to_string(axis.step) +
                                      " minutes by more than a tenth of it, the first at line " +
                                      std::to_string(ts.phase.first_far_line) + " (" +
                                      std::to_string(off < 0 ? -off : off) + " minutes " +
                                      (off < 0 ? "before" : "after") +
                                      " the step); import the rows of another step apart");
    }
    // These stamps were taken before the phase was known, so they have to follow it here;
    // otherwise the span would begin or end off the step.
    for (station& s : stations) {
        s.first = on_step(s.first, axis.step, axis.phase);
        s.last = on_step(s.last, axis.step, axis.phase);
    }
}

// The first and last record over the stations, each of which starts on
// the step of the others.
void span_stations(problems& found, const std::vector<table_state>& tables,
                   const std::vector<station>& stations, time_axis& axis)
{
    axis.first = stations.front().first;
    axis.last = stations.front().last;
    for (const station& s : stations) {
        axis.first = std::min(axis.first, s.first);
        axis.last = std::max(axis.last, s.last);
    }
    for (const station& s : stations) {
        // axis.first is the earliest start, so the difference is never negative. At a step of 60,
        // a start 180 minutes later passes and one 90 minutes later leaves 30 and stops. Only
        // starts are tested, not last stamps.
        if ((s.first - axis.first) % axis.step != 0) {
            stop_now(found, tables[static_cast<std::size_t>(s.table)].layout.path + ", line " +
                                std::to_string(s.first_line) + ": station " + s.key +
                                " starts off the time step of the others (" +
                                std::to_string(axis.step) + " minutes)");
        }
    }
}

}  // namespace

time_axis axis_of(const import_context& context, const clock_rule& clock,
                  std::vector<table_state>& tables, std::vector<station>& stations)
{
    time_axis axis;
    tell_step(context.found, tables, stations, axis);
    axis.run_offset = run_offset_of(context.found, clock, tables, stations);
    if (axis.daily) {
        // Dates are on the run's clock; their stamps become UTC now.
        for (station& s : stations) {
            // Offsets count east of UTC: at 60, midnight on the run's clock is 23:00 UTC of the
            // day before, hence the subtraction. run_offset_of has to run before this, as it gives
            // the offset and reads the unshifted stamp.
            s.first -= axis.run_offset;
            s.last -= axis.run_offset;
            s.first_temperature_at -= axis.run_offset;
        }
    } else {
        put_on_step(context.found, tables, stations, axis);
    }
    span_stations(context.found, tables, stations, axis);
    check_calendar(axis, tables.front().layout.path, context.found);
    count_records(axis, "the tables span", "per station; that is no table of observations",
                  context.found);
    return axis;
}

// Sets axis.records from first, last and step, which must be final and the step above zero.
// Exactly max_records still passes.
void count_records(time_axis& axis, std::string_view spans, std::string_view per, problems& found)
{
    // Both ends count: from 0 to 1380 at a step of 60 is 23 steps and 24 records. A remainder is
    // dropped.
    axis.records = (axis.last - axis.first) / axis.step + 1;
    if (axis.records <= max_records) return;
    stop_now(found, std::string(spans) + " " + std::to_string(axis.records) + " records of " +
                        std::to_string(axis.step) + " minutes " + std::string(per));
}

// Walks the calendar years the span touches on the run's clock and adds one problem for each
// century year whose stretch from March 1 on holds part of it. It needs first, last and
// run_offset, but not the record count.
void check_calendar(const time_axis& axis, const std::string& source, problems& found)
{
    // From March 1 of a year divisible by 100 but not by 400 to its end,
    // the tables' calendar and the run's differ by a day.
    const int y0 = civil_of(split_minutes(axis.first + axis.run_offset).day).year;
    // The offset is added back because years turn on the run's clock: at 60, a last record at
    // 23:00 UTC on December 31 already belongs to the next year.
    const int y1 = civil_of(split_minutes(axis.last + axis.run_offset).day).year;
    for (int y = y0; y <= y1; ++y) {
        // 1900 and 2100 go on to the test; 2000, divisible by 400, is a leap year in both
        // calendars.
        if (y % 100 != 0 || y % 400 == 0) continue;
        std::int64_t march = 0, next = 0;
        if (!days_of(y, 3, 1, march) || !days_of(y + 1, 1, 1, next)) continue;
        // March 1 and the next January 1 are midnights on the run's clock, put back to UTC to
        // compare with the axis.
        const std::int64_t from = march * 1440 - axis.run_offset;
        const std::int64_t to = next * 1440 - axis.run_offset;
        // The stretch includes its start but not its end: a last record exactly at from is a
        // problem, a first record exactly at to is not.
        if (axis.last < from || axis.first >= to) continue;
        const std::string ys = std::to_string(y);
        found.add(problem::calendar,
                  source + ": the records run through " + ys + "-03-01, and " + ys +
                      " is no leap year in the calendar of the tables, but the run counts every "
                      "fourth year as one: its days of the year from March 1 to the end of " +
                      ys + " would be a day off. Import the rows before " + ys +
                      "-03-01 and those from " + std::to_string(y + 1) + " on apart");
    }
}

}  // namespace zarbet::import
