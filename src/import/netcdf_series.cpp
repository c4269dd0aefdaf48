/*
 * Turns the stored stamps and values of the positions into checked series. One pass over the
 * positions fills in their spans and first temperatures and tallies the drops and rises of
 * accumulated columns; the tallies of all positions together then settle how each such column
 * accumulates. The time step comes last, from the stamps, and is checked against them. With one
 * shared time axis the stamps are read at the first position and later moved into the axis; a
 * ragged file's are read anew for each position at each stage. Values pass through one reused
 * buffer, a slab at a time.
 */
#include "import/netcdf_series.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "import/problems.hpp"

namespace zarbet::import {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A single-precision value as the decimal it was written as (280.15, not
// 280.149993896): the shortest text that reads back as the same float.
double as_written(float f)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    // The plain widening is what remains if the text cannot be read back, since from_chars leaves
    // d alone when it fails.
    double d = f;
    std::from_chars(buf, r.ptr, d);
    return d;
}

}  // namespace

void nc_series::times_of(const nc_position& p, std::vector<std::int64_t>& out) const
{
    // Without a ragged layout the whole time dimension is read, whatever the position; a ragged
    // one narrows it to the position's own run of records.
    std::size_t start = 0, count = file_.nc.dimension_length(layout_.dim_time);
    if (layout_.ragged) {
        start = p.obs_start;
        count = p.obs_count;
    }
    std::vector<double> raw;
    file_.nc.read(layout_.time_var, &start, &count, raw);
    out.resize(raw.size());
    const time_axis_unit& unit = layout_.time_unit;
    for (std::size_t k = 0; k < raw.size(); ++k) {
        // The epoch is in minutes too: at 60 minutes per unit, a stored 2.5 lies 150 minutes after
        // it.
        const double m = raw[k] * unit.minutes_per_unit + unit.epoch;
        // Rounding a NaN or a huge number to an integer has no defined result, so both are refused
        // first. The bound, about 1.9 million years in minutes, also keeps differences of stamps
        // far from overflow.
        if (!std::isfinite(m) || std::fabs(m) > 1e12) {
            file_.stop("the time variable holds a value that is no time: " +
                       std::to_string(raw[k]));
        }
        // Rounding to the nearest minute absorbs noise such as 59.9999999. Records only seconds
        // apart can fall on the same minute, and the order check of the scan then refuses them.
        out[k] = std::llround(m);
    }
}

void nc_series::read_slab(const nc_column& c, const nc_position& p, std::size_t from, std::size_t n,
                          std::vector<double>& out) const
{
    std::array<std::size_t, max_dims> start{}, count{};
    // A count of one picks a single index along every dimension but time. Dimensions without a
    // part in the layout keep start 0, which is their only index, as they have length 1.
    count.fill(1);
    // The column must have a time dimension: a d_time of -1 would index far outside the arrays.
    const auto dt = static_cast<std::size_t>(c.d_time);
    // from counts from the position's own first record: with obs_start 100, a slab from 4096
    // begins at 4196 in the file.
    start[dt] = (layout_.ragged ? p.obs_start : 0) + from;
    count[dt] = n;
    if (c.d_y >= 0) start[static_cast<std::size_t>(c.d_y)] = p.iy;
    if (c.d_x >= 0) start[static_cast<std::size_t>(c.d_x)] = p.ix;
    if (c.d_station >= 0) start[static_cast<std::size_t>(c.d_station)] = p.station;
    file_.nc.read(c.var, start.data(), count.data(), out);
    for (double& x : out) {
        // Missing is decided on the number as stored, so this comes before the decimal rereading,
        // the unpacking and the unit conversion, each of which changes x.
        bool miss = !std::isfinite(x);
        for (const double m : c.missing) miss = miss || x == m;
        if (!miss && c.single) x = as_written(static_cast<float>(x));
        // Unpacking comes first, then the unit: a stored 700 with scale 0.01 and offset 273.15 is
        // 280.15, which the map then converts.
        x = miss ? nan : c.map(x * c.scale + c.offset);
    }
}

namespace {

// What the scan learns of an accumulated field's values, all positions.
struct drop_signs {
    long drops = 0, rises = 0;
    std::vector<int> minutes;  // of the day, of the values after a drop
    bool close_drops = false;  // two drops less than 6 hours apart
    bool small_drops = false;  // a drop to more than half the value before
};

// The drops and rises of one position's values of a column, in time order.
class drop_tracker {
public:
    explicit drop_tracker(drop_signs& signs) : signs_(signs) {}

