/*
 * Walks a table's rows and gathers facts per station: first and last UTC minute, spacing of rows,
 * signs of a running precipitation total, short-wave samples and the first temperature. A separate
 * short pass first tells the direction of the rows, so that the main pass can go through them
 * forward in time. A row with too many fields, no readable time or a stamp out of order is
 * reported and dropped before its values are looked at. What is learned is written into the table
 * state and the station list as the rows go by, so each step depends on the rows before it.
 */
#include "import/table_scan.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "import/calendar.hpp"
#include "import/import_stop.hpp"
#include "import/quantity_ranges.hpp"
#include "import/sites.hpp"
#include "import/time_forms.hpp"

namespace zarbet::import {

namespace {

// A cell written as a run of nines, as missing flags are (-999, -99.9,
// 9999.0): at least three nines, nothing else but a sign, a point and
// trailing zeros.
bool nines(std::string_view cell) noexcept
{
    while (!cell.empty() && (cell.front() == ' ' || cell.front() == '"')) cell.remove_prefix(1);
    while (!cell.empty() && (cell.back() == ' ' || cell.back() == '"')) cell.remove_suffix(1);
    // At most one sign is dropped; a second one reaches the loop below and rules the cell out.
    if (!cell.empty() && (cell.front() == '-' || cell.front() == '+')) cell.remove_prefix(1);
    const std::size_t dot = cell.find_first_of(".,");
    // Zeros go only after a decimal mark: -999.00 becomes 999, while 9990 keeps its zero and fails
    // below.
    if (dot != std::string_view::npos) {
        while (cell.size() > dot + 1 && cell.back() == '0') cell.remove_suffix(1);
        if (cell.size() == dot + 1) cell.remove_suffix(1);
    }
    int n = 0;
    for (const char c : cell) {
        if (c == '9') {
            ++n;
        } else if (c != '.' && c != ',') {
            return false;
        }
    }
    // Marks are not counted, so 99.9 passes with three nines and 99.0 fails with two.
    return n >= 3;
}

// A value of a precipitation column in time order (mm).
void add_sign(total_signs& signs, double v, std::int64_t utc, std::int64_t local)
{
    constexpr double same = 1e-9;
    if (signs.prev) {
        const double before = *signs.prev;
        // A repeated 0 is not counted, since a dry spell repeats it in any kind of column.
        if (v > same && std::fabs(v - before) <= same) ++signs.flat;
        if (v > before + same) ++signs.rises;
        // A drop is a reset when the new value is at most 0.5 mm or a quarter of the one before:
        // after 12 the bound is 3, so 2.5 is a reset and 5 is another drop.
        if (v < before - same) {
            // Near 0: what fell since the reset, little beside the day's total.
            if (v <= std::max(0.5, 0.25 * before)) {
                const int minute = split_minutes(local).minute;
                // The first reset sets the minute of the local day. Each later one must lie within
                // 90 minutes of it and at least 18 hours after the reset before, or the times no
                // longer agree.
                if (signs.resets == 0) {
                    signs.reset_minute = minute;
                } else if (clock_distance(minute, signs.reset_minute) > 90 ||
                           utc - signs.last_reset < 18 * 60) {
                    signs.reset_times_agree = false;
                }
                signs.last_reset = utc;
                ++signs.resets;
            } else {
                ++signs.other_drops;
            }
        }
    }
    signs.prev = v;
}

// Whether a table's rows run newest first: the first two rows of its first
// station go backward in time.
bool runs_backward(table_state& ts)
{
    const table_layout& t = ts.layout;
    // This pass has to read forward, as the direction is what it is to find out.
    table_rows rows(t, false);
    const row_reader& row = rows.row;
    std::string first_key;
    std::optional<std::int64_t> first;
    while (rows.next()) {
        row_time rt;
        if (!time_of_row(ts, row, rt)) continue;
        const std::int64_t at = rt.local - (rt.has_offset ? rt.offset : 0);
        const std::string_view key = cell_at(row, t.column_of(place_field::station));
        if (!first) {
            first = at;
            first_key = key;
        } else if (key == first_key && at != *first) {
            // Rows of other stations and rows with the first stamp repeated are passed over, so
            // the answer comes from the first station's first change of time.
            return at < *first;
        }
    }
    // No station change of time was found, as in a table of one row: it counts as running forward.
    return false;
}

// The values of a row: a run of nines far outside a quantity's range is
// a missing flag the options must name; the precipitation and the
// short-wave tell more in time order. utc: the row's time in UTC.
void check_values(const import_context& context, const table_state& ts, const row_reader& row,
                  long line, station& st, const row_time& time, std::int64_t utc)
{
    const table_layout& t = ts.layout;
    bool ok = false, comma = false;
    for (int k = 0; k < slot_count; ++k) {
        const int col = t.slot_column[static_cast<std::size_t>(k)];
        if (col < 0) continue;
        const table_column& c = t.columns[static_cast<std::size_t>(col)];
        const double x = number_in(ts, row, col, ok, comma);
        if (!ok) continue;
        const double v = c.map(x);
        // Both tests must hold: a run of nines inside the range stays a reading, and an odd value
        // without nines is not taken for a flag.
        if (!c.energy && ranges_of(c.what).in_column.beyond(v) && nines(cell_at(row, col))) {
            const std::string cell(cell_at(row, col));
            context.found.add(problem::missing,
                              t.path + ", line " + std::to_string(line) + ": " + quoted_text(cell) +
                                  " in column " + quoted_text(c.header) + " is no " +
                                  std::string(info(c.what).name) +
                                  "; if it marks a missing value, give --missing '" + cell + "'",
                              true);
            // The flag must not go further: a -999 in the precipitation would pass as a reset of a
            // running total.
            continue;
        }
        if (k == static_cast<int>(slot::precipitation)) add_sign(st.signs, v, utc, time.local);
        // A row with only a date has no hour to set against the sun.
        if (k == static_cast<int>(slot::shortwave_global) && !t.dates_only && std::isfinite(v)) {
            // The latitude decides the source for both coordinates: the request, then the station,
            // then the table. A pair is thus never mixed from two sources, and a source with a
            // latitude but no longitude yields no sample.
            const std::optional<double> lat = context.request.lat ? context.request.lat
                                              : st.lat            ? st.lat
                                                                  : t.lat;
            const std::optional<double> lon = context.request.lat ? context.request.lon
                                              : st.lat            ? st.lon
                                                                  : t.lon;
            if (lat && lon && std::fabs(*lat) <= 90.0) st.sun.add(utc, v, *lat, *lon);
        }
    }
}

// A naive stamp read on a fixed offset where local time would repeat or
// skip an hour: a zone that keeps that offset as its standard time changes
// its clocks for daylight saving between the two wall-clock times. Without
// the time-zone database, only the most common rule is known: clocks
// change on a Sunday before 04:00.
bool clock_change_between(const saving_changes& changes, std::int64_t from, std::int64_t to,
                          std::int64_t row)
{
    // With the database, from and to decide and row is unused. Without it only row counts: 02:30
    // on a Sunday passes, 04:00 does not.
    if (changes.known()) return changes.between(from, to);
    const day_and_minute at = split_minutes(row);
    return weekday_of(at.day) == 0 && at.minute < 4 * 60;
}

std::string dst_text(const table_state& ts, const row_time& rt, long line, std::string_view what)
{
    return ts.layout.path + ", line " + std::to_string(line) + ": the stamp " +
           stamp_text(rt.local) + " " + std::string(what) +
           ", as local time does when daylight saving changes; an offset alone cannot "
           "tell these stamps: give --timezone NAME";
}

// The pass over one table's rows.
class table_scan {
public:
    table_scan(const import_context& context, const clock_rule& clock,
               std::vector<table_state>& tables, std::size_t k, station_list& stations)
        : context_(context),
          clock_(clock),
          ts_(tables[k]),
          t_(ts_.layout),
          table_(k),
          stations_(stations)
    {
    }

