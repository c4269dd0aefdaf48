#include "import/table_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <tuple>

#include "common/run_stop.hpp"
#include "common/text.hpp"
#include "common/text_io.hpp"
#include "import/import_stop.hpp"
#include "import/slot_columns.hpp"
#include "import/time_columns.hpp"

namespace zarbet::import {

namespace {

// The lines looked at for the layout: a preamble and a header longer than
// this are not told. They are held in memory, so their bytes are bounded
// too.
constexpr int layout_lines = 200;
constexpr std::size_t layout_bytes = std::size_t{8} << 20;

// Looks at the first character alone: "2023-01-01" and "-5" pass, ".5" and an empty cell do not.
// This is enough to tell a row of names from a row of values.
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

// The first entry that matches, exactly or after normalizing, wins, so the order of the --map
// options matters. The result points into r.maps and is null when no entry fits.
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
        stop_import_usage("option --map: unknown quantity " + quoted_text(m.quantity) + " in " +
                          quoted_text(m.header + "=" + m.quantity) +
                          " (zarbet import --help lists them)");
    }
    return f;
}

field told_field(std::string_view cell, const import_request& r, const unit_library& units)
{
    if (const column_map* m = map_of(r, cell)) {
        // The order is dropped here because this call just asks whether a cell could name a time
        // column; read_layout calls mapped_field again to keep it.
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
            const std::string_view value = without_leading_blanks(line.substr(sep + 1));
            const std::size_t end = value.find_first_of(" \t");
            take(line.substr(0, sep), value.substr(0, end));
        }
    }
}

// The lines looked at for the layout.
std::vector<std::string> first_lines(table_source& source)
{
    std::vector<std::string> lines;
    table_pass pass(source);
    text_reader& in = pass.reader();
    std::string_view line;
    std::size_t held = 0;
    while (static_cast<int>(lines.size()) < layout_lines && in.read_line(line)) {
        held += line.size();
        if (held > layout_bytes) break;
        lines.emplace_back(line);
    }
    return lines;
}

// The cell of a names row that holds a time; cells.size() when none does.
std::size_t time_cell_of(const std::vector<std::string_view>& cells, const import_request& request,
                         const unit_library& units)
{
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (is_time(told_field(cells[k], request, units))) return k;
    }
    return cells.size();
}

// The first line after names row i, split by d, whose fields match the
// names and start like data in the time cell; 0 when none within 6 lines.
std::size_t full_row_after(const std::vector<std::string>& lines, std::size_t i, char d,
                           std::size_t fields, std::size_t time_cell)
{
    std::vector<std::string_view> data;
    std::string scratch;
    for (std::size_t j = i + 1; j < lines.size() && j <= i + 6; ++j) {
        split_fields(lines[j], d, data, scratch);
        if (data.size() == fields && starts_like_data(data[time_cell])) return j;
    }
    return 0;
}

// The rows between the names and the first full row are units or
// processing rows only when their time cell holds no time: a short row with
// one is data with missing cells.
long first_data_line_of(const std::vector<std::string>& lines, std::size_t names,
                        std::size_t full_line, char d, std::size_t time_cell)
{
    std::vector<std::string_view> data;
    std::string scratch;
    for (std::size_t j = names + 1; j < full_line; ++j) {
        split_fields(lines[j], d, data, scratch);
        if (time_cell < data.size() && holds_time(data[time_cell])) return static_cast<long>(j) + 1;
    }
    return static_cast<long>(full_line) + 1;
}

// The names row: the first line with a time column whose fields match
// those of a data line after it. Sets the delimiter, the names line and
// the first data line; returns the first row with every column.
std::size_t find_names_row(const std::vector<std::string>& lines, const import_request& request,
                           const unit_library& units, table_layout& t)
{
    std::vector<std::string_view> cells;
    std::string scratch;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        for (const char d : {'\t', ';', ',', blank_delimiter}) {
            split_fields(lines[i], d, cells, scratch);
            if (cells.size() < 2) continue;
            const std::size_t time_cell = time_cell_of(cells, request, units);
            if (time_cell == cells.size()) continue;
            const std::size_t full_line = full_row_after(lines, i, d, cells.size(), time_cell);
            if (full_line == 0) continue;
            t.delimiter = d;
            t.header_line = static_cast<long>(i) + 1;
            t.first_data_line = first_data_line_of(lines, i, full_line, d, time_cell);
            return full_line;
        }
    }
    cannot_tell(t.path +
                ": no names row with a time column followed by data rows was found in "
                "its first lines; give --map 'HEADER=time' for the time column");
}

// The cells of a units row and a logger's processing row between the
// names and the data (empty when there is none).
struct between_rows {
    std::vector<std::string_view> units, processing;
    std::string units_text, processing_text;
};