    void add(double x, std::int64_t at)
    {
        // A missing value breaks the chain: neither it nor the value after it is compared, so a
        // reset hidden in a gap is not counted. The values 0, 2, 5, 0.5, 1 give three rises and
        // one drop, and that drop is not small, as 0.5 is below half of 5.
        if (std::isfinite(x) && std::isfinite(prev_)) {
            // The tolerance, relative for large values and absolute near zero, keeps rounding
            // noise from counting as a drop or, below, as a rise.
            if (x < prev_ - 1e-9 * (1.0 + std::fabs(prev_))) {
                ++signs_.drops;
                const int minute = minute_of_day(at);
                if (std::find(signs_.minutes.begin(), signs_.minutes.end(), minute) ==
                    signs_.minutes.end()) {
                    signs_.minutes.push_back(minute);
                }
                if (at - last_drop_ < 6 * 60) signs_.close_drops = true;
                if (x > 0.5 * prev_) signs_.small_drops = true;
                last_drop_ = at;
            } else if (x > prev_ + 1e-9 * (1.0 + std::fabs(prev_))) {
                ++signs_.rises;
            }
        }
        prev_ = x;
    }

private:
    drop_signs& signs_;
    double prev_ = nan;
    // Half the lowest value makes the first drop look far from any other, while subtracting it
    // from a stamp still does not overflow.
    std::int64_t last_drop_ = std::numeric_limits<std::int64_t>::min() / 2;
};

// One pass over every position's series.
class series_scan {
public:
    series_scan(const nc_series& series, const nc_variables& variables)
        : series_(series),
          variables_(variables),
          signs_(variables.columns.size()),
          temperature_(variables.slot_col[static_cast<std::size_t>(slot::temperature)])
    {
    }

    // The shared stamps (read at the first position) or the position's own.
    const std::vector<std::int64_t>& stamps(const nc_position& p)
    {
        if (!series_.ragged() && shared_times_.empty()) series_.times_of(p, shared_times_);
        if (!series_.ragged()) return shared_times_;
        // The buffer is reused, so in a ragged file the returned reference holds only until the
        // next call.
        series_.times_of(p, own_times_);
        return own_times_;
    }

    void scan(nc_position& p)
    {
        const std::vector<std::int64_t>& t = stamps(p);
        if (t.empty()) series_.file().stop("station " + p.key + " has no records");
        for (std::size_t k = 1; k < t.size(); ++k) {
            // Equal stamps are refused as well. Strictly rising ones make every difference in
            // common_step positive, so check_axis never divides by zero.
            if (t[k] <= t[k - 1]) {
                series_.file().stop(
                    "the stamp " + stamp_of(t[k]) + " of " + p.key +
                    " does not follow the one before; the records must be in time order");
            }
        }
        // The ends of the list are the earliest and latest stamps only because the order was
        // checked above.
        p.first = t.front();
        p.last = t.back();
        for (std::size_t ci = 0; ci < variables_.columns.size(); ++ci) scan_column(ci, p, t);
    }

    [[nodiscard]] const std::vector<drop_signs>& signs() const noexcept { return signs_; }
    // Leaves the pass without its stamps, so it belongs after the last scan.
    std::vector<std::int64_t> take_shared_times() { return std::move(shared_times_); }

private:
    // The first temperature of the air temperature's column; the drops and
    // rises of an accumulated one.
    void scan_column(std::size_t ci, nc_position& p, const std::vector<std::int64_t>& t)
    {
        const nc_column& c = variables_.columns[ci];
        const bool temp = static_cast<int>(ci) == temperature_;
        const bool acc = c.used && (is_accumulable(c.what) || c.energy);
        if (!temp && !acc) return;
        // A new tracker for each position keeps the jump from one position's last value to the
        // next one's first from counting, while the tallies in signs_ go on across positions. It
        // lives outside the slab loop so that a drop between two slabs is still seen.
        drop_tracker tracker(signs_[ci]);
        bool found_temperature = false;
        for (std::size_t from = 0; from < t.size(); from += slab) {
            // The last slab is cut to what is left: 10000 stamps are read as 4096, 4096 and 1808.
            const std::size_t n = std::min(slab, t.size() - from);
            series_.read_slab(c, p, from, n, values_);
            for (std::size_t k = 0; k < n; ++k) {
                const double x = values_[k];
                const std::int64_t at = t[from + k];
                if (temp && !found_temperature && std::isfinite(x)) {
                    found_temperature = true;
                    p.has_temperature = true;
                    p.first_temperature = x;
                    p.first_temperature_at = at;
                }
                if (acc) tracker.add(x, at);
            }
            // The first temperature is all that is wanted of such a column; an accumulated one
            // must be read to its end for the tallies.
            if (temp && !acc && found_temperature) break;
        }
    }

    const nc_series& series_;
    const nc_variables& variables_;
    std::vector<drop_signs> signs_;  // per column
    // Index of the chosen column; -1, for none, matches no column in scan_column.
    int temperature_;
    std::vector<std::int64_t> shared_times_, own_times_;
    std::vector<double> values_;
};

// The note of an accumulated column: how its values become the raw
// file's.
void note_accumulation(nc_column& c, const drop_signs& signs)
{
    const std::string per = c.energy ? "energy" : "amount";
    if (c.acc == accumulation::since_start) {
        std::string when;
        // Minutes stand in the order they were first seen: 0 and then 720 give "00:00 and 12:00".
        for (const int m : signs.minutes) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%s%02d:%02d", when.empty() ? "" : " and ", m / 60,
                          m % 60);
            when += buf;
        }
        c.note += (c.note.empty() ? "" : "; ") + std::string("accumulated since a start") +
                  (when.empty() ? "" : " (reset before " + when + " UTC)") + ": the " + per +
                  " of each step is its rise, a drop a reset";
    } else {
        c.note += (c.note.empty() ? "" : "; ") + std::string("the ") + per + " of each step";
    }
    if (c.energy) {
        c.note += ", written as the mean flux over the step (W/m2)";
    } else {
        c.note += ", written as the amount of each step";
    }
    c.note += "; the stamp ends the interval";
}

