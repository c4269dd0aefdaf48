#include "import/import_run.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>

#include "common/file_sync.hpp"
#include "common/guarded_main.hpp"
#include "common/run_files.hpp"
#include "common/run_stop.hpp"
#include "common/stop_flag.hpp"
#include "common/stop_signals.hpp"
#include "common/text_io.hpp"
#include "files/output_target.hpp"
#include "import/import_stop.hpp"
#include "import/metadata_writer.hpp"
#include "import/netcdf_source.hpp"
#include "import/problems.hpp"
#include "import/quantity_ranges.hpp"
#include "import/stamp_meaning.hpp"
#include "import/table_layout.hpp"
#include "import/table_source.hpp"
#include "import/zone_clock.hpp"

namespace zarbet::import {

namespace fs = std::filesystem;

namespace {

constexpr double missing_flag = -9999.0;
// More records per station than this is not a table of observations.
constexpr std::int64_t max_records = 50'000'000;
// Findings of one kind printed per table before they are only counted.
constexpr int shown_findings = 5;

std::int64_t floor_div(std::int64_t a, std::int64_t b) noexcept
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// A number in 12 significant digits, far finer than any observation and
// than the met file's fields (a converted 0.41 is not 0.41000000000000003).
void append_number(std::string& out, double v)
{
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 12);
    out.append(buf, r.ptr);
}

// Text padded with blanks to width characters as shown (UTF-8: a
// character is its lead byte).
void append_padded(std::string& out, std::string_view s, std::size_t width)
{
    out.append(s);
    std::size_t shown = 0;
    for (const char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) ++shown;
    }
    if (shown < width) out.append(width - shown, ' ');
}

std::string stamp_text(std::int64_t local_minutes)
{
    int y = 0, m = 0, d = 0, doy = 0;
    const std::int64_t days = floor_div(local_minutes, 1440);
    const auto mod = static_cast<int>(local_minutes - days * 1440);
    civil_of(days, y, m, d, doy);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", y, m, d, mod / 60, mod % 60);
    return buf;
}

std::string offset_text(int minutes)
{
    char buf[16];
    const int a = minutes < 0 ? -minutes : minutes;
    std::snprintf(buf, sizeof buf, "UTC%c%02d:%02d", minutes < 0 ? '-' : '+', a / 60, a % 60);
    return buf;
}

// How naive stamps become UTC.
struct clock_rule {
    enum class kind : unsigned char { none, fixed, zone } how = kind::none;
    int offset = 0;  // minutes east of UTC, for fixed
    std::unique_ptr<zone_clock> zone;
    std::string told_by;
};

// What the values of a precipitation column look like, in time order: an
// amount per record rises and falls; a running total only rises, in steps,
// and stays flat between them; a total with a daily reset does the same
// and drops to (near) 0 at about the same clock time each day.
struct total_signs {
    std::optional<double> prev;  // the last value read
    long flat = 0;               // values above 0 equal to the value before
    long rises = 0;
    long resets = 0;        // drops to near 0
    long other_drops = 0;   // drops that are no reset
    int reset_minute = -1;  // of the day, on the table's clock, of the first reset
    bool reset_times_agree = true;
    std::int64_t last_reset = 0;  // UTC minutes
};

struct station {
    std::string key;
    int table = 0;
    std::optional<double> lat, lon, elev;  // from site columns
    // The first and last stamps (UTC minutes, negative before 1970) and the
    // latest one so far; they hold a value once rows > 0.
    std::int64_t first = 0, last = 0, prev = 0;
    long rows = 0;
    total_signs signs;  // of the precipitation column
    sun_centre sun;     // of the observed short-wave
    long first_line = 0;
    // a few time differences between rows and how often each occurs
    std::array<std::pair<std::int64_t, long>, 8> diffs{};
    int ndiffs = 0;
    double out_lat = 0, out_lon = 0, out_elev = 0;
    bool has_temperature = false;  // a row with an air temperature was seen
    double first_temperature = 0.0;
    std::int64_t first_temperature_at = 0;  // its stamp, UTC
    std::string site_from;
};

struct table_state {
    table_layout layout;
    number_rules rules;
    bool interleaved = false;  // its stations' rows are mixed
    bool comma_seen = false;
    int min_offset = std::numeric_limits<int>::max();  // of stamps with an offset
    bool naive = false;
    long duplicates = 0, gaps = 0;
    int shown = 0;
    bool newest_first = false;  // its rows run backward in time
    bool clock_told = false;    // a stamp without a clock was reported
    step_phase phase;           // where its stamps lie on the time step
    std::int64_t shift = 0;     // minutes from a stamp to the written record
    std::string stamps_line;    // what its stamps stand for, for the printed table
};

struct row_reader {
    std::vector<std::string_view> cells;
    std::string scratch;
};

double number_in(const table_state& ts, const row_reader& row, int col, bool& ok, bool& comma)
{
    ok = false;
    if (col < 0 || static_cast<std::size_t>(col) >= row.cells.size()) return 0.0;
    double v = 0.0;
    cell_kind kind = cell_kind::number;
    ok = read_column_cell(ts.layout.columns[static_cast<std::size_t>(col)],
                          row.cells[static_cast<std::size_t>(col)], ts.rules, v, comma,
                          kind) == cell_value::number;
    return v;
}

struct row_time {
    std::int64_t local = 0;  // minutes, on the clock the table gives
    bool has_offset = false;
    int offset = 0;
};

// One pass over the data rows of a table, each split into its cells;
// lines before the first data line and blank lines are passed over.
// backward: the rows from the last to the first (a table whose rows run
// newest first), for which the data lines are held in memory.
class table_rows {
public:
    table_rows(const table_layout& t, bool backward) : t_(&t), pass_(*t.source)
    {
        if (!backward) return;
        backward_ = true;
        while (next_in_file()) {
            held_.push_back({text_.size(), line_.size(), pass_.reader().line_number()});
            text_.append(line_);
        }
        at_ = held_.size();
    }

    // The next data row; false at the end.
    bool next()
    {
        if (!backward_) return next_in_file();
        if (at_ == 0) return false;
        const held_line& h = held_[--at_];
        line_ = std::string_view(text_).substr(h.offset, h.size);
        number_ = h.number;
        split_fields(line_, t_->delimiter, row.cells, row.scratch);
        return true;
    }
    [[nodiscard]] long line_number() noexcept
    {
        return backward_ ? number_ : pass_.reader().line_number();
    }
    [[nodiscard]] std::string_view line() const noexcept { return line_; }

    row_reader row;  // the cells of the row read last

private:
    bool next_in_file()
    {
        text_reader& in = pass_.reader();
        while (in.read_line(line_)) {
            if (in.line_number() < t_->first_data_line) continue;
            if (line_.find_first_not_of(" \t") == std::string_view::npos) continue;
            if (!backward_) split_fields(line_, t_->delimiter, row.cells, row.scratch);
            return true;
        }
        return false;
    }

    struct held_line {
        std::size_t offset, size;
        long number;
    };
    const table_layout* t_;
    table_pass pass_;
    std::string_view line_;
    bool backward_ = false;
    std::string text_;  // the data lines, when backward
    std::vector<held_line> held_;
    std::size_t at_ = 0;
    long number_ = 0;
};

std::string_view cell_at(const row_reader& row, int col)
{
    return col >= 0 && static_cast<std::size_t>(col) < row.cells.size()
               ? row.cells[static_cast<std::size_t>(col)]
               : std::string_view();
}

// The air temperature of a row, from its column or as the mean of a
// minimum and a maximum; false when the row has none.
bool temperature_of(const table_state& ts, const row_reader& row, double& v)
{
    const table_layout& t = ts.layout;
    bool ok = false, comma = false;
    const int col = t.slot_column[static_cast<std::size_t>(slot::temperature)];
    if (col >= 0) {
        const double x = number_in(ts, row, col, ok, comma);
        v = t.columns[static_cast<std::size_t>(col)].map(x);
        return ok && std::isfinite(v);
    }
    if (t.c_tmin < 0) return false;
    bool ok2 = false;
    const double lo = number_in(ts, row, t.c_tmin, ok, comma);
    const double hi = number_in(ts, row, t.c_tmax, ok2, comma);
    v = 0.5 * (t.columns[static_cast<std::size_t>(t.c_tmin)].map(lo) +
               t.columns[static_cast<std::size_t>(t.c_tmax)].map(hi));
    return ok && ok2 && std::isfinite(v);
}