// Filled in place: its cells may point into its own text.
void read_between_rows(const std::vector<std::string>& lines, std::size_t fields, table_layout& t,
                       between_rows& rows)
{
    std::vector<std::string_view> data;
    std::string scratch;
    for (long j = t.header_line; j + 1 < t.first_data_line; ++j) {
        split_fields(lines[static_cast<std::size_t>(j)], t.delimiter, data, scratch);
        if (data.size() != fields) continue;
        if (t.processing_line == 0 && is_processing_row(data)) {
            t.processing_line = j + 1;
            split_fields(lines[static_cast<std::size_t>(j)], t.delimiter, rows.processing,
                         rows.processing_text);
        } else if (t.units_line == 0 &&
                   (j == t.header_line || (j == t.header_line + 1 && t.processing_line == j))) {
            // under the names, or under a processing row there
            t.units_line = j + 1;
        }
    }
    if (t.units_line != 0) {
        split_fields(lines[static_cast<std::size_t>(t.units_line - 1)], t.delimiter, rows.units,
                     rows.units_text);
    }
}

// The field and unit of a column told by --map.
void tell_mapped(table_column& c, const column_map& m, std::string_view header,
                 const unit_library& units, slash_order& order)
{
    c.what = mapped_field(m, order);
    c.unit = m.unit;
    c.told_by = "--map";
    c.mapped = true;
    c.level_told = true;
    // Without a unit of its own, --map keeps the unit the header writes.
    if (c.unit.empty() && (is_quantity(c.what) || c.what == field::elevation)) {
        c.unit = unit_in_header(header, c.what, units);
        if (!c.unit.empty()) c.told_by += ", unit in the header";
    }
}

// The field and unit of a column told by its name.
void tell_by_name(table_column& c, std::string_view header, const unit_library& units)
{
    const header_reading reading = read_header(header, units);
    c.what = reading.what;
    c.unit = reading.unit;
    c.level_told = reading.level_told;
    c.told_by = reading.unit_from == "header" ? "name, unit in the header"
                : reading.unit_from == "name" ? "name, unit of the name"
                                              : "name";
    if (c.what == field::unknown) c.told_by.clear();
}

// Column k of the names row: what it holds, its unit and processing.
table_column column_of_header(std::string_view header, std::size_t k, const between_rows& between,
                              const import_request& request, const unit_library& units,
                              slash_order& order)
{
    table_column c;
    c.header = std::string(header);
    if (const column_map* m = map_of(request, header)) {
        tell_mapped(c, *m, header, units, order);
    } else {
        tell_by_name(c, header, units);
    }
    if (c.unit.empty() && k < between.units.size() && !between.units[k].empty() &&
        (is_quantity(c.what) || c.what == field::elevation)) {
        c.unit = std::string(between.units[k]);
        c.told_by += ", unit in the units row";
    }
    if (k < between.processing.size()) c.processing = std::string(trimmed(between.processing[k]));
    // Weather services give the water of snowfall in mm or kg/m2; a
    // snowfall in centimetres or inches is the depth of the new snow.
    if (c.what == field::snowfall && !c.mapped &&
        (same_letters(c.unit, "cm") || same_letters(c.unit, "in") || same_letters(c.unit, "inch") ||
         same_letters(c.unit, "inches"))) {
        c.what = field::fresh_snow;
        c.told_by += ", a depth in " + c.unit;
    }
    if (c.what == field::unknown) c.note = "not told: ignored";
    if (c.what == field::ignored) c.note = "ignored";
    return c;
}

bool same_header(std::string_view a, std::string_view b)
{
    return a == b || normalized(a) == normalized(b);
}

// The missing words --missing gives for a column.
void take_column_missing(const import_request& request, table_layout& t)
{
    for (const column_value& m : request.column_missing) {
        bool found = false;
        for (table_column& c : t.columns) {
            if (!same_header(c.header, m.header)) continue;
            found = true;
            c.missing.words.push_back(m.value);
            double v = 0.0;
            bool comma = false;
            if (read_cell(m.value, number_rules{}, v, comma) == cell_value::number) {
                c.missing.numbers.push_back(v);
            }
        }
        if (!found && request.tables.size() == 1) {
            stop_import_usage("option --missing: no column " + quoted_text(m.header) + " in " +
                              t.path);
        }
    }
}

// Every --map names a column of a table imported alone.
void check_mapped_headers(const import_request& request, const table_layout& t)
{
    for (const column_map& m : request.maps) {
        const bool found =
            std::any_of(t.columns.begin(), t.columns.end(),
                        [&](const table_column& c) { return same_header(c.header, m.header); });
        if (!found && request.tables.size() == 1) {
            stop_import_usage("option --map: no column " + quoted_text(m.header) + " in " + t.path);
        }
    }
}

}  // namespace

table_layout read_layout(table_source& source, const import_request& request,
                         const unit_library& units, problems& problems_found)
{
    table_layout t;
    t.path = source.path();
    t.source = &source;
    const std::vector<std::string> lines = first_lines(source);
    const std::size_t full_line = find_names_row(lines, request, units, t);
    std::vector<std::string_view> cells;
    std::string scratch;
    split_fields(lines[static_cast<std::size_t>(t.header_line - 1)], t.delimiter, cells, scratch);
    between_rows between;
    read_between_rows(lines, cells.size(), t, between);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        t.columns.push_back(column_of_header(cells[k], k, between, request, units, t.order));
    }
    take_column_missing(request, t);
    check_mapped_headers(request, t);
    read_preamble(lines, t.header_line, t.delimiter, t);
    tell_time(t, lines[full_line], static_cast<long>(full_line) + 1);
    tell_units(t, units, problems_found);
    assign_slots(t);
    return t;
}

}  // namespace zarbet::import
