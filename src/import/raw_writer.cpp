#include "import/raw_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "import/calendar.hpp"
#include "import/import_stop.hpp"
#include "import/table_scan.hpp"
#include "import/time_forms.hpp"

namespace zarbet::import {

namespace {

// A number in 12 significant digits, far finer than any observation and
// than the met file's fields (a converted 0.41 is not 0.41000000000000003).
void append_number(std::string& out, double v)
{
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 12);
    out.append(buf, r.ptr);
}

class raw_writer {
public:
    raw_writer(const import_context& context, imported& in, text_writer& w)
        : context_(context), in_(in), axis_(in.axis), columns_(in.columns), w_(w)
    {
    }

    void write();

private:
    void write_netcdf();
    void write_pass(std::size_t table, int only_station);
    // A row of a table at its place on the axis: a repeated stamp is
    // dropped, lacking records before it are written missing.
    void write_row(table_state& ts, const row_reader& row, std::int64_t utc, const row_time& rt,
                   long line, std::size_t st);
    void write_record(std::int64_t utc, const table_state* ts, const row_reader* row,
                      std::size_t st);
    [[nodiscard]] double value_of(std::size_t sk, const table_state& ts, const row_reader& row,
                                  std::size_t st, bool& ok);
    void put_record(std::int64_t utc, const nc_values& values, std::size_t st);
    void start_position(std::size_t st);
    void finish_station(std::size_t st);
    void finding(table_state& ts, long line, const std::string& what) const
    {
        zarbet::import::finding(context_, ts, line, what);
    }