// The time of a row; false when its cells do not make one. why, when
// given, gets what is wrong with an hour or a minute that is read but out
// of its range.
bool time_of_row(table_state& ts, const row_reader& row, row_time& out, std::string* why = nullptr)
{
    const table_layout& t = ts.layout;
    out = row_time{};
    bool ok = true;
    const auto number = [&](int col) {
        bool good = false;
        const double v = number_in(ts, row, col, good, ts.comma_seen);
        if (!good || v != std::trunc(v) || std::fabs(v) > 1e6) {
            ok = false;
            return 0;
        }
        return static_cast<int>(v);
    };
    // Hours from 0 to 24 (24:00 is midnight at the end of the day), minutes
    // from 0 to 59; of hhmm, the column is the same.
    const auto in_range = [&](int h, int mi, int hour_col, int minute_col) {
        const bool hour_bad = h < 0 || h > 24 || (h == 24 && mi > 0 && mi <= 59);
        const bool minute_bad = mi < 0 || mi > 59;
        if (!hour_bad && !minute_bad) return true;
        ok = false;
        if (why != nullptr && why->empty()) {
            const int col = hour_bad ? hour_col : minute_col;
            *why = std::string(hour_col == minute_col ? "the time "
                               : hour_bad             ? "the hour "
                                                      : "the minute ") +
                   in_quotes(cell_at(row, col)) + " in column " +
                   in_quotes(t.columns[static_cast<std::size_t>(col)].header) + " is outside " +
                   (hour_bad ? "the hours 0 to 24" : "the minutes 0 to 59");
        }
        return false;
    };
    const auto clock_of_hhmm = [&](int col) {
        const int hhmm = number(col);
        if (!ok) return 0;
        const int h = hhmm < 0 ? -1 : hhmm / 100, mi = hhmm < 0 ? 0 : hhmm % 100;
        return in_range(h, mi, col, col) ? h * 60 + mi : 0;
    };
    const auto minutes_of_hour = [&](int hour_col, int minute_col) {
        if (t.hour_hhmm) return clock_of_hhmm(hour_col);
        const int h = number(hour_col);
        const int mi = minute_col >= 0 ? number(minute_col) : 0;
        if (!ok) return 0;
        return in_range(h, mi, hour_col, minute_col) ? h * 60 + mi : 0;
    };
    stamp s;
    switch (t.form) {
        case time_form::stamp:
            if (!read_stamp(cell_at(row, t.c_stamp), t.order, s)) return false;
            out.local = s.minutes;
            out.has_offset = s.has_offset;
            out.offset = s.offset;
            if (s.has_clock == t.dates_only) return false;
            return true;
        case time_form::date_and_clock: {
            int m = 0;
            if (!read_stamp(cell_at(row, t.c_date), t.order, s) || s.has_clock ||
                !read_clock(cell_at(row, t.c_clock), m)) {
                return false;
            }
            out.local = s.minutes + m;
            return true;
        }
        case time_form::date_and_hour:
            if (!read_stamp(cell_at(row, t.c_date), t.order, s) || s.has_clock) return false;
            out.local = s.minutes + minutes_of_hour(t.c_hour, t.c_minute);
            return ok;
        case time_form::year_month_day: {
            std::int64_t days = 0;
            if (!days_of(number(t.c_year), number(t.c_month), number(t.c_day), days)) return false;
            out.local = days * 1440 + (t.c_hour >= 0 ? minutes_of_hour(t.c_hour, t.c_minute) : 0);
            return ok;
        }
        case time_form::year_day: {
            std::int64_t days = 0;
            const int doy = number(t.c_doy);
            if (!days_of(number(t.c_year), 1, 1, days) || doy < 1 || doy > 366) return false;
            days += doy - 1;
            int m = 0;
            if (t.c_hhmm >= 0) {
                m = clock_of_hhmm(t.c_hhmm);
            } else if (t.c_hour >= 0) {
                m = minutes_of_hour(t.c_hour, t.c_minute);
            }
            out.local = days * 1440 + m;
            return ok;
        }
    }
    return false;
}

// Whether a wall-clock moment lies where clocks change for daylight
// saving: a Sunday before 04:00.
bool at_clock_change(std::int64_t local) noexcept
{
    const std::int64_t days = floor_div(local, 1440);
    const std::int64_t weekday = ((days + 4) % 7 + 7) % 7;  // 1970-01-01 was a Thursday
    return weekday == 0 && local - days * 1440 < 4 * 60;
}

// The ranges of a site's values, as the run checks them (an elevation
// beyond these is no station's).
struct site_limit {
    const char* what;
    double low, high;
    const char* unit;
};
constexpr site_limit site_limits[] = {
    {"latitude", -90.0, 90.0, " degrees"},
    {"longitude", -360.0, 360.0, " degrees"},
    {"elevation", min_elevation, max_elevation, " m"},
};

std::string limit_text(const site_limit& l)
{
    return fitted(l.low, 8, 0) + " to " + fitted(l.high, 8, 0) + l.unit;
}

// A site value of a row's column outside its range is a problem of the
// table.
void check_site_cell(const table_layout& t, const row_reader& row, long line, int col,
                     const std::optional<double>& v, const site_limit& l, problems& found)
{
    if (col < 0 || !v || (*v >= l.low && *v <= l.high)) return;
    found.add(problem::site, t.path + ", line " + std::to_string(line) + ": the " + l.what + " " +
                                 in_quotes(cell_at(row, col)) + " in column " +
                                 in_quotes(t.columns[static_cast<std::size_t>(col)].header) +
                                 " is outside " + limit_text(l) +
                                 "; correct the table or give --site LAT,LON,ELEV");
}

std::string dst_text(const table_state& ts, const row_time& rt, long line, std::string_view what)
{
    return ts.layout.path + ", line " + std::to_string(line) + ": the stamp " +
           stamp_text(rt.local) + " " + std::string(what) +
           ", as local time does when daylight saving changes; an offset alone cannot "
           "tell these stamps: give --timezone NAME";
}

// A cell written as a run of nines, as missing flags are (-999, -99.9,
// 9999.0): at least three nines, nothing else but a sign, a point and
// trailing zeros.
bool nines(std::string_view cell) noexcept
{
    while (!cell.empty() && (cell.front() == ' ' || cell.front() == '"')) cell.remove_prefix(1);
    while (!cell.empty() && (cell.back() == ' ' || cell.back() == '"')) cell.remove_suffix(1);
    if (!cell.empty() && (cell.front() == '-' || cell.front() == '+')) cell.remove_prefix(1);
    const std::size_t dot = cell.find_first_of(".,");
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
    return n >= 3;
}

// Minutes between two times of day, around midnight.
int clock_distance(int a, int b) noexcept
{
    const int d = a > b ? a - b : b - a;
    return d > 720 ? 1440 - d : d;
}

// A value of a precipitation column in time order (mm).
void add_sign(total_signs& g, double v, std::int64_t utc, std::int64_t local)
{
    constexpr double same = 1e-9;
    if (g.prev) {
        const double before = *g.prev;
        if (v > same && std::fabs(v - before) <= same) ++g.flat;
        if (v > before + same) ++g.rises;
        if (v < before - same) {
            // Near 0: what fell since the reset, little beside the day's total.
            if (v <= std::max(0.5, 0.25 * before)) {
                const auto minute = static_cast<int>(local - floor_div(local, 1440) * 1440);
                if (g.resets == 0) {
                    g.reset_minute = minute;
                } else if (clock_distance(minute, g.reset_minute) > 90 ||
                           utc - g.last_reset < 18 * 60) {
                    g.reset_times_agree = false;
                }
                g.last_reset = utc;
                ++g.resets;
            } else {
                ++g.other_drops;
            }
        }
    }
    g.prev = v;
}

// A name with a line end in it cannot be a line of the control file (nor of
// the column table the metadata file carries).
void check_name_text(const std::string& name, const std::string& what)
{
    if (name.find_first_of("\n\r") == std::string::npos) return;
    std::string shown;
    for (const char c : name) {
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else {
            shown += c;
        }
    }
    stop_import("the " + what + " " + in_quotes(shown) +
                " holds a line end, which the files the import writes cannot hold; rename it");
}

class importer {
public:
    importer(const import_request& r, const stop_flag& stop) : req_(r), stop_(stop) {}
    std::string run();

private:
    void tell_clock();
    void scan(std::size_t table);
    void after_scan();
    void write_raw(text_writer& w);
    // A NetCDF file instead of tables: its positions and series.
    void from_netcdf();
    void write_netcdf(text_writer& w);
    void start_position(text_writer& w, std::size_t st);
    void put_record(text_writer& w, std::int64_t utc, const nc_values& v, std::size_t st);
    [[nodiscard]] const std::string& source_name() const
    {
        return tables_.empty() ? req_.tables.front() : tables_.front().layout.path;
    }
    void write_pass(text_writer& w, std::size_t table, int only_station);
    void write_record(text_writer& w, std::int64_t utc, const table_state* ts,
                      const row_reader* row, std::size_t st);
    void finish_station(text_writer& w, std::size_t st);
    metadata_facts metadata_of() const;
    std::string column_table() const;
    int station_of(std::size_t table, std::string_view key);
    std::int64_t utc_of(table_state& ts, const row_time& rt, std::optional<std::int64_t> prev,
                        long line);
    bool runs_backward(table_state& ts);
    void check_values(const table_state& ts, const row_reader& row, long line, station& st,
                      std::int64_t utc, std::int64_t local);
    void tell_precipitation_kinds();
    void put_on_step();
    void tell_stamps();
    void tell_stamps_of(table_state& ts, std::size_t table);
    void check_calendar();
    // A stop of the import that ends the reading: with every problem found
    // so far, as a fault of the table or as what an option must tell.
    [[noreturn]] void stop_now(const std::string& line);
    [[noreturn]] void tell_now(const std::string& line);
    void finding(table_state& ts, long line, const std::string& what);
    void warn(const std::string& what) const;