    void run()
    {
        // The direction must be settled before the rows are set up, because table_rows loads the
        // data lines in its constructor when it is to run backward.
        ts_.newest_first = runs_backward(ts_);
        table_rows rows(t_, ts_.newest_first);
        while (rows.next()) read_row(rows);
    }

private:
    [[nodiscard]] std::string at_line(long line) const
    {
        return t_.path + ", line " + std::to_string(line) + ": ";
    }

    void read_row(table_rows& rows);
    [[nodiscard]] bool time_read(table_rows& rows, long line, row_time& rt);
    void note_station(int si);
    void first_row(station& st, const row_reader& row, long line);
    [[nodiscard]] bool in_order(station& st, const row_time& rt, std::int64_t utc, long line);
    static void count_diff(station& st, std::int64_t diff);
    // Read from the database when a row first needs them.
    const saving_changes& changes()
    {
        // Built at most once for a table. in_order asks for it only when the clock is a fixed
        // offset, so the offset used here is that clock's.
        if (!changes_) changes_.emplace(clock_.offset);
        return *changes_;
    }

    const import_context& context_;
    const clock_rule& clock_;
    // Refers to an element of the caller's vector, which must not grow while the scan runs.
    table_state& ts_;
    // Bound to ts_.layout, so it must stay declared after ts_: members are initialised in the
    // order they are declared.
    const table_layout& t_;
    std::size_t table_;
    station_list& stations_;
    // Index in stations_.all of the station read last; -1 before the first row.
    int current_ = -1;
    std::vector<bool> finished_;  // stations of this table whose rows ended
    std::optional<saving_changes> changes_;
};

void table_scan::read_row(table_rows& rows)
{
    const long ln = rows.line_number();
    const row_reader& row = rows.row;
    // Only a surplus is refused, since a cell past the names has no column. A short row goes on,
    // and number_in finds no number in the cells it lacks.
    if (row.cells.size() > t_.columns.size()) {
        context_.found.add(problem::fields, at_line(ln) + std::to_string(row.cells.size()) +
                                                " fields, but the names row has " +
                                                std::to_string(t_.columns.size()));
        return;
    }
    row_time rt;
    if (!time_read(rows, ln, rt)) return;
    // This comes after the time is read, so a row without a usable time adds no station.
    const int si = stations_.of(table_, cell_at(row, t_.column_of(place_field::station)), t_.path);
    note_station(si);
    station& st = stations_.all[static_cast<std::size_t>(si)];
    // The stamp before is handed over only once there is one; utc_of needs it to tell the two
    // passes of a repeated hour apart.
    const std::int64_t utc = utc_of(
        clock_, ts_, rt, st.rows > 0 ? std::optional(st.prev) : std::nullopt, ln, context_.found);
    if (st.rows == 0) {
        st.first = st.last = st.prev = utc;
        st.first_line = ln;
        first_row(st, row, ln);
    } else if (!in_order(st, rt, utc, ln)) {
        // A dropped row leaves prev and the row count alone, so the next row is compared with the
        // last one accepted.
        return;
    }
    check_values(context_, ts_, row, ln, st, rt, utc);
    if (!t_.dates_only) ts_.phase.add(utc, ln);
    // Tried on each accepted row until one has a temperature. A failed try may still write
    // first_temperature, so has_temperature alone tells whether it counts.
    if (!st.has_temperature && temperature_of(ts_, row, st.first_temperature)) {
        st.has_temperature = true;
        st.first_temperature_at = utc;
    }
    st.prev = std::max(st.prev, utc);
    st.last = std::max(st.last, utc);
    // Raised last, because a count of 0 is what marks a station's first row above.
    ++st.rows;
}

bool table_scan::time_read(table_rows& rows, long line, row_time& rt)
{
    std::string why;
    if (time_of_row(ts_, rows.row, rt, &why)) return true;
    // why is filled only for an hour or a minute out of range; otherwise the message quotes the
    // first 60 characters of the line.
    context_.found.add(
        problem::stamp,
        at_line(line) + (!why.empty()
                             ? why
                             : "no " + std::string(t_.dates_only ? "date" : "date and time") +
                                   " can be read from " + quoted_text(rows.line().substr(0, 60))));
    return false;
}

// A station whose rows ended and start again: the table's stations are
// interleaved.
void table_scan::note_station(int si)
{
    if (si == current_) return;
    const auto local = static_cast<std::size_t>(si);
    if (finished_.size() <= local) finished_.resize(local + 1, false);
    // For rows of stations A, B, A, the step to B marks A as finished, and the step back to A
    // finds that mark.
    if (finished_[local]) ts_.interleaved = true;
    // No size check is needed: the vector was grown when this station became the current one.
    if (current_ >= 0) finished_[static_cast<std::size_t>(current_)] = true;
    current_ = si;
}

// The site of a station from the site columns of its first row.
void table_scan::first_row(station& st, const row_reader& row, long line)
{
    bool ok = false, comma = false;
    const auto site = [&](place_field f, std::optional<double>& v, bool elevation) {
        const int col = t_.column_of(f);
        if (col < 0) return;
        double x = number_in(ts_, row, col, ok, comma);
        if (!ok) return;
        // Only the elevation goes through its column's mapping; latitude and longitude are kept as
        // written.
        if (elevation) x = t_.columns[static_cast<std::size_t>(col)].map(x);
        v = x;
    };
    site(place_field::latitude, st.lat, false);
    site(place_field::longitude, st.lon, false);
    site(place_field::elevation, st.elev, true);
    const std::optional<double>* const values[] = {&st.lat, &st.lon, &st.elev};
    const place_field fields[] = {place_field::latitude, place_field::longitude,
                                  place_field::elevation};
    // The arrays above must keep the order of site_limits, which is read with the same index.
    for (std::size_t k = 0; k < 3; ++k) {
        check_site_cell(t_, row, line, t_.column_of(fields[k]), *values[k], site_limits[k],
                        context_.found);
    }
}

// Whether a row after a station's first comes after the row before; a
// repeated or a skipped hour of a naive stamp read on a fixed offset may
// be daylight saving, which only --timezone reads.
bool table_scan::in_order(station& st, const row_time& rt, std::int64_t utc, long line)
{
    const std::int64_t diff = utc - st.prev;
    // naive is set by utc_of, so that call has to come before this one for the same row.
    const bool dst_hint = ts_.naive && clock_.how == clock_rule::kind::fixed && !t_.dates_only;
    // Asked before the plain order test, so that the message names --timezone. Hourly stamps
    // 01:00, 02:00, 02:00 give a difference of 0, and a change is looked for between 01:00 and
    // 02:00.
    if (diff <= 0 && dst_hint &&
        clock_change_between(changes(), rt.local - 60, rt.local, rt.local)) {
        context_.found.add(problem::clock, dst_text(ts_, rt, line, "repeats an earlier hour"),
                           true);
        return false;
    }
    if (diff < 0) {
        context_.found.add(problem::order, at_line(line) + "the stamp " + stamp_text(rt.local) +
                                               " is earlier than the row before; the rows of a "
                                               "station must be in time order");
        return false;
    }
    // One hour more than the station's first spacing suggests a skipped hour. With hourly rows,
    // 03:00 after 01:00 gives 120 = 60 + 60, and the change is looked for between 01:00 and 02:00.
    // The row is still kept.
    if (diff > 0 && dst_hint && st.ndiffs > 0 && diff == st.diffs[0].first + 60 &&
        clock_change_between(changes(), rt.local - diff, rt.local - 60, rt.local)) {
        context_.found.add(problem::clock, dst_text(ts_, rt, line, "follows a missing hour"), true);
    }
    // A row with the same stamp as the one before passes, but adds no spacing.
    if (diff > 0) count_diff(st, diff);
    return true;
}

// A few time differences between rows and how often each occurs.
void table_scan::count_diff(station& st, std::int64_t diff)
{
    int k = 0;
    while (k < st.ndiffs && st.diffs[static_cast<std::size_t>(k)].first != diff) ++k;
    // Entries stay in the order they were first met, which in_order relies on when it takes
    // diffs[0] as the usual spacing. Once the array is full, a new difference is left out while
    // known ones are still counted.
    if (k < st.ndiffs) {
        ++st.diffs[static_cast<std::size_t>(k)].second;
    } else if (st.ndiffs < static_cast<int>(st.diffs.size())) {
        st.diffs[static_cast<std::size_t>(st.ndiffs++)] = {diff, 1};
    }
}

}  // namespace

clock_rule clock_of(const import_request& request, const table_layout& first)
{
    clock_rule clock;
    // The first source that is present wins: the request's offset, the request's zone, then the
    // preamble's zone and its offset.
    if (request.utc_offset) {
        clock.how = clock_rule::kind::fixed;
        // Hours become whole minutes: 5.5 gives 330 and -3.5 gives -210.
        clock.offset = static_cast<int>(std::lround(*request.utc_offset * 60.0));
        clock.told_by = "--utc-offset";
    } else if (request.timezone || first.zone) {
        const std::string name = request.timezone ? *request.timezone : *first.zone;
        clock.how = clock_rule::kind::zone;
        clock.zone = std::make_unique<zone_clock>(name);
        clock.told_by = (request.timezone ? "--timezone " : "the preamble's time zone ") + name;
    } else if (first.offset_minutes) {
        clock.how = clock_rule::kind::fixed;
        clock.offset = *first.offset_minutes;
        clock.told_by = "the preamble's UTC offset";
    }
    return clock;
}

std::int64_t utc_of(const clock_rule& clock, table_state& ts, const row_time& rt,
                    std::optional<std::int64_t> prev, long line, problems& found)
{
    // An offset in the row itself outranks the clock: 12:00 with an offset of 60 is 11:00 UTC.
    if (rt.has_offset) {
        ts.min_offset = std::min(ts.min_offset, rt.offset);
        return rt.local - rt.offset;
    }
    ts.naive = true;
    if (ts.layout.dates_only) return rt.local;  // dates stay on the run's clock
    switch (clock.how) {
        case clock_rule::kind::fixed:
            return rt.local - clock.offset;
        case clock_rule::kind::zone: {
            // When 01:30 occurs twice, the second row finds that the earlier reading is not after
            // prev and takes the later one. Without a prev the earlier reading is used.
            const zone_clock::reading r = clock.zone->at(rt.local);
            if (r.how == zone_clock::kind::skipped) {
                found.add(problem::stamp, ts.layout.path + ", line " + std::to_string(line) + ": " +
                                              stamp_text(rt.local) +
                                              " does not exist in that time zone " +
                                              "(the clock skips it when daylight saving starts)");
                // The row still gets a time so that the scan can go on. If the clock jumps from
                // 02:00 to 03:00, 02:30 is read as 01:30 plus an hour, the same instant as 03:30.
                return clock.zone->at(rt.local - 60).utc_earlier + 60;
            }
            // Of a repeated hour, the first pass is the earlier one.
            return r.how == zone_clock::kind::repeated && prev && r.utc_earlier <= *prev
                       ? r.utc_later
                       : r.utc_earlier;
        }
        case clock_rule::kind::none:
            break;
    }
    // Reported once for a table, since further naive rows would only repeat it.
    if (!ts.clock_told) {
        ts.clock_told = true;
        found.add(problem::clock,
                  ts.layout.path + ", line " + std::to_string(line) + ": the stamp " +
                      quoted_text(stamp_text(rt.local)) +
                      " carries no UTC offset; give --utc-offset H (hours east of UTC) or "
                      "--timezone NAME",
                  true);
    }
    // The local time stands in for UTC, so order and spacing can still be checked.
    return rt.local;
}

// tables is not const: the direction, the naive mark and the interleaving are written back to
// tables[k].
void scan_table(const import_context& context, const clock_rule& clock,
                std::vector<table_state>& tables, std::size_t k, station_list& stations)
{
    table_scan(context, clock, tables, k, stations).run();
}

}  // namespace zarbet::import