    const import_context& context_;
    imported& in_;
    const time_axis& axis_;
    const raw_columns& columns_;
    text_writer& w_;
    std::int64_t cursor_ = 0;
    std::array<double, slot_count> totals_{};
    std::string line_;
};

void raw_writer::write()
{
    const std::size_t tables = in_.tables.size();
    w_.write_line("zarbet import of " + in_.source_name(context_.request) +
                  (tables > 1 ? " and " + std::to_string(tables - 1) + " more" : "") + ": " +
                  std::to_string(in_.stations.all.size()) + " station(s), " +
                  std::to_string(axis_.records) + " records each, clock " +
                  offset_text(axis_.run_offset));
    std::string names = "year doy hour minute";
    for (int k = 0; k < slot_count; ++k) {
        if (!columns_.used[static_cast<std::size_t>(k)]) continue;
        names += ' ';
        names += slot_table[static_cast<std::size_t>(k)].shown;
        if ((k == static_cast<int>(slot::precipitation) || k == static_cast<int>(slot::snow))) {
            names += columns_.as_rate[static_cast<std::size_t>(k)]
                         ? (axis_.step == 60 ? "/h" : "/step")
                         : "_total";
        }
    }
    w_.write_line(names);
    if (in_.netcdf) write_netcdf();
    for (std::size_t table = 0; table < tables; ++table) {
        if (!in_.tables[table].interleaved) {
            write_pass(table, -1);
            continue;
        }
        // Rows of its stations mixed: one pass over the table per station.
        for (std::size_t si = 0; si < in_.stations.all.size(); ++si) {
            if (in_.stations.all[si].table == static_cast<int>(table))
                write_pass(table, static_cast<int>(si));
        }
    }
}

void raw_writer::write_netcdf()
{
    for (std::size_t si = 0; si < in_.stations.all.size(); ++si) {
        start_position(si);
        in_.netcdf->records(si, [&](std::int64_t utc, const nc_values& v) {
            while (cursor_ < utc) {
                write_record(cursor_, nullptr, nullptr, si);
                cursor_ += axis_.step;
            }
            put_record(utc, v, si);
            cursor_ = utc + axis_.step;
        });
        finish_station(si);
    }
}

void raw_writer::write_pass(std::size_t table, int only_station)
{
    table_state& ts = in_.tables[table];
    const table_layout& t = ts.layout;
    table_rows rows(t, ts.newest_first);
    const row_reader& row = rows.row;
    int current = -1;
    // The stamp of the row before in this station, when there is one.
    std::optional<std::int64_t> prev_utc;
    while (rows.next()) {
        const long ln = rows.line_number();
        const int si =
            in_.stations.of(table, cell_at(row, t.column_of(place_field::station)), t.path);
        if (only_station >= 0 && si != only_station) continue;
        if (si != current) {
            if (current >= 0) finish_station(static_cast<std::size_t>(current));
            current = si;
            start_position(static_cast<std::size_t>(si));
            prev_utc.reset();
        }
        row_time rt;
        (void)time_of_row(ts, row, rt);
        std::int64_t utc = utc_of(in_.clock, ts, rt, prev_utc, ln, context_.found);
        if (t.dates_only) utc -= axis_.run_offset;
        prev_utc = utc;
        if (axis_.on_phase) utc = on_step(utc, axis_.step, axis_.phase);
        write_row(ts, row, utc, rt, ln, static_cast<std::size_t>(si));
    }
    if (current >= 0) finish_station(static_cast<std::size_t>(current));
}

void raw_writer::write_row(table_state& ts, const row_reader& row, std::int64_t utc,
                           const row_time& rt, long line, std::size_t st)
{
    const std::int64_t step = axis_.step;
    if ((utc - axis_.first) % step != 0) {
        stop_import(ts.layout.path + ", line " + std::to_string(line) + ": the stamp " +
                    stamp_text(rt.local) + " is off the time step of " + std::to_string(step) +
                    " minutes");
    }
    if (utc < cursor_) {
        ++ts.duplicates;
        finding(
            ts, line,
            "the stamp " + stamp_text(rt.local) + " repeats the row before; this row is dropped");
        return;
    }
    if (utc > cursor_) {
        const std::int64_t lacking = (utc - cursor_) / step;
        ts.gaps += lacking;
        if (cursor_ > axis_.first || utc != axis_.first) {
            finding(ts, line,
                    std::to_string(lacking) + " record" + (lacking == 1 ? "" : "s") +
                        " lacking before " + stamp_text(rt.local) +
                        ", written with the missing flag");
        }
        while (cursor_ < utc) {
            write_record(cursor_, nullptr, nullptr, st);
            cursor_ += step;
        }
    }
    write_record(utc, &ts, &row, st);
    cursor_ = utc + step;
}

// The value of a slot in a row, in the raw file's unit; ok: whether the row
// has one.
double raw_writer::value_of(std::size_t sk, const table_state& ts, const row_reader& row,
                            std::size_t st, bool& ok)
{
    const table_layout& t = ts.layout;
    const int col = t.slot_column[sk];
    double v = missing_flag;
    bool comma = false;
    if (col < 0) {
        if (sk == static_cast<std::size_t>(slot::temperature)) ok = temperature_of(ts, row, v);
        return v;
    }
    const table_column& c = t.columns[static_cast<std::size_t>(col)];
    const double x = number_in(ts, row, col, ok, comma);
    if (!ok) return v;
    v = c.map(x);
    if (c.energy) v /= static_cast<double>(axis_.step) * 60.0;
    if (c.what == field::sea_level_pressure) {
        // Station pressure from sea-level pressure with the standard
        // atmosphere (ICAO): p = p0 (1 - 2.25577e-5 h)^5.25588.
        v *= std::pow(1.0 - 2.25577e-5 * in_.stations.all[st].out_elev, 5.25588);
    }
    if (sk != static_cast<std::size_t>(slot::precipitation) &&
        sk != static_cast<std::size_t>(slot::snow)) {
        return v;
    }
    // The met file's precipitation is mm per step. An amount per record is
    // written as itself under the rate key, which the run takes as it
    // stands, the first record included; a rate in mm/h as its amount over
    // the step. Beside a gauge's running total in another table, amounts
    // and rates become a running total too (a missing amount keeps it).
    if (c.what == field::precipitation_rate) v *= static_cast<double>(axis_.step) / 60.0;
    if (!columns_.as_rate[sk] && c.what != field::precipitation_total) {
        totals_[sk] += std::max(v, 0.0);
        v = totals_[sk];
    }
    return v;
}

void raw_writer::write_record(std::int64_t utc, const table_state* ts, const row_reader* row,
                              std::size_t st)
{
    nc_values values{};
    for (std::size_t sk = 0; sk < values.size(); ++sk) {
        if (!columns_.used[sk]) continue;
        bool ok = false;
        const double v = ts != nullptr ? value_of(sk, *ts, *row, st, ok) : missing_flag;
        values[sk] = ok && std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
    }
    put_record(utc, values, st);
}

// A record of the raw file: its time on the run's clock, then each used
// column's value (NaN: the missing flag).
void raw_writer::put_record(std::int64_t utc, const nc_values& values, std::size_t st)
{
    // A record of means or sums over an interval is written at its middle.
    const day_and_minute at = split_minutes(utc + axis_.run_offset + axis_.shift);
    const civil_date date = civil_of(at.day);
    line_.clear();
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%d %d %d %d", date.year, date.day_of_year,
                                at.minute / 60, at.minute % 60);
    line_.append(buf, static_cast<std::size_t>(n));
    const station& s = in_.stations.all[st];
    for (std::size_t sk = 0; sk < values.size(); ++sk) {
        if (!columns_.used[sk]) continue;
        double v = values[sk];
        // The run needs an air temperature in the first record of every
        // position: a station whose first record has none starts from its
        // first observed one.
        if (sk == static_cast<std::size_t>(slot::temperature) && utc == axis_.first &&
            !std::isfinite(v)) {
            v = s.first_temperature;
            context_.warnings.warn("station " + s.key + " has no air temperature at " +
                                   stamp_text(utc + axis_.run_offset) +
                                   ", the first record the run needs one in; its first one, of " +
                                   stamp_text(s.first_temperature_at + axis_.run_offset) +
                                   ", is written there");
        }
        line_.push_back(' ');
        append_number(line_, std::isfinite(v) ? v : missing_flag);
    }
    w_.write_line(line_);
}

void raw_writer::finish_station(std::size_t st)
{
    while (cursor_ <= axis_.last) {
        write_record(cursor_, nullptr, nullptr, st);
        cursor_ += axis_.step;
    }
}

// The line that opens a position's records in the raw file.
void raw_writer::start_position(std::size_t st)
{
    const station& s = in_.stations.all[st];
    char buf[160];
    const int n = std::snprintf(buf, sizeof buf, "LAT %s LON %s ELE %s MET %zu",
                                fitted(s.out_lat, 10, 5).c_str(), fitted(s.out_lon, 10, 5).c_str(),
                                fitted(s.out_elev, 10, 2).c_str(), st + 1);
    w_.write_line(std::string_view(buf, static_cast<std::size_t>(n)));
    cursor_ = axis_.first;
    totals_.fill(0.0);
}

}  // namespace

void write_raw_file(const import_context& context, imported& in, text_writer& w)
{
    raw_writer(context, in, w).write();
}

}  // namespace zarbet::import