    const import_request& req_;
    const stop_flag& stop_;
    std::vector<std::unique_ptr<table_source>> sources_;
    std::unique_ptr<netcdf_source> netcdf_;
    unit_library units_;
    problems found_;
    std::vector<table_state> tables_;
    std::vector<station> stations_;
    std::unordered_map<std::string, int> station_index_;  // table + '\n' + key
    clock_rule clock_;
    std::array<bool, slot_count> slot_used_{};
    std::array<bool, slot_count> as_rate_{};  // precipitation given as mm/h
    int ncols_ = 0;
    std::int64_t step_ = 0;  // minutes
    std::int64_t axis_first_ = 0, axis_last_ = 0, nrec_ = 0;
    // Stamps within a tenth of the step of this position on it are put on
    // it (on_phase_); the minutes from a stamp to its record (shift_).
    bool on_phase_ = false;
    std::int64_t phase_ = 0, shift_ = 0;
    int run_offset_ = 0;  // minutes east of UTC
    bool daily_ = false;
    bool mean_temperature_ = false;
    // writing
    std::int64_t cursor_ = 0;
    std::array<double, slot_count> totals_{};
    std::string line_;
};

void importer::tell_clock()
{
    const table_layout& first = tables_.front().layout;
    if (req_.utc_offset) {
        clock_.how = clock_rule::kind::fixed;
        clock_.offset = static_cast<int>(std::lround(*req_.utc_offset * 60.0));
        clock_.told_by = "--utc-offset";
    } else if (req_.timezone || first.zone) {
        const std::string name = req_.timezone ? *req_.timezone : *first.zone;
        clock_.how = clock_rule::kind::zone;
        clock_.zone = std::make_unique<zone_clock>(name);
        clock_.told_by = (req_.timezone ? "--timezone " : "the preamble's time zone ") + name;
    } else if (first.offset_minutes) {
        clock_.how = clock_rule::kind::fixed;
        clock_.offset = *first.offset_minutes;
        clock_.told_by = "the preamble's UTC offset";
    }
}

void importer::warn(const std::string& what) const
{
    // Strict: a stop as any other, so that no file is put in place.
    if (req_.strict) stop_import("error: " + what + " (--strict)");
    std::fprintf(stderr, "zarbet import: warning: %s\n", what.c_str());
}

void importer::finding(table_state& ts, long line, const std::string& what)
{
    if (ts.shown < shown_findings)
        warn(ts.layout.path + ", line " + std::to_string(line) + ": " + what);
    ++ts.shown;
}

int importer::station_of(std::size_t table, std::string_view key)
{
    std::string k = std::to_string(table);
    k += '\n';
    k.append(key);
    const auto [it, added] =
        station_index_.try_emplace(std::move(k), static_cast<int>(stations_.size()));
    if (added) {
        station s;
        s.key = key.empty() ? fs::path(tables_[table].layout.path).filename().string()
                            : std::string(key);
        s.table = static_cast<int>(table);
        stations_.push_back(std::move(s));
    }
    return it->second;
}

std::int64_t importer::utc_of(table_state& ts, const row_time& rt, std::optional<std::int64_t> prev,
                              long line)
{
    if (rt.has_offset) {
        ts.min_offset = std::min(ts.min_offset, rt.offset);
        return rt.local - rt.offset;
    }
    ts.naive = true;
    if (ts.layout.dates_only) return rt.local;  // dates stay on the run's clock
    switch (clock_.how) {
        case clock_rule::kind::fixed:
            return rt.local - clock_.offset;
        case clock_rule::kind::zone: {
            const zone_clock::reading r = clock_.zone->at(rt.local);
            if (r.how == zone_clock::kind::skipped) {
                found_.add(problem::stamp, ts.layout.path + ", line " + std::to_string(line) +
                                               ": " + stamp_text(rt.local) +
                                               " does not exist in that time zone " +
                                               "(the clock skips it when daylight saving starts)");
                return clock_.zone->at(rt.local - 60).utc_earlier + 60;
            }
            // Of a repeated hour, the first pass is the earlier one.
            return r.how == zone_clock::kind::repeated && prev && r.utc_earlier <= *prev
                       ? r.utc_later
                       : r.utc_earlier;
        }
        case clock_rule::kind::none:
            break;
    }
    if (!ts.clock_told) {
        ts.clock_told = true;
        found_.add(problem::clock,
                   ts.layout.path + ", line " + std::to_string(line) + ": the stamp " +
                       in_quotes(stamp_text(rt.local)) +
                       " carries no UTC offset; give --utc-offset H (hours east of UTC) or "
                       "--timezone NAME",
                   true);
    }
    return rt.local;
}

// Whether a table's rows run newest first: the first two rows of its first
// station go backward in time.
bool importer::runs_backward(table_state& ts)
{
    const table_layout& t = ts.layout;
    table_rows rows(t, false);
    const row_reader& row = rows.row;
    std::string first_key;
    std::optional<std::int64_t> first;
    while (rows.next()) {
        row_time rt;
        if (!time_of_row(ts, row, rt)) continue;
        const std::int64_t at = rt.local - (rt.has_offset ? rt.offset : 0);
        const std::string_view key = cell_at(row, t.c_station);
        if (!first) {
            first = at;
            first_key = key;
        } else if (key == first_key && at != *first) {
            return at < *first;
        }
    }
    return false;
}

void importer::scan(std::size_t table)
{
    table_state& ts = tables_[table];
    const table_layout& t = ts.layout;
    ts.newest_first = runs_backward(ts);
    table_rows rows(t, ts.newest_first);
    const row_reader& row = rows.row;
    int current = -1;
    std::vector<bool> finished;  // stations of this table whose rows ended
    const std::size_t ncells = t.columns.size();
    const auto at_line = [&](long ln) { return t.path + ", line " + std::to_string(ln) + ": "; };
    while (rows.next()) {
        const long ln = rows.line_number();
        if (row.cells.size() > ncells) {
            found_.add(problem::fields, at_line(ln) + std::to_string(row.cells.size()) +
                                            " fields, but the names row has " +
                                            std::to_string(ncells));
            continue;
        }
        row_time rt;
        std::string why;
        if (!time_of_row(ts, row, rt, &why)) {
            found_.add(problem::stamp,
                       at_line(ln) +
                           (!why.empty()
                                ? why
                                : "no " + std::string(t.dates_only ? "date" : "date and time") +
                                      " can be read from " + in_quotes(rows.line().substr(0, 60))));
            continue;
        }
        const int si = station_of(table, cell_at(row, t.c_station));
        if (si != current) {
            const auto local = static_cast<std::size_t>(si);
            if (finished.size() <= local) finished.resize(local + 1, false);
            if (finished[local]) ts.interleaved = true;
            if (current >= 0) finished[static_cast<std::size_t>(current)] = true;
            current = si;
        }
        station& st = stations_[static_cast<std::size_t>(si)];
        const std::int64_t utc =
            utc_of(ts, rt, st.rows > 0 ? std::optional(st.prev) : std::nullopt, ln);
        if (st.rows == 0) {
            st.first = st.last = st.prev = utc;
            st.first_line = ln;
            bool ok = false, comma = false;
            const auto site = [&](int col, std::optional<double>& v, bool elevation) {
                if (col < 0) return;
                double x = number_in(ts, row, col, ok, comma);
                if (!ok) return;
                if (elevation) x = t.columns[static_cast<std::size_t>(col)].map(x);
                v = x;
            };
            site(t.c_lat, st.lat, false);
            site(t.c_lon, st.lon, false);
            site(t.c_elev, st.elev, true);
            check_site_cell(t, row, ln, t.c_lat, st.lat, site_limits[0], found_);
            check_site_cell(t, row, ln, t.c_lon, st.lon, site_limits[1], found_);
            check_site_cell(t, row, ln, t.c_elev, st.elev, site_limits[2], found_);
        } else {
            const std::int64_t diff = utc - st.prev;
            const bool dst_hint =
                ts.naive && clock_.how == clock_rule::kind::fixed && !t.dates_only;
            if (diff <= 0 && dst_hint && at_clock_change(rt.local)) {
                found_.add(problem::clock, dst_text(ts, rt, ln, "repeats an earlier hour"), true);
                continue;
            }
            if (diff < 0) {
                found_.add(problem::order, at_line(ln) + "the stamp " + stamp_text(rt.local) +
                                               " is earlier than the row before; the rows of a "
                                               "station must be in time order");
                continue;
            }
            if (diff > 0 && dst_hint && st.ndiffs > 0 && diff == st.diffs[0].first + 60 &&
                at_clock_change(rt.local)) {
                found_.add(problem::clock, dst_text(ts, rt, ln, "follows a missing hour"), true);
            }
            if (diff > 0) {
                int k = 0;
                while (k < st.ndiffs && st.diffs[static_cast<std::size_t>(k)].first != diff) ++k;
                if (k < st.ndiffs) {
                    ++st.diffs[static_cast<std::size_t>(k)].second;
                } else if (st.ndiffs < static_cast<int>(st.diffs.size())) {
                    st.diffs[static_cast<std::size_t>(st.ndiffs++)] = {diff, 1};
                }
            }
        }
        check_values(ts, row, ln, st, utc, rt.local);
        if (!t.dates_only) ts.phase.add(utc, ln);
        if (!st.has_temperature && temperature_of(ts, row, st.first_temperature)) {
            st.has_temperature = true;
            st.first_temperature_at = utc;
        }
        st.prev = std::max(st.prev, utc);
        st.last = std::max(st.last, utc);
        ++st.rows;
    }
}