// Accumulated since a start (of the day, of a forecast): the values only
// rise, but for resets (drops to less than half the value) at one or two
// times of day, never close together. Amounts per step rise and fall at
// any time; a series without a reset is read as amounts per step unless
// --map says otherwise.
void settle_accumulations(nc_variables& variables, const std::vector<drop_signs>& signs)
{
    for (std::size_t ci = 0; ci < variables.columns.size(); ++ci) {
        nc_column& c = variables.columns[ci];
        if (!c.used || !(is_accumulable(c.what) || c.energy)) continue;
        const drop_signs& seen = signs[ci];
        bool since = false;
        // A total is since a start whatever its values show, and precipitation named by --map is
        // per step. Only the other columns go by the tallies.
        if (c.what == field::precipitation_total) {
            since = true;
        } else if (c.what == field::precipitation && c.told_rank == 0) {
            since = false;
        } else {
            // Hourly sums reset once a day pass: many rises, and drops a day apart, at one time of
            // day, to near zero. Hourly amounts of rain fail as soon as two drops come within six
            // hours.
            since = seen.rises >= 3 && seen.drops > 0 && !seen.close_drops && !seen.small_drops &&
                    seen.minutes.size() <= 2;
        }
        c.acc = since ? accumulation::since_start : accumulation::per_step;
        // Of two reset times the earlier in the day is kept, 60 out of 60 and 780. With no drop
        // seen, reset_minute stays as it was.
        if (since && !seen.minutes.empty()) {
            c.reset_minute = *std::min_element(seen.minutes.begin(), seen.minutes.end());
        }
        note_accumulation(c, seen);
    }
}

// The step: the most common difference between stamps.
std::int64_t common_step(const nc_series& series, const nc_axis& axis,
                         const std::vector<nc_position>& positions)
{
    std::vector<std::pair<std::int64_t, long>> diffs;
    std::vector<std::int64_t> times;
    for (const nc_position& p : positions) {
        const std::vector<std::int64_t>& t = axis.stamps(series, p, times);
        for (std::size_t k = 1; k < t.size(); ++k) {
            const std::int64_t d = t[k] - t[k - 1];
            auto it = std::find_if(diffs.begin(), diffs.end(),
                                   [&](const auto& a) { return a.first == d; });
            if (it == diffs.end()) {
                diffs.emplace_back(d, 1);
            } else {
                ++it->second;
            }
        }
        // The other positions share these stamps and would only multiply the counts.
        if (!series.ragged()) break;
    }
    if (diffs.empty()) {
        series.file().stop("a single time tells no time step; a file needs two or more");
    }
    return std::max_element(diffs.begin(), diffs.end(),
                            [](const auto& a, const auto& b) {
                                // On equal counts the shorter difference ranks higher: 60 and 180
                                // minutes, seen twice each, give 60.
                                return a.second < b.second ||
                                       (a.second == b.second && a.first > b.first);
                            })
        ->first;
}

// Every stamp lies on the step from the first, and every position has an
// air temperature.
void check_axis(const nc_series& series, const nc_axis& axis,
                const std::vector<nc_position>& positions)
{
    std::vector<std::int64_t> times;
    std::int64_t first = positions.front().first;
    // The origin is the earliest stamp of all positions, so stations must fit one common grid:
    // with an hourly step, one starting at 00:00 and another at 00:30 are refused.
    for (const nc_position& p : positions) first = std::min(first, p.first);
    for (const nc_position& p : positions) {
        for (const std::int64_t x : axis.stamps(series, p, times)) {
            // Gaps are allowed as long as they are whole steps: at a step of 60, a stamp 300
            // minutes after the first passes and one at 330 does not.
            if ((x - first) % axis.step != 0) {
                series.file().stop("the stamp " + stamp_of(x) + " of " + p.key +
                                   " is off the time step of " + std::to_string(axis.step) +
                                   " minutes");
            }
        }
        if (!series.ragged()) break;
    }
    for (const nc_position& p : positions) {
        if (!p.has_temperature) {
            series.file().stop(p.key + " has no air temperature at any time; the run needs one");
        }
    }
    series.file().found.stop_if_any();
}

}  // namespace

nc_axis scan_series(const nc_series& series, nc_variables& variables,
                    std::vector<nc_position>& positions)
{
    series_scan pass(series, variables);
    for (nc_position& p : positions) pass.scan(p);
    settle_accumulations(variables, pass.signs());
    nc_axis axis;
    // Stays empty for a ragged file, where axis.stamps reads each position's own.
    axis.shared_times = pass.take_shared_times();
    axis.step = common_step(series, axis, positions);
    check_axis(series, axis, positions);
    return axis;
}

}  // namespace zarbet::import
