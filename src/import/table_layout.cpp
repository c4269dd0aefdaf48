#include "import/table_layout.hpp"

#include <cmath>
#include <cstring>
#include <tuple>

#include "common/run_stop.hpp"
#include "common/text_io.hpp"
#include "import/import_stop.hpp"

namespace zarbet::import {

namespace {

// The lines looked at for the layout: a preamble and a header longer than
// this are not told. They are held in memory, so their bytes are bounded
// too.
constexpr int layout_lines = 200;
constexpr std::size_t layout_bytes = std::size_t{8} << 20;

bool starts_like_data(std::string_view cell)
{
    return !cell.empty() &&
           ((cell[0] >= '0' && cell[0] <= '9') || cell[0] == '-' || cell[0] == '+');
}

// Whether the time cell of a row holds a time, or a number of one (a
// year, a day of the year, an hour): the row is data, not units.
bool holds_time(std::string_view cell)
{
    if (!starts_like_data(cell)) return false;
    stamp s;
    int m = 0;
    double v = 0.0;
    bool comma = false;
    return read_stamp(cell, slash_order::month_first, s) ||
           read_stamp(cell, slash_order::day_first, s) || read_clock(cell, m) ||
           read_cell(cell, number_rules{}, v, comma) == cell_value::number;
}

const column_map* map_of(const import_request& r, std::string_view header)
{
    const std::string n = normalized(header);
    for (const column_map& m : r.maps) {
        if (m.header == header || normalized(m.header) == n) return &m;
    }
    return nullptr;
}

// The field of a --map quantity, with the date order it may carry.
field mapped_field(const column_map& m, slash_order& order)
{
    const std::string q = normalized(m.quantity);
    for (const auto& [name, what, o] :
         {std::tuple{"date_mdy", field::date, slash_order::month_first},
          std::tuple{"date_dmy", field::date, slash_order::day_first},
          std::tuple{"time_mdy", field::timestamp, slash_order::month_first},
          std::tuple{"time_dmy", field::timestamp, slash_order::day_first}}) {
        if (q == name) {
            order = o;
            return what;
        }
    }
    const field f = field_of_map_name(m.quantity);
    if (f == field::unknown) {
        stop_import_usage("option --map: unknown quantity " + in_quotes(m.quantity) + " in " +
                          in_quotes(m.header + "=" + m.quantity) +
                          " (zarbet import --help lists them)");
    }
    return f;
}

field told_field(std::string_view cell, const import_request& r, const unit_library& units)
{
    if (const column_map* m = map_of(r, cell)) {
        slash_order o = slash_order::unknown;
        return mapped_field(*m, o);
    }
    return read_header(cell, units).what;
}

// Site values of a preamble: "latitude,longitude,elevation" over a row of
// values, or "Latitude: 52.5" and "latitude,52.5" lines.
void read_preamble(const std::vector<std::string>& lines, long header_line, char delimiter,
                   table_layout& t)
{
    std::vector<std::string_view> names, values;
    std::string s1, s2;
    const auto take = [&](std::string_view name, std::string_view value) {
        const std::string n = normalized(name);
        double v = 0.0;
        bool comma = false;
        const bool number = read_cell(value, number_rules{}, v, comma) == cell_value::number;
        if (n == "timezone" || n == "time_zone" || n == "tz") {
            if (!value.empty() && value.find('/') != std::string_view::npos) {
                t.zone = std::string(value);
            } else if (value == "UTC" || value == "GMT") {
                t.offset_minutes = 0;
            }
            return;
        }
        if (!number) return;
        if (n == "latitude" || n == "lat") t.lat = v;
        if (n == "longitude" || n == "lon" || n == "long" || n == "lng") t.lon = v;
        if (n == "elevation" || n == "elev" || n == "altitude" || n == "height_above_sea_level") {
            t.elev = v;
        }
        // An offset beyond a day is none.
        if (n == "utc_offset_seconds" && std::fabs(v) <= 86400.0) {
            t.offset_minutes = static_cast<int>(std::lround(v / 60.0));
        }
        if ((n == "utc_offset" || n == "utc_offset_hours") && std::fabs(v) <= 24.0) {
            t.offset_minutes = static_cast<int>(std::lround(v * 60.0));
        }
    };
    for (long i = 0; i + 1 < header_line; ++i) {
        const std::string_view line = lines[static_cast<std::size_t>(i)];
        split_fields(line, delimiter, names, s1);
        if (names.size() >= 2 && i + 2 < header_line) {
            split_fields(lines[static_cast<std::size_t>(i + 1)], delimiter, values, s2);
            if (values.size() == names.size() && !starts_like_data(names[0]) &&
                starts_like_data(values[0])) {
                for (std::size_t k = 0; k < names.size(); ++k) take(names[k], values[k]);
                ++i;
                continue;
            }
        }
        if (names.size() == 2) {
            take(names[0], names[1]);
            continue;
        }
        const std::size_t sep = line.find_first_of(":=");
        if (sep != std::string_view::npos) {
            std::string_view value = line.substr(sep + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            const std::size_t end = value.find_first_of(" \t");
            take(line.substr(0, sep), value.substr(0, end));
        }
    }
}

// The order of slash dates, from every row of the column: a first number
// above 12 is a day, a second number above 12 too.
slash_order slash_order_of(const table_layout& t, int col)
{
    table_pass pass(*t.source);
    text_reader& in = pass.reader();
    std::string_view line;
    std::vector<std::string_view> cells;
    std::string scratch;
    bool day_first = false, month_first = false;
    while (in.read_line(line)) {
        if (in.line_number() < t.first_data_line) continue;
        split_fields(line, t.delimiter, cells, scratch);
        int a = 0, b = 0;
        if (static_cast<std::size_t>(col) >= cells.size() ||
            !slash_parts(cells[static_cast<std::size_t>(col)], a, b)) {
            continue;
        }
        if (a > 12) day_first = true;
        if (b > 12) month_first = true;
    }
    if (day_first != month_first)
        return day_first ? slash_order::day_first : slash_order::month_first;
    return slash_order::unknown;
}

// Whether an hour column holds clock times as hhmm: a cell of four digits
// (0700) or a value from 100 up. An hour above 24 below 100 is no hour of
// either and is reported with its row.
bool hour_cells_hhmm(const table_layout& t, int col)
{
    table_pass pass(*t.source);
    text_reader& in = pass.reader();
    std::string_view line;
    std::vector<std::string_view> cells;
    std::string scratch;
    while (in.read_line(line)) {
        if (in.line_number() < t.first_data_line) continue;
        split_fields(line, t.delimiter, cells, scratch);
        if (static_cast<std::size_t>(col) >= cells.size()) continue;
        const std::string_view c = trimmed(cells[static_cast<std::size_t>(col)]);
        if (c.size() == 4 && c.find_first_not_of("0123456789") == std::string_view::npos) {
            return true;
        }
        double v = 0.0;
        bool comma = false;
        if (read_cell(c, number_rules{}, v, comma) == cell_value::number && v >= 100.0) return true;
    }
    return false;
}

// The unit a range of values tells ("Wind Dir (0-360)", "Cloud (0-8)"):
// the scale whose top it is; empty when unit is no range or none fits.
std::string_view unit_of_range(field f, std::string_view unit)
{
    const std::size_t dash = unit.find('-', 1);
    if (dash == std::string_view::npos) return {};
    double lo = 0.0, hi = 0.0;
    bool comma = false;
    if (read_cell(unit.substr(0, dash), number_rules{}, lo, comma) != cell_value::number ||
        read_cell(unit.substr(dash + 1), number_rules{}, hi, comma) != cell_value::number ||
        lo != 0.0) {
        return {};
    }
    struct scale {
        field what;
        double top;
        std::string_view unit;
    };
    constexpr scale scales[] = {
        {field::wind_direction, 360.0, "degree"}, {field::relative_humidity, 100.0, "percent"},
        {field::relative_humidity, 1.0, "1"},     {field::cloud_total, 8.0, "okta"},
        {field::cloud_total, 10.0, "tenths"},     {field::cloud_total, 100.0, "percent"},
        {field::cloud_total, 1.0, "1"},
    };
    const field as = f == field::cloud_low || f == field::cloud_middle || f == field::cloud_high
                         ? field::cloud_total
                         : f;
    for (const scale& s : scales) {
        if (s.what == as && s.top == hi) return s.unit;
    }
    return {};
}

// A unit that cannot be used is a problem of the table; its column is then
// left out of the raw file.
void tell_units(table_layout& t, const unit_library& units, problems& found)
{
    for (table_column& c : t.columns) {
        if (!is_quantity(c.what) && c.what != field::elevation) continue;
        const field_info& fi = info(c.what);
        std::string unit = c.unit;
        if (unit.empty()) {
            unit = std::string(fi.default_unit);
            c.told_by += ", no unit: read in " + unit;
        } else if (const std::string_view r = unit_of_range(c.what, unit); !r.empty()) {
            unit = std::string(r);
            c.told_by += ", a range: " + unit;
        }
        const bool temperature = is_temperature(c.what);
        unit_result r = units.conversion(unit, fi.target, temperature, c.map);
        if (r == unit_result::other_dimension && !fi.also.empty()) {
            if (units.conversion(unit, fi.also, temperature, c.map) == unit_result::ok) {
                r = unit_result::ok;
                c.energy = true;
            }
        }
        if (r == unit_result::ok) continue;
        const std::string fix = "give --map '" + c.header + "=" + std::string(fi.name) + ":UNIT'";
        if (r == unit_result::unknown) {
            found.add(problem::unit,
                      t.path + ": the unit " + in_quotes(c.unit) + " of column " +
                          in_quotes(c.header) + " cannot be told; " + fix,
                      true);
        } else {
            found.add(problem::unit,
                      t.path + ": column " + in_quotes(c.header) + " is taken for " +
                          std::string(fi.name) + ", but its unit " + in_quotes(unit) +
                          " is not one of that quantity; " + fix,
                      true);
        }
        c.what = field::unknown;
        c.note = "unit not usable";
    }
}

// Which of two columns for one raw column feeds it: one told by --map over
// one told by its name; else the earlier kind in this order (an amount per
// record, then a gauge's running total, then a rate, which is an
// instantaneous reading); else the earlier column.
constexpr field preference[] = {
    field::air_temperature,    field::dew_point,          field::relative_humidity,
    field::air_pressure,       field::sea_level_pressure, field::wind_speed,
    field::wind_direction,     field::precipitation,      field::precipitation_total,
    field::precipitation_rate, field::snowfall,           field::snow_depth,
    field::shortwave_global,   field::shortwave_direct,   field::shortwave_diffuse,
    field::longwave_down,      field::cloud_low,          field::cloud_total,
    field::cloud_middle,       field::cloud_high,         field::visibility,
};

// A pressure whose name says it is the station's comes before one whose
// name does not say its level.
int rank_of(const table_column& c) noexcept
{
    for (std::size_t k = 0; k < std::size(preference); ++k) {
        if (preference[k] == c.what) {
            return 2 * static_cast<int>(k) +
                   (c.what == field::air_pressure && !c.level_told ? 1 : 0);
        }
    }
    return 2 * static_cast<int>(std::size(preference));
}

// Why a column is not used when column w feeds its raw column.
std::string not_used_note(const table_layout& t, const table_column& c, int w)
{
    const table_column& winner = t.columns[static_cast<std::size_t>(w)];
    const std::string n = "not used: column " + std::to_string(w + 1);
    if (winner.mapped && !c.mapped) return n + " is taken for it by --map";
    if (winner.what == field::precipitation_total && c.what == field::precipitation_rate) {
        return n +
               ", a gauge's running total, is read instead of a rate (an instantaneous "
               "reading)";
    }
    if (winner.what == c.what) return n + " gives the same";
    return n + " is read instead";
}

void assign_slots(table_layout& t)
{
    t.slot_column.fill(-1);
    const auto first_of = [&](field f) {
        for (std::size_t k = 0; k < t.columns.size(); ++k) {
            if (t.columns[k].what == f) return static_cast<int>(k);
        }
        return -1;
    };
    for (std::size_t k = 0; k < t.columns.size(); ++k) {
        const table_column& c = t.columns[k];
        if (!is_quantity(c.what) || c.what == field::air_temperature_min ||
            c.what == field::air_temperature_max) {
            continue;
        }
        const auto s = static_cast<std::size_t>(info(c.what).goes_to);
        const int held = t.slot_column[s];
        if (held < 0) {
            t.slot_column[s] = static_cast<int>(k);
            continue;
        }
        const table_column& h = t.columns[static_cast<std::size_t>(held)];
        if (c.mapped != h.mapped ? c.mapped : rank_of(c) < rank_of(h)) {
            t.slot_column[s] = static_cast<int>(k);
        }
    }
    t.c_tmin = first_of(field::air_temperature_min);
    t.c_tmax = first_of(field::air_temperature_max);
    const auto temp = static_cast<std::size_t>(slot::temperature);
    const bool mean = t.slot_column[temp] < 0 && t.c_tmin >= 0 && t.c_tmax >= 0;
    const int precipitation = t.slot_column[static_cast<std::size_t>(slot::precipitation)];
    const int snow = t.slot_column[static_cast<std::size_t>(slot::snow)];
    for (std::size_t k = 0; k < t.columns.size(); ++k) {
        table_column& c = t.columns[k];
        if (c.what == field::fresh_snow) {
            // A depth of new snow is no water amount, and its density is not
            // known: it is never written as one.
            if (snow >= 0) {
                c.note = "not used: a depth of new snow; column " + std::to_string(snow + 1) +
                         " gives its water";
            } else if (precipitation >= 0) {
                c.note = "not used: a depth of new snow, not water; the precipitation of column " +
                         std::to_string(precipitation + 1) + " holds its water";
            } else {
                c.note =
                    "not used: a depth of new snow, not water, and the table gives no water "
                    "equivalent";
            }
            continue;
        }
        if (!is_quantity(c.what)) continue;
        const int ki = static_cast<int>(k);
        if (c.what == field::air_temperature_min || c.what == field::air_temperature_max) {
            c.used = mean && (ki == t.c_tmin || ki == t.c_tmax);
            if (c.used) {
                c.note = "mean of the minimum and the maximum";
            } else if (t.slot_column[temp] >= 0) {
                c.note = "not used: the table has an air temperature";
            } else {
                c.note = "not used: a minimum needs a maximum";
            }
            continue;
        }
        const int w = t.slot_column[static_cast<std::size_t>(info(c.what).goes_to)];
        c.used = w == ki;
        if (!c.used) {
            c.note = not_used_note(t, c, w);
        } else if (c.what == field::sea_level_pressure) {
            c.note = "reduced to station pressure with the elevation";
        } else if (c.what == field::cloud_total) {
            c.note = "total amount taken as the low layer";
        } else if (c.energy) {
            c.note = "energy per record, divided by the time step";
        }
    }
    if (!mean) {
        t.c_tmin = -1;
        t.c_tmax = -1;
    }
}

// The time columns and the form of the time, told from the first row
// with every column (line_number).
void tell_time(table_layout& t, std::string_view full_row, long line_number)
{
    for (std::size_t k = 0; k < t.columns.size(); ++k) {
        const int ki = static_cast<int>(k);
        int* slot = nullptr;
        switch (t.columns[k].what) {
            case field::timestamp:
                slot = &t.c_stamp;
                break;
            case field::date:
                slot = &t.c_date;
                break;
            case field::clock:
                slot = &t.c_clock;
                break;
            case field::year:
                slot = &t.c_year;
                break;
            case field::month:
                slot = &t.c_month;
                break;
            case field::day:
                slot = &t.c_day;
                break;
            case field::hour:
                slot = &t.c_hour;
                break;
            case field::minute:
                slot = &t.c_minute;
                break;
            case field::day_of_year:
                slot = &t.c_doy;
                break;
            case field::hhmm:
                slot = &t.c_hhmm;
                break;
            case field::station:
                slot = &t.c_station;
                break;
            case field::latitude:
                slot = &t.c_lat;
                break;
            case field::longitude:
                slot = &t.c_lon;
                break;
            case field::elevation:
                slot = &t.c_elev;
                break;
            default:
                break;
        }
        if (slot == nullptr) continue;
        if (*slot < 0) {
            *slot = ki;
            t.columns[k].used = true;
        } else {
            t.columns[k].note = "not used: column " + std::to_string(*slot + 1) + " gives the same";
        }
    }
    std::vector<std::string_view> cells;
    std::string scratch;
    split_fields(full_row, t.delimiter, cells, scratch);
    int clock_minutes = 0;
    if (t.c_stamp >= 0 && t.c_date >= 0 && t.c_clock < 0 &&
        read_clock(cells[static_cast<std::size_t>(t.c_stamp)], clock_minutes)) {
        t.c_clock = t.c_stamp;  // "Date" and "Time": a date and a time of day
        t.c_stamp = -1;
        t.columns[static_cast<std::size_t>(t.c_clock)].what = field::clock;
    }
    if (t.c_date >= 0 && t.c_clock < 0 && t.c_hour < 0 && t.c_hhmm >= 0) {
        t.c_hour = t.c_hhmm;  // a date and a time of day as hhmm
        t.c_hhmm = -1;
        t.hour_hhmm = true;
    }
    if (t.c_stamp < 0 && t.c_date >= 0 && t.c_clock < 0 && t.c_hour < 0) {
        t.c_stamp = t.c_date;  // a date column may hold whole stamps
        t.c_date = -1;
    }
    if (t.c_stamp >= 0) {
        t.form = time_form::stamp;
    } else if (t.c_date >= 0 && t.c_clock >= 0) {
        t.form = time_form::date_and_clock;
    } else if (t.c_date >= 0 && t.c_hour >= 0) {
        t.form = time_form::date_and_hour;
    } else if (t.c_year >= 0 && t.c_month >= 0 && t.c_day >= 0) {
        t.form = time_form::year_month_day;
        t.dates_only = t.c_hour < 0;
    } else if (t.c_year >= 0 && t.c_doy >= 0) {
        t.form = time_form::year_day;
        t.dates_only = t.c_hour < 0 && t.c_hhmm < 0;
    } else {
        cannot_tell(t.path +
                    ": no time column (a stamp, a date and a time, year/month/day, or "
                    "year and day of year); give --map 'HEADER=time'");
    }
    if (t.c_hour >= 0 && t.c_minute < 0 && !t.hour_hhmm && hour_cells_hhmm(t, t.c_hour)) {
        t.hour_hhmm = true;
        t.columns[static_cast<std::size_t>(t.c_hour)].note =
            "read as hhmm, a clock time (0700 is 07:00)";
    }
    const int date_col = t.c_stamp >= 0 ? t.c_stamp : t.c_date;
    if (date_col < 0) return;
    const std::string_view first = cells[static_cast<std::size_t>(date_col)];
    int a = 0, b = 0;
    if (slash_parts(first, a, b) && t.order == slash_order::unknown) {
        t.order = slash_order_of(t, date_col);
        if (t.order == slash_order::unknown) {
            cannot_tell(t.path + ": dates such as " + in_quotes(first) +
                        " may be month/day or day/month; give --map '" +
                        t.columns[static_cast<std::size_t>(date_col)].header +
                        "=date_mdy' or '=date_dmy'");
        }
    }
    stamp s;
    if (!read_stamp(first, t.order, s)) {
        cannot_tell(t.path + ", line " + std::to_string(line_number) + ": " + in_quotes(first) +
                    " in column " +
                    in_quotes(t.columns[static_cast<std::size_t>(date_col)].header) +
                    " is not a date or time stamp");
    }
    if (t.form == time_form::stamp) t.dates_only = !s.has_clock;
}

}  // namespace

table_layout read_layout(table_source& source, const import_request& request,
                         const unit_library& units, const number_rules& rules,
                         problems& problems_found)
{
    table_layout t;
    t.path = source.path();
    t.source = &source;
    const std::string& path = t.path;
    std::vector<std::string> lines;
    {
        table_pass pass(source);
        text_reader& in = pass.reader();
        std::string_view line;
        std::size_t held = 0;
        while (static_cast<int>(lines.size()) < layout_lines && in.read_line(line)) {
            held += line.size();
            if (held > layout_bytes) break;
            lines.emplace_back(line);
        }
    }
    // The names row: the first line with a time column whose fields match
    // those of a data line after it.
    std::vector<std::string_view> cells, data;
    std::string s1, s2, s3;
    std::size_t full_line = 0;  // the first row with every column
    for (std::size_t i = 0; i + 1 < lines.size() && t.header_line == 0; ++i) {
        for (const char d : {'\t', ';', ',', blank_delimiter}) {
            split_fields(lines[i], d, cells, s1);
            if (cells.size() < 2) continue;
            std::size_t time_cell = cells.size();
            for (std::size_t k = 0; k < cells.size() && time_cell == cells.size(); ++k) {
                if (is_time(told_field(cells[k], request, units))) time_cell = k;
            }
            if (time_cell == cells.size()) continue;
            for (std::size_t j = i + 1; j < lines.size() && j <= i + 6; ++j) {
                split_fields(lines[j], d, data, s2);
                if (data.size() == cells.size() && starts_like_data(data[time_cell])) {
                    t.delimiter = d;
                    t.header_line = static_cast<long>(i) + 1;
                    full_line = j;
                    break;
                }
            }
            if (t.header_line == 0) continue;
            // The rows between are units or processing rows only when their
            // time cell holds no time: a short row with one is data with
            // missing cells.
            t.first_data_line = static_cast<long>(full_line) + 1;
            for (std::size_t j = i + 1; j < full_line; ++j) {
                split_fields(lines[j], d, data, s2);
                if (time_cell < data.size() && holds_time(data[time_cell])) {
                    t.first_data_line = static_cast<long>(j) + 1;
                    break;
                }
            }
            if (t.header_line != 0) break;
        }
    }
    if (t.header_line == 0) {
        cannot_tell(path +
                    ": no names row with a time column followed by data rows was found in "
                    "its first lines; give --map 'HEADER=time' for the time column");
    }
    split_fields(lines[static_cast<std::size_t>(t.header_line - 1)], t.delimiter, cells, s1);
    std::vector<std::string_view> unit_cells, processing_cells;
    // Between the names and the data, a logger's processing row (Avg, Smp)
    // and a units row.
    for (long j = t.header_line; j + 1 < t.first_data_line; ++j) {
        split_fields(lines[static_cast<std::size_t>(j)], t.delimiter, data, s2);
        if (data.size() != cells.size()) continue;
        if (t.processing_line == 0 && is_processing_row(data)) {
            t.processing_line = j + 1;
            split_fields(lines[static_cast<std::size_t>(j)], t.delimiter, processing_cells, s3);
        } else if (t.units_line == 0 &&
                   (j == t.header_line || (j == t.header_line + 1 && t.processing_line == j))) {
            // under the names, or under a processing row there
            t.units_line = j + 1;
        }
    }
    if (t.units_line != 0) {
        split_fields(lines[static_cast<std::size_t>(t.units_line - 1)], t.delimiter, unit_cells,
                     s2);
    }
    for (std::size_t k = 0; k < cells.size(); ++k) {
        table_column c;
        c.header = std::string(cells[k]);
        if (const column_map* m = map_of(request, cells[k])) {
            c.what = mapped_field(*m, t.order);
            c.unit = m->unit;
            c.told_by = "--map";
            c.mapped = true;
            c.level_told = true;
            // Without a unit of its own, --map keeps the unit the header writes.
            if (c.unit.empty() && (is_quantity(c.what) || c.what == field::elevation)) {
                c.unit = unit_in_header(cells[k], c.what, units);
                if (!c.unit.empty()) c.told_by += ", unit in the header";
            }
        } else {
            const header_reading h = read_header(cells[k], units);
            c.what = h.what;
            c.unit = h.unit;
            c.level_told = h.level_told;
            c.told_by = h.unit_from == "header" ? "name, unit in the header"
                        : h.unit_from == "name" ? "name, unit of the name"
                                                : "name";
            if (c.what == field::unknown) c.told_by.clear();
        }
        if (c.unit.empty() && k < unit_cells.size() && !unit_cells[k].empty() &&
            (is_quantity(c.what) || c.what == field::elevation)) {
            c.unit = std::string(unit_cells[k]);
            c.told_by += ", unit in the units row";
        }
        if (k < processing_cells.size()) c.processing = std::string(trimmed(processing_cells[k]));
        // Weather services give the water of snowfall in mm or kg/m2; a
        // snowfall in centimetres or inches is the depth of the new snow.
        if (c.what == field::snowfall && !c.mapped &&
            (same_letters(c.unit, "cm") || same_letters(c.unit, "in") ||
             same_letters(c.unit, "inch") || same_letters(c.unit, "inches"))) {
            c.what = field::fresh_snow;
            c.told_by += ", a depth in " + c.unit;
        }
        if (c.what == field::unknown) c.note = "not told: ignored";
        if (c.what == field::ignored) c.note = "ignored";
        t.columns.push_back(std::move(c));
    }
    for (const column_value& m : request.column_missing) {
        bool found = false;
        for (table_column& c : t.columns) {
            if (c.header != m.header && normalized(c.header) != normalized(m.header)) continue;
            found = true;
            c.missing.words.push_back(m.value);
            double v = 0.0;
            bool comma = false;
            if (read_cell(m.value, number_rules{}, v, comma) == cell_value::number) {
                c.missing.numbers.push_back(v);
            }
        }
        if (!found && request.tables.size() == 1) {
            stop_import_usage("option --missing: no column " + in_quotes(m.header) + " in " + path);
        }
    }
    for (const column_map& m : request.maps) {
        bool found = false;
        for (const table_column& c : t.columns) {
            if (c.header == m.header || normalized(c.header) == normalized(m.header)) found = true;
        }
        if (!found && request.tables.size() == 1) {
            stop_import_usage("option --map: no column " + in_quotes(m.header) + " in " + path);
        }
    }
    read_preamble(lines, t.header_line, t.delimiter, t);
    tell_time(t, lines[full_line], static_cast<long>(full_line) + 1);
    tell_units(t, units, problems_found);
    assign_slots(t);
    (void)rules;
    return t;
}

}  // namespace zarbet::import