void importer::check_values(const table_state& ts, const row_reader& row, long line, station& st,
                            std::int64_t utc, std::int64_t local)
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
        if (!c.energy && ranges_of(c.what).in_column.beyond(v) && nines(cell_at(row, col))) {
            const std::string cell(cell_at(row, col));
            found_.add(problem::missing,
                       t.path + ", line " + std::to_string(line) + ": " + in_quotes(cell) +
                           " in column " + in_quotes(c.header) + " is no " +
                           std::string(info(c.what).name) +
                           "; if it marks a missing value, give --missing '" + cell + "'",
                       true);
            continue;
        }
        if (k == static_cast<int>(slot::precipitation)) add_sign(st.signs, v, utc, local);
        if (k == static_cast<int>(slot::shortwave_global) && !t.dates_only && std::isfinite(v)) {
            const std::optional<double> lat = req_.lat ? req_.lat : st.lat ? st.lat : t.lat;
            const std::optional<double> lon = req_.lat ? req_.lon : st.lat ? st.lon : t.lon;
            if (lat && lon && std::fabs(*lat) <= 90.0) st.sun.add(utc, v, *lat, *lon);
        }
    }
}

void importer::after_scan()
{
    // The time step: the most common difference between rows.
    std::vector<std::pair<std::int64_t, long>> all;
    for (const station& s : stations_) {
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
    daily_ = tables_.front().layout.dates_only;
    for (const table_state& ts : tables_) {
        if (ts.layout.dates_only != daily_) {
            stop_now(ts.layout.path + ": dates without a time of day, unlike " +
                     tables_.front().layout.path + "; import daily and sub-daily tables apart");
        }
    }
    if (all.empty()) {
        step_ = daily_ ? 1440 : 0;
    } else {
        step_ = std::max_element(all.begin(), all.end(), [](const auto& a, const auto& b) {
                    return a.second < b.second || (a.second == b.second && a.first > b.first);
                })->first;
    }
    if (step_ <= 0) {
        stop_now(tables_.front().layout.path +
                 ": a single row tells no time step; a table needs two rows or more");
    }
    if (daily_ && step_ != 1440) {
        stop_now(tables_.front().layout.path +
                 ": dates without a time of day must be one day apart (a daily table)");
    }
    // The run's clock: one offset for every position.
    bool any_naive = false;
    int min_offset = std::numeric_limits<int>::max();
    for (const table_state& ts : tables_) {
        any_naive = any_naive || ts.naive;
        min_offset = std::min(min_offset, ts.min_offset);
    }
    if (clock_.how == clock_rule::kind::fixed) {
        run_offset_ = clock_.offset;
    } else if (clock_.how == clock_rule::kind::zone) {
        run_offset_ = clock_.zone->standard_offset(stations_.front().first);
    } else if (!any_naive) {
        // Stamps with offsets that differ (daylight saving written into
        // them) are put on the smaller, standard one.
        run_offset_ = min_offset;
    } else {
        tell_now(tables_.front().layout.path +
                 ": the dates carry no UTC offset, and the run needs one; give --utc-offset H "
                 "(hours east of UTC) or --timezone NAME");
    }
    if (daily_) {
        // Dates are on the run's clock; their stamps become UTC now.
        for (station& s : stations_) {
            s.first -= run_offset_;
            s.last -= run_offset_;
            s.first_temperature_at -= run_offset_;
        }
    }
    if (!daily_) put_on_step();
    axis_first_ = stations_.front().first;
    axis_last_ = stations_.front().last;
    for (const station& s : stations_) {
        axis_first_ = std::min(axis_first_, s.first);
        axis_last_ = std::max(axis_last_, s.last);
    }
    for (const station& s : stations_) {
        if ((s.first - axis_first_) % step_ != 0) {
            stop_now(tables_[static_cast<std::size_t>(s.table)].layout.path + ", line " +
                     std::to_string(s.first_line) + ": station " + s.key +
                     " starts off the time step of the others (" + std::to_string(step_) +
                     " minutes)");
        }
    }
    check_calendar();
    nrec_ = (axis_last_ - axis_first_) / step_ + 1;
    if (nrec_ > max_records) {
        stop_now("the tables span " + std::to_string(nrec_) + " records of " +
                 std::to_string(step_) + " minutes per station; that is no table of observations");
    }
    // The site of each station.
    for (station& s : stations_) {
        const table_layout& t = tables_[static_cast<std::size_t>(s.table)].layout;
        if (req_.lat) {
            s.out_lat = *req_.lat;
            s.out_lon = *req_.lon;
            s.out_elev = *req_.elev;
            s.site_from = "--site";
        } else if (s.lat && s.lon && s.elev) {
            s.out_lat = *s.lat;
            s.out_lon = *s.lon;
            s.out_elev = *s.elev;
            s.site_from = "site columns";
        } else if (t.lat && t.lon && t.elev) {
            s.out_lat = *t.lat;
            s.out_lon = *t.lon;
            s.out_elev = *t.elev;
            s.site_from = "the preamble";
            const site_limit& l = site_limits[2];
            if (!(s.out_elev >= l.low && s.out_elev <= l.high)) {
                found_.add(problem::site, t.path + ": the preamble's elevation " +
                                              fitted(s.out_elev, 1, 1) + " is outside " +
                                              limit_text(l) +
                                              "; correct the table or give --site LAT,LON,ELEV");
                continue;
            }
        } else {
            found_.add(problem::site,
                       t.path + ": no site (latitude, longitude and elevation) for station " +
                           s.key + "; give --site LAT,LON,ELEV",
                       true);
            continue;
        }
        // Site columns were checked row by row.
        const bool checked = s.site_from == "site columns";
        if (!checked && (std::fabs(s.out_lat) > 90.0 || std::fabs(s.out_lon) > 360.0)) {
            found_.add(problem::site, t.path + ": station " + s.key + " has latitude " +
                                          fitted(s.out_lat, 12, 4) + " and longitude " +
                                          fitted(s.out_lon, 12, 4) + ", beyond 90 and 360 degrees");
            continue;
        }
        const double gmt_local = -run_offset_ / 60.0;
        if (gmt_local * s.out_lon > 0.0) {
            found_.add(problem::site,
                       t.path + ": station " + s.key + " at longitude " + fitted(s.out_lon, 12, 4) +
                           " cannot keep the clock " + offset_text(run_offset_) +
                           " (a run needs west longitudes with clocks behind UTC and east "
                           "longitudes with clocks ahead); give --utc-offset H",
                       true);
        }
    }
    // A pressure whose name does not say its level is told by its values
    // at the elevation of the table's stations.
    for (std::size_t k = 0; k < tables_.size(); ++k) {
        double elevation = 0.0;
        long rows = 0;
        for (const station& s : stations_) {
            if (s.table != static_cast<int>(k)) continue;
            elevation += s.out_elev * static_cast<double>(s.rows);
            rows += s.rows;
        }
        if (rows > 0) tell_pressure_level(tables_[k].layout, elevation / static_cast<double>(rows));
    }
    // The raw file's columns: those that some table feeds.
    for (const table_state& ts : tables_) {
        for (int k = 0; k < slot_count; ++k) {
            if (ts.layout.slot_column[static_cast<std::size_t>(k)] >= 0)
                slot_used_[static_cast<std::size_t>(k)] = true;
        }
        if (ts.layout.c_tmin >= 0) {
            slot_used_[static_cast<std::size_t>(slot::temperature)] = true;
            mean_temperature_ = true;
        }
    }
    // A daily temperature, given or the mean of a minimum and a maximum,
    // stands for the whole day.
    if (daily_ && slot_used_[static_cast<std::size_t>(slot::temperature)]) mean_temperature_ = true;
    tell_precipitation_kinds();
    for (const slot p : {slot::precipitation, slot::snow}) {
        const auto sk = static_cast<std::size_t>(p);
        as_rate_[sk] = true;
        for (const table_state& ts : tables_) {
            const int col = ts.layout.slot_column[sk];
            if (col >= 0 && ts.layout.columns[static_cast<std::size_t>(col)].what ==
                                field::precipitation_total) {
                as_rate_[sk] = false;  // a gauge's running total stays one
            }
        }
    }
    tell_stamps();
    if (!slot_used_[static_cast<std::size_t>(slot::temperature)]) {
        tell_now(tables_.front().layout.path +
                 ": no column was told for the air temperature, which the run needs; give "
                 "--map 'HEADER=air_temperature[:UNIT]'");
    }
    for (const station& s : stations_) {
        if (!s.has_temperature) {
            stop_now(tables_[static_cast<std::size_t>(s.table)].layout.path + ": station " + s.key +
                     " has no air temperature in any row; the run needs one");
        }
    }
    ncols_ = 4;
    for (const bool u : slot_used_) ncols_ += u ? 1 : 0;
    if (ncols_ == 4) {
        tell_now(tables_.front().layout.path +
                 ": no column was told for a quantity; give --map 'HEADER=QUANTITY[:UNIT]'");
    }
    found_.stop_if_any();
}

// A problem found before may be the cause of this one, which then is not
// reported beside it.
void importer::stop_now(const std::string& line)
{
    if (!found_.any()) found_.add(problem::table, line);
    found_.stop_if_any();
    stop_import(line);  // not reached
}

void importer::tell_now(const std::string& line)
{
    if (!found_.any()) found_.add(problem::table, line, true);
    found_.stop_if_any();
    cannot_tell(line);  // not reached
}

void importer::tell_precipitation_kinds()
{
    const auto sk = static_cast<std::size_t>(slot::precipitation);
    for (std::size_t table = 0; table < tables_.size(); ++table) {
        table_layout& t = tables_[table].layout;
        const int col = t.slot_column[sk];
        if (col < 0) continue;
        table_column& c = t.columns[static_cast<std::size_t>(col)];
        // What the pass over the cells noted follows the kind.
        const std::string cells = c.note.empty() ? std::string() : "; " + c.note;
        if (c.what == field::precipitation_rate) {
            c.note = std::string(step_ == 60 ? "a rate, written as it is"
                                             : "a rate, written as the amount of each record "
                                               "(the rate times the step)") +
                     cells;
            continue;
        }
        if (c.what == field::precipitation_total) {
            c.note = "a running total: the run counts its rises, a drop as a reset" + cells;
            continue;
        }
        total_signs all;
        for (const station& s : stations_) {
            if (s.table != static_cast<int>(table)) continue;
            const total_signs& g = s.signs;
            all.flat += g.flat;
            all.rises += g.rises;
            all.other_drops += g.other_drops;
            all.reset_times_agree = all.reset_times_agree && g.reset_times_agree;
            if (g.resets > 0) {
                if (all.resets > 0 && clock_distance(g.reset_minute, all.reset_minute) > 90) {
                    all.reset_times_agree = false;
                }
                if (all.resets == 0) all.reset_minute = g.reset_minute;
                all.resets += g.resets;
            }
        }
        // A total stays flat between its rises; amounts seldom repeat.
        const bool stepwise = all.other_drops == 0 && all.flat >= 3 && all.flat >= 2 * all.rises;
        const bool daily_reset = stepwise && step_ < 1440 && all.resets > 0 &&
                                 all.reset_times_agree &&
                                 (all.resets >= 2 || clock_distance(all.reset_minute, 0) <= 90);
        const bool running = stepwise && all.resets == 0 && all.rises >= 3;
        // A --map names the kind; the values never overrule it.
        const bool mapped = c.told_by.rfind("--map", 0) == 0;
        if (daily_reset && !mapped) {
            char at[16];
            std::snprintf(at, sizeof at, "%02d:%02d", all.reset_minute / 60, all.reset_minute % 60);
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
}

// Stamps a few minutes off the time step in a regular pattern (routine
// reports at :53 beside specials): within a tenth of the step of where
// most stamps lie they are put there; farther ones stop the import.
void importer::put_on_step()
{
    step_phase all;
    for (const table_state& ts : tables_) ts.phase.merge_into(all);
    const std::optional<std::int64_t> phase = all.common_phase(step_);
    if (!phase) return;
    on_phase_ = true;
    phase_ = *phase;
    for (table_state& ts : tables_) {
        ts.phase.settle(step_, phase_);
        if (ts.phase.far == 0) continue;
        const long n = ts.phase.far;
        const int off = ts.phase.first_far_off;
        found_.add(problem::stamp, ts.layout.path + ": " + std::to_string(n) + " stamp" +
                                       (n == 1 ? " lies" : "s lie") + " off the time step of " +
                                       std::to_string(step_) +
                                       " minutes by more than a tenth of it, the first at line " +
                                       std::to_string(ts.phase.first_far_line) + " (" +
                                       std::to_string(off < 0 ? -off : off) + " minutes " +
                                       (off < 0 ? "before" : "after") +
                                       " the step); import the rows of another step apart");
    }
    for (station& s : stations_) {
        s.first = on_step(s.first, step_, phase_);
        s.last = on_step(s.last, step_, phase_);
    }
}

// What the stamps of each table stand for, column by column: --stamps for
// the column, then for the table, then a logger's processing row, then the
// observed short-wave against the sun; else instants. A record of means or
// sums over intervals is written at the intervals' middle.
void importer::tell_stamps()
{
    for (const column_stamps& cs : req_.stamps) {
        if (cs.header.empty() || tables_.size() != 1) continue;
        bool found = false;
        for (const table_column& c : tables_.front().layout.columns) {
            found = found || c.header == cs.header || normalized(c.header) == normalized(cs.header);
        }
        if (!found) {
            stop_import_usage("option --stamps: no column " + in_quotes(cs.header) + " in " +
                              tables_.front().layout.path);
        }
    }
    for (std::size_t k = 0; k < tables_.size(); ++k) tell_stamps_of(tables_[k], k);
    shift_ = tables_.front().shift;
    for (const table_state& ts : tables_) {
        if (ts.shift == shift_) continue;
        found_.add(problem::table,
                   ts.layout.path + ": its records belong " + std::to_string(ts.shift) +
                       " minutes from its stamps, those of " + tables_.front().layout.path + " " +
                       std::to_string(shift_) +
                       ", and every position shares one time axis; import them apart",
                   true);
    }
}

void importer::tell_stamps_of(table_state& ts, std::size_t table)
{
    table_layout& t = ts.layout;
    if (daily_) {
        // A daily record stands for its day, as a mean over it.
        if (!req_.stamps.empty()) {
            ts.stamps_line =
                "  stamps: dates, each record stands for its whole day; --stamps is "
                "not used\n";
        }
        return;
    }
    // What the radiation tells, over the table's stations.
    double shift_sum = 0.0;
    int shifts = 0;
    for (const station& st : stations_) {
        if (st.table != static_cast<int>(table)) continue;
        if (const std::optional<double> m = st.sun.mean_shift(step_)) {
            shift_sum += *m;
            ++shifts;
        }
    }
    const bool has_sun = t.slot_column[static_cast<std::size_t>(slot::shortwave_global)] >= 0;
    const bool sun_told = shifts > 0;
    const double sun_shift = sun_told ? shift_sum / shifts : 0.0;
    const stamp_meaning by_sun =
        sun_told ? meaning_of_shift(sun_shift, step_) : stamp_meaning::unset;
    const auto minutes_text = [](double m) {
        const long r = std::lround(std::fabs(m));
        return std::to_string(r) + (r == 1 ? " minute " : " minutes ") +
               (m < 0.0 ? "before" : "after");
    };
    stamp_meaning table_meaning = stamp_meaning::unset;
    for (const column_stamps& cs : req_.stamps) {
        if (cs.header.empty()) table_meaning = meaning_of_word(cs.meaning);
    }
    bool by_option = false, by_row = false, by_radiation = false;
    stamp_meaning interval = stamp_meaning::unset;
    bool conflict = false;
    std::string conflict_cols;
    for (table_column& c : t.columns) {
        if (!c.used || !is_quantity(c.what)) continue;
        stamp_meaning m = stamp_meaning::unset;
        for (const column_stamps& cs : req_.stamps) {
            if (!cs.header.empty() &&
                (cs.header == c.header || normalized(cs.header) == normalized(c.header))) {
                m = meaning_of_word(cs.meaning);
                c.meaning_told = "--stamps for the column";
            }
        }
        if (m == stamp_meaning::unset && table_meaning != stamp_meaning::unset) {
            m = table_meaning;
            c.meaning_told = "--stamps";
        }
        if (m == stamp_meaning::unset && !c.processing.empty()) {
            m = meaning_of_processing(c.processing);
            if (m != stamp_meaning::unset) {
                c.meaning_told = "processing " + c.processing;
                by_row = true;
            }
        }
        if (m == stamp_meaning::unset && by_sun != stamp_meaning::unset &&
            averaged_or_summed(c.what)) {
            m = by_sun;
            c.meaning_told = "the radiation";
            by_radiation = true;
        }
        by_option = by_option || c.meaning_told.rfind("--stamps", 0) == 0;
        if (m == stamp_meaning::unset) m = stamp_meaning::instant;
        c.meaning = m;
        if (m == stamp_meaning::instant) continue;
        if (interval != stamp_meaning::unset && interval != m) conflict = true;
        interval = m;
        conflict_cols += (conflict_cols.empty() ? "" : ", ") + in_quotes(c.header) + " (" +
                         std::string(word_of(m)) + ")";
    }
    if (conflict) {
        found_.add(problem::table,
                   t.path + ": the stamps are told as different places in the intervals of " +
                       conflict_cols +
                       ", and a record is written at one time; give --stamps for the table or "
                       "for each column",
                   true);
        return;
    }
    ts.shift = middle_offset(interval, step_);
    const std::string step_text = std::to_string(step_) + "-minute intervals";
    std::string line = "  stamps: ";
    if (interval == stamp_meaning::unset) {
        line += "instants";
        if (by_option) {
            line += " (--stamps)";
        } else if (by_row) {
            line += " (the processing row)";
        } else if (sun_told) {
            line += " (the short-wave radiation's mean day is centred " + minutes_text(sun_shift) +
                    " the sun's)";
        } else if (has_sun) {
            line += " (the short-wave radiation has fewer than two full sunny days to tell)";
        } else {
            line += " (no processing row, no observed short-wave radiation)";
        }
        if (!by_option) line += "; --stamps end, start or middle tells otherwise";
    } else {
        line += interval == stamp_meaning::middle ? "the middles of "
                : interval == stamp_meaning::end  ? "the ends of "
                                                  : "the starts of ";
        line += step_text;
        if (by_radiation) {
            line +=
                " for the radiation and precipitation (the short-wave radiation's mean day is "
                "centred " +
                minutes_text(sun_shift) + " the sun's)";
        } else if (by_row) {
            line += by_option ? " (the processing row and --stamps)" : " (the processing row)";
        } else {
            line += " (--stamps)";
        }
        if (ts.shift != 0) {
            const std::int64_t a = ts.shift < 0 ? -ts.shift : ts.shift;
            line += "; each record is written at its intervals' middle, " + std::to_string(a) +
                    " minutes " + (ts.shift < 0 ? "earlier" : "later");
            std::string instants;
            for (std::size_t k = 0; k < t.columns.size(); ++k) {
                const table_column& c = t.columns[k];
                if (c.used && is_quantity(c.what) && c.meaning == stamp_meaning::instant)
                    instants += (instants.empty() ? "" : ", ") + std::to_string(k + 1);
            }
            if (!instants.empty()) {
                line += ", and the instants (column" +
                        std::string(instants.find(',') == std::string::npos ? " " : "s ") +
                        instants + ") moved by half a step with it";
            }
        }
    }
    ts.stamps_line = line + "\n";
    if (on_phase_ && ts.phase.moved > 0) {
        const int lo = ts.phase.least_move, hi = ts.phase.most_move;
        ts.stamps_line +=
            "  " + std::to_string(ts.phase.moved) + " stamp" + (ts.phase.moved == 1 ? "" : "s") +
            " off the time step put on it, by " +
            (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) +
            (hi == 1 ? " minute" : " minutes") + " (within a tenth of the step)\n";
    }
}

void importer::check_calendar()
{
    // The tables' dates are Gregorian; the run counts every fourth year as
    // a leap year. From March 1 of a year divisible by 100 but not by 400
    // to its end, the two differ by a day.
    int y0 = 0, y1 = 0, m = 0, d = 0, doy = 0;
    civil_of(floor_div(axis_first_ + run_offset_, 1440), y0, m, d, doy);
    civil_of(floor_div(axis_last_ + run_offset_, 1440), y1, m, d, doy);
    for (int y = y0; y <= y1; ++y) {
        if (y % 100 != 0 || y % 400 == 0) continue;
        std::int64_t march = 0, next = 0;
        if (!days_of(y, 3, 1, march) || !days_of(y + 1, 1, 1, next)) continue;
        const std::int64_t from = march * 1440 - run_offset_, to = next * 1440 - run_offset_;
        if (axis_last_ < from || axis_first_ >= to) continue;
        const std::string ys = std::to_string(y);
        found_.add(problem::calendar,
                   source_name() + ": the records run through " + ys + "-03-01, and " + ys +
                       " is no leap year in the calendar of the tables, but the run counts every "
                       "fourth year as one: its days of the year from March 1 to the end of " +
                       ys + " would be a day off. Import the rows before " + ys +
                       "-03-01 and those from " + std::to_string(y + 1) + " on apart");
    }
}

void importer::write_record(text_writer& w, std::int64_t utc, const table_state* ts,
                            const row_reader* row, std::size_t st)
{
    nc_values values{};
    bool comma = false;
    const double step_hours = static_cast<double>(step_) / 60.0;
    for (int k = 0; k < slot_count; ++k) {
        const auto sk = static_cast<std::size_t>(k);
        if (!slot_used_[sk]) continue;
        double v = missing_flag;
        bool ok = false;
        if (ts != nullptr) {
            const table_layout& t = ts->layout;
            const int col = t.slot_column[sk];
            if (col >= 0) {
                const table_column& c = t.columns[static_cast<std::size_t>(col)];
                const double x = number_in(*ts, *row, col, ok, comma);
                if (ok) {
                    v = c.map(x);
                    if (c.energy) v /= static_cast<double>(step_) * 60.0;
                    if (c.what == field::sea_level_pressure) {
                        // Station pressure from sea-level pressure with the
                        // standard atmosphere (ICAO): p = p0 (1 - 2.25577e-5 h)^5.25588.
                        v *= std::pow(1.0 - 2.25577e-5 * stations_[st].out_elev, 5.25588);
                    }
                }
            } else if (k == static_cast<int>(slot::temperature)) {
                ok = temperature_of(*ts, *row, v);
            }
            // The met file's precipitation is mm per step. An amount per
            // record is written as itself under the rate key, which the run
            // takes as it stands, the first record included; a rate in mm/h
            // as its amount over the step. Beside a gauge's running total in
            // another table, amounts and rates become a running total too (a
            // missing amount keeps it).
            const field what =
                col >= 0 ? t.columns[static_cast<std::size_t>(col)].what : field::unknown;
            if ((k == static_cast<int>(slot::precipitation) || k == static_cast<int>(slot::snow)) &&
                col >= 0 && ok) {
                if (as_rate_[sk]) {
                    if (what == field::precipitation_rate) v *= step_hours;
                } else if (what != field::precipitation_total) {
                    if (what == field::precipitation_rate) v *= step_hours;
                    totals_[sk] += std::max(v, 0.0);
                    v = totals_[sk];
                }
            }
        }
        values[sk] = ok && std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
    }
    put_record(w, utc, values, st);
}

// A record of the raw file: its time on the run's clock, then each used
// column's value (NaN: the missing flag).
void importer::put_record(text_writer& w, std::int64_t utc, const nc_values& values, std::size_t st)
{
    // A record of means or sums over an interval is written at its middle.
    const std::int64_t local = utc + run_offset_ + shift_;
    const std::int64_t days = floor_div(local, 1440);
    const auto mod = static_cast<int>(local - days * 1440);
    int y = 0, m = 0, d = 0, doy = 0;
    civil_of(days, y, m, d, doy);
    line_.clear();
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%d %d %d %d", y, doy, mod / 60, mod % 60);
    line_.append(buf, static_cast<std::size_t>(n));
    for (int k = 0; k < slot_count; ++k) {
        const auto sk = static_cast<std::size_t>(k);
        if (!slot_used_[sk]) continue;
        double v = values[sk];
        // The run needs an air temperature in the first record of every
        // position: a station whose first record has none starts from its
        // first observed one.
        if (k == static_cast<int>(slot::temperature) && utc == axis_first_ && !std::isfinite(v)) {
            v = stations_[st].first_temperature;
            warn("station " + stations_[st].key + " has no air temperature at " +
                 stamp_text(utc + run_offset_) +
                 ", the first record the run needs one in; its first one, of " +
                 stamp_text(stations_[st].first_temperature_at + run_offset_) +
                 ", is written there");
        }
        line_.push_back(' ');
        append_number(line_, std::isfinite(v) ? v : missing_flag);
    }
    w.write_line(line_);
}

void importer::finish_station(text_writer& w, std::size_t st)
{
    while (cursor_ <= axis_last_) {
        write_record(w, cursor_, nullptr, nullptr, st);
        cursor_ += step_;
    }
}

// The line that opens a position's records in the raw file.
void importer::start_position(text_writer& w, std::size_t st)
{
    const station& s = stations_[st];
    char buf[160];
    const int n = std::snprintf(buf, sizeof buf, "LAT %s LON %s ELE %s MET %zu",
                                fitted(s.out_lat, 10, 5).c_str(), fitted(s.out_lon, 10, 5).c_str(),
                                fitted(s.out_elev, 10, 2).c_str(), st + 1);
    w.write_line(std::string_view(buf, static_cast<std::size_t>(n)));
    cursor_ = axis_first_;
    totals_.fill(0.0);
}

void importer::write_netcdf(text_writer& w)
{
    for (std::size_t si = 0; si < stations_.size(); ++si) {
        start_position(w, si);
        netcdf_->records(si, [&](std::int64_t utc, const nc_values& v) {
            while (cursor_ < utc) {
                write_record(w, cursor_, nullptr, nullptr, si);
                cursor_ += step_;
            }
            put_record(w, utc, v, si);
            cursor_ = utc + step_;
        });
        finish_station(w, si);
    }
}

void importer::from_netcdf()
{
    const std::string& path = req_.tables.front();
    netcdf_ = std::make_unique<netcdf_source>(path, req_, units_, found_);
    const std::vector<nc_position>& pos = netcdf_->positions();
    axis_first_ = pos.front().first;
    axis_last_ = pos.front().last;
    for (const nc_position& p : pos) {
        axis_first_ = std::min(axis_first_, p.first);
        axis_last_ = std::max(axis_last_, p.last);
    }
    // The file's times are UTC; the records go on the clock an option
    // gives, else on UTC.
    if (req_.utc_offset) {
        run_offset_ = static_cast<int>(std::lround(*req_.utc_offset * 60.0));
        clock_.told_by = "--utc-offset";
    } else if (req_.timezone) {
        const zone_clock zone(*req_.timezone);
        run_offset_ = zone.standard_offset(axis_first_);
        clock_.told_by = "--timezone " + *req_.timezone;
    } else {
        clock_.told_by = "the file's times in UTC";
    }
    step_ = netcdf_->step();
    stations_.reserve(pos.size());
    for (const nc_position& p : pos) {
        // Made in place: a copy of its empty optionals draws a false
        // warning of uninitialized use from the optimiser.
        station& s = stations_.emplace_back();
        s.key = p.key;
        s.out_lat = p.lat;
        s.out_lon = p.lon;
        s.out_elev = p.elev;
        s.site_from = p.site_from;
        s.first = p.first;
        s.last = p.last;
        s.rows = 1;
        s.has_temperature = p.has_temperature;
        s.first_temperature = p.first_temperature;
        s.first_temperature_at = p.first_temperature_at;
        if (-run_offset_ / 60.0 * s.out_lon > 0.0) {
            found_.add(problem::site,
                       path + ": " + s.key + " at longitude " + fitted(s.out_lon, 12, 4) +
                           " cannot keep the clock " + offset_text(run_offset_) +
                           " (a run needs west longitudes with clocks behind UTC and east "
                           "longitudes with clocks ahead); give --utc-offset H",
                       true);
        }
    }
    check_calendar();
    nrec_ = (axis_last_ - axis_first_) / step_ + 1;
    if (nrec_ > max_records) {
        stop_now(path + ": the file spans " + std::to_string(nrec_) + " records of " +
                 std::to_string(step_) + " minutes per position; that is no series of a site");
    }
    slot_used_ = netcdf_->slots();
    // Amounts are written as each record's amount under the rate key.
    as_rate_[static_cast<std::size_t>(slot::precipitation)] = true;
    as_rate_[static_cast<std::size_t>(slot::snow)] = true;
    ncols_ = 4;
    for (const bool u : slot_used_) ncols_ += u ? 1 : 0;
    found_.stop_if_any();
}

void importer::write_pass(text_writer& w, std::size_t table, int only_station)
{
    table_state& ts = tables_[table];
    const table_layout& t = ts.layout;
    table_rows rows(t, ts.newest_first);
    const row_reader& row = rows.row;
    int current = -1;
    // The stamp of the row before in this station, when there is one.
    std::int64_t prev_utc = 0;
    bool has_prev = false;
    const auto start_station = [&](int si) {
        start_position(w, static_cast<std::size_t>(si));
        has_prev = false;
    };
    while (rows.next()) {
        const long ln = rows.line_number();
        const int si = station_of(table, cell_at(row, t.c_station));
        if (only_station >= 0 && si != only_station) continue;
        if (si != current) {
            if (current >= 0) finish_station(w, static_cast<std::size_t>(current));
            current = si;
            start_station(si);
        }
        row_time rt;
        time_of_row(ts, row, rt);
        std::int64_t utc = utc_of(ts, rt, has_prev ? std::optional(prev_utc) : std::nullopt, ln);
        if (t.dates_only) utc -= run_offset_;
        prev_utc = utc;
        has_prev = true;
        if (on_phase_) utc = on_step(utc, step_, phase_);
        if ((utc - axis_first_) % step_ != 0) {
            stop_import(t.path + ", line " + std::to_string(ln) + ": the stamp " +
                        stamp_text(rt.local) + " is off the time step of " + std::to_string(step_) +
                        " minutes");
        }
        if (utc < cursor_) {
            ++ts.duplicates;
            finding(ts, ln,
                    "the stamp " + stamp_text(rt.local) +
                        " repeats the row before; this row is dropped");
            continue;
        }
        if (utc > cursor_) {
            const std::int64_t lacking = (utc - cursor_) / step_;
            ts.gaps += lacking;
            if (cursor_ > axis_first_ || utc != axis_first_) {
                finding(ts, ln,
                        std::to_string(lacking) + " record" + (lacking == 1 ? "" : "s") +
                            " lacking before " + stamp_text(rt.local) +
                            ", written with the missing flag");
            }
            while (cursor_ < utc) {
                write_record(w, cursor_, nullptr, nullptr, static_cast<std::size_t>(si));
                cursor_ += step_;
            }
        }
        write_record(w, utc, &ts, &row, static_cast<std::size_t>(si));
        cursor_ = utc + step_;
    }
    if (current >= 0) finish_station(w, static_cast<std::size_t>(current));
}

void importer::write_raw(text_writer& w)
{
    w.write_line(
        "zarbet import of " + source_name() +
        (tables_.size() > 1 ? " and " + std::to_string(tables_.size() - 1) + " more" : "") + ": " +
        std::to_string(stations_.size()) + " station(s), " + std::to_string(nrec_) +
        " records each, clock " + offset_text(run_offset_));
    std::string names = "year doy hour minute";
    for (int k = 0; k < slot_count; ++k) {
        if (!slot_used_[static_cast<std::size_t>(k)]) continue;
        names += ' ';
        names += slot_table[static_cast<std::size_t>(k)].shown;
        if ((k == static_cast<int>(slot::precipitation) || k == static_cast<int>(slot::snow))) {
            names +=
                as_rate_[static_cast<std::size_t>(k)] ? (step_ == 60 ? "/h" : "/step") : "_total";
        }
    }
    w.write_line(names);
    if (netcdf_) write_netcdf(w);
    for (std::size_t table = 0; table < tables_.size(); ++table) {
        if (!tables_[table].interleaved) {
            write_pass(w, table, -1);
            continue;
        }
        // Rows of its stations mixed: one pass over the table per station.
        for (std::size_t si = 0; si < stations_.size(); ++si) {
            if (stations_[si].table == static_cast<int>(table))
                write_pass(w, table, static_cast<int>(si));
        }
    }
}

std::string importer::column_table() const
{
    std::string t = netcdf_ ? netcdf_->table_text() : std::string();
    char buf[512];
    for (const table_state& ts : tables_) {
        const table_layout& l = ts.layout;
        const char* delim = l.delimiter == ','    ? "comma"
                            : l.delimiter == ';'  ? "semicolon"
                            : l.delimiter == '\t' ? "tab"
                                                  : "blanks";
        std::snprintf(
            buf, sizeof buf, "%s: %s-separated, names in line %ld%s%s, data from line %ld%s\n",
            l.path.c_str(), delim, l.header_line,
            l.units_line != 0 ? (", units in line " + std::to_string(l.units_line)).c_str() : "",
            l.processing_line != 0
                ? (", processing in line " + std::to_string(l.processing_line)).c_str()
                : "",
            l.first_data_line, ts.comma_seen ? ", decimal comma" : "");
        t += buf;
        if (ts.newest_first) t += "  rows newest first: read in time order, oldest first\n";
        const auto row = [&](std::string_view col, std::string_view header, std::string_view what,
                             std::string_view unit, std::string_view told) {
            t += "  ";
            t.append(col.size() < 3 ? 3 - col.size() : 0, ' ');
            t += col;
            t += "  ";
            append_padded(t, header, 28);
            t += ' ';
            append_padded(t, what, 20);
            t += ' ';
            append_padded(t, unit, 10);
            t += ' ';
            t += told;
            t += '\n';
        };
        row("col", "header", "taken for", "unit", "told by");
        for (std::size_t k = 0; k < l.columns.size(); ++k) {
            const table_column& c = l.columns[k];
            const bool told = c.what != field::unknown && c.what != field::ignored;
            std::string unit = c.unit.empty() ? "-" : c.unit;
            if (told && c.unit.empty() && is_quantity(c.what))
                unit = std::string(info(c.what).default_unit);
            std::string how = c.told_by;
            if (!c.note.empty()) how += (how.empty() ? "" : "; ") + c.note;
            const bool moved = ts.shift != 0 && c.meaning == stamp_meaning::instant;
            if (!c.meaning_told.empty() || moved) {
                how += (how.empty() ? "stamp: " : "; stamp: ") + std::string(word_of(c.meaning)) +
                       (c.meaning_told.empty() ? "" : " (" + c.meaning_told + ")") +
                       (moved ? ", moved with the record" : "");
            }
            if (how.empty()) how = "-";
            row(std::to_string(k + 1), c.header, told ? info(c.what).name : "-", unit, how);
        }
        t += ts.stamps_line;
        if (ts.duplicates > 0 || ts.gaps > 0) {
            std::snprintf(buf, sizeof buf,
                          "  %ld repeated stamps dropped, %ld lacking records written missing\n",
                          ts.duplicates, ts.gaps);
            t += buf;
        }
    }
    for (std::size_t si = 0; si < stations_.size(); ++si) {
        const station& s = stations_[si];
        std::snprintf(buf, sizeof buf,
                      "station %zu: %s, latitude %s, longitude %s, elevation %s m (%s)\n", si + 1,
                      s.key.c_str(), fitted(s.out_lat, 10, 5).c_str(),
                      fitted(s.out_lon, 10, 5).c_str(), fitted(s.out_elev, 10, 2).c_str(),
                      s.site_from.c_str());
        t += buf;
    }
    const bool naive =
        std::any_of(tables_.begin(), tables_.end(), [](const table_state& ts) { return ts.naive; });
    std::snprintf(buf, sizeof buf, "clock: %s (GMT-LOCAL_TIME %s), from %s; %s to %s\n",
                  offset_text(run_offset_).c_str(), fitted(-run_offset_ / 60.0, 10, 2).c_str(),
                  (naive || netcdf_) && !clock_.told_by.empty() ? clock_.told_by.c_str()
                                                                : "the stamps' offsets",
                  stamp_text(axis_first_ + run_offset_ + shift_).c_str(),
                  stamp_text(axis_last_ + run_offset_ + shift_).c_str());
    t += buf;
    std::snprintf(buf, sizeof buf, "time step: %lld minutes, %lld records per station\n",
                  static_cast<long long>(step_), static_cast<long long>(nrec_));
    t += buf;
    return t;
}

metadata_facts importer::metadata_of() const
{
    const station& first = stations_.front();
    int y = 0, mo = 0, d = 0, doy = 0;
    civil_of(floor_div(axis_first_ + run_offset_ + shift_, 1440), y, mo, d, doy);
    metadata_facts facts;
    facts.positions = stations_.size();
    facts.records = nrec_;
    facts.data_columns = ncols_;
    facts.step = step_;
    facts.missing_flag = missing_flag;
    facts.gmt_minus_local = -run_offset_ / 60.0;
    facts.instrument_height = req_.height;
    facts.lat = first.out_lat;
    facts.lon = first.out_lon;
    facts.elev = first.out_elev;
    facts.year = y;
    facts.used = slot_used_;
    facts.as_rate = as_rate_;
    facts.mean_temperature = mean_temperature_;
    facts.daily = daily_;
    return facts;
}

std::string importer::run()
{
    for (const std::string& path : req_.tables) check_name_text(path, "table name");
    check_name_text(req_.directory, "folder name given by -d");
    const fs::path dir(req_.directory);
    const std::string stem = fs::path(req_.tables.front()).stem().string();
    const fs::path names[3] = {dir / "weather.inp", dir / (stem + ".mta"),
                               dir / (stem + "_raw.txt")};
    const char* const labels[3] = {"control file", "metadata file", "raw file"};
    // A file written is never one of the tables, by any name (a link, the
    // tables' folder through -d), with or without --force.
    for (int k = 0; k < 3; ++k) {
        for (const std::string& path : req_.tables) {
            std::error_code ec;
            if (fs::equivalent(names[k], path, ec) && !ec) {
                stop_import("the " + std::string(labels[k]) + " " + in_quotes(names[k].string()) +
                            " that the import writes is the table " + in_quotes(path) +
                            "; rename the table or give -d another folder");
            }
        }
    }
    const auto netcdf_count =
        std::count_if(req_.tables.begin(), req_.tables.end(), is_netcdf_name_or_file);
    if (netcdf_count > 0 && req_.tables.size() > 1) {
        stop_import_usage("a NetCDF file is imported alone: name it without other files");
    }
    if (netcdf_count > 0) {
        from_netcdf();
    } else {
        for (const std::string& path : req_.tables) {
            sources_.push_back(std::make_unique<table_source>(path, &stop_));
            table_state ts;
            for (const std::string& w : req_.missing) add_missing(ts.rules, w);
            ts.layout = read_layout(*sources_.back(), req_, units_, ts.rules, found_);
            ts.rules.decimal_comma = ts.layout.delimiter != ',';
            survey_cells(ts.layout, ts.rules);
            tables_.push_back(std::move(ts));
        }
        for (const table_state& ts : tables_) {
            for (const std::string& w : cell_warnings(ts.layout)) warn(w);
        }
        tell_clock();
        for (std::size_t k = 0; k < tables_.size(); ++k) scan(k);
        if (stations_.empty()) stop_now(tables_.front().layout.path + ": no data rows");
        after_scan();
    }

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) stop_import("cannot make the folder '" + dir.string() + "': " + ec.message());

    const auto exists_stop = [&](int k) {
        stop_import("'" + names[k].string() + "' exists; give --force to replace it");
    };
    // Without --force a file that exists is refused in the same step as
    // its name is claimed, so that of two imports into one folder the
    // second stops.
    output_target control(names[0].string(), random_temp_name, labels[0]);
    output_target meta(names[1].string(), random_temp_name, labels[1]);
    output_target raw(names[2].string(), random_temp_name, labels[2]);
    output_target* const opened[3] = {&control, &meta, &raw};
    for (int k = 0; k < 3; ++k) {
        output_target& o = *opened[k];
        o.watch(stop_);
        if (!req_.force) o.keep_existing();
        if (const int err = o.open(); err != 0) {
            if (err == EEXIST && !req_.force) exists_stop(k);
            stop_import("cannot write into '" + dir.string() + "': " + std::strerror(err));
        }
    }
    write_raw(raw.writer());
    const std::string table = column_table();
    meta.writer().write(metadata_text(table, metadata_of()));
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s %s\n", fitted(req_.albedo, 10, 3).c_str(),
                  fitted(req_.rain_snow, 10, 2).c_str());
    control.writer().write(names[1].filename().string() + "\n" + names[2].filename().string() +
                           "\n" + stem + ".met\n0\n" + buf);
    // All three are written and on the disk before the first is put in
    // place; a signal from then on no longer stops the import. The control
    // file goes last, so that a run never finds it beside older files.
    for (output_target* o : {&raw, &meta, &control}) o->finish();
    stop_.stop_if_raised();
    std::vector<fs::path> folders;
    output_target* const order[3] = {&raw, &meta, &control};
    if (const output_target* taken = output_target::put_together(order, folders)) {
        exists_stop(taken == &raw ? 2 : taken == &meta ? 1 : 0);
    }
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (std::find(folders.begin(), folders.begin() + static_cast<std::ptrdiff_t>(i),
                      folders[i]) != folders.begin() + static_cast<std::ptrdiff_t>(i)) {
            continue;
        }
        if (const int err = sync_folder(folders[i]); err != 0) {
            stop_import("cannot sync the folder '" + folders[i].string() +
                        "' after the files were put in place: " + std::strerror(err));
        }
    }
    return table + "wrote " + names[0].string() + ", " + names[1].string() + ", " +
           names[2].string() + "\n";
}

}  // namespace

std::string run_import(const import_request& request, const stop_flag& stop)
{
    importer im(request, stop);
    return im.run();
}

int import_main(int argc, char** argv)
{
    return guarded_main("zarbet import", [&] {
        const import_request r = parse_import_line(argc, argv);
        if (r.help) {
            console_write(import_help_text());
            return 0;
        }
        stop_flag stop;
        const stop_signals signals(stop);
        console_write(run_import(r, stop));
        return 0;
    });
}

}  // namespace zarbet::import
