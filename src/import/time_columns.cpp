#include "import/time_columns.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "common/text_io.hpp"
#include "import/import_stop.hpp"
#include "import/time_forms.hpp"

namespace zarbet::import {

namespace {

// One pass over the data rows of the table, handing each row's cell of the
// column (rows too short to have it are passed over) to visit, until visit
// returns true; returns whether it did.
template <class Visit>
bool any_cell_of_column(const table_layout& t, int col, Visit visit)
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
        if (visit(cells[static_cast<std::size_t>(col)])) return true;
    }
    return false;
}

// The order of slash dates, from every row of the column: a first number
// above 12 is a day, a second number above 12 too.
slash_order slash_order_of(const table_layout& t, int col)
{
    bool day_first = false, month_first = false;
    any_cell_of_column(t, col, [&](std::string_view cell) {
        int a = 0, b = 0;
        if (!slash_parts(cell, a, b)) return false;
        if (a > 12) day_first = true;
        if (b > 12) month_first = true;
        return false;
    });
    if (day_first != month_first)
        return day_first ? slash_order::day_first : slash_order::month_first;
    return slash_order::unknown;
}

// Whether an hour column holds clock times as hhmm: a cell of four digits
// (0700) or a value from 100 up. An hour above 24 below 100 is no hour of
// either and is reported with its row.
bool hour_cells_hhmm(const table_layout& t, int col)
{
    return any_cell_of_column(t, col, [](std::string_view cell) {
        const std::string_view c = trimmed(cell);
        if (c.size() == 4 && c.find_first_not_of("0123456789") == std::string_view::npos) {
            return true;
        }
        double v = 0.0;
        bool comma = false;
        return read_cell(c, number_rules{}, v, comma) == cell_value::number && v >= 100.0;
    });
}

// The column a time or place field goes to; nullptr for other fields.
int* key_column(table_layout& t, field what) noexcept
{
    if (is_time(what)) return &t.time_column[static_cast<std::size_t>(time_field_of(what))];
    if (what >= field::station && what <= field::elevation) {
        return &t.place_column[static_cast<std::size_t>(what) -
                               static_cast<std::size_t>(field::station)];
    }
    return nullptr;
}

// The first column of each time and place field gives it; later ones are
// not used.
void take_key_columns(table_layout& t)
{
    for (std::size_t k = 0; k < t.columns.size(); ++k) {
        int* const slot = key_column(t, t.columns[k].what);
        if (slot == nullptr) continue;
        if (*slot < 0) {
            *slot = static_cast<int>(k);
            t.columns[k].used = true;
        } else {
            t.columns[k].note = "not used: column " + std::to_string(*slot + 1) + " gives the same";
        }
    }
}

// Columns whose name says less than their cells: a "Time" beside a
// "Date" that holds clock times, an hhmm beside a date, a date column that
// holds whole stamps.
void settle_time_columns(table_layout& t, const std::vector<std::string_view>& cells)
{
    int& stamp_col = t.time_column[static_cast<std::size_t>(time_field::stamp)];
    int& date_col = t.time_column[static_cast<std::size_t>(time_field::date)];
    int& clock_col = t.time_column[static_cast<std::size_t>(time_field::clock)];
    int& hour_col = t.time_column[static_cast<std::size_t>(time_field::hour)];
    int& hhmm_col = t.time_column[static_cast<std::size_t>(time_field::hhmm)];
    int clock_minutes = 0;
    if (stamp_col >= 0 && date_col >= 0 && clock_col < 0 &&
        read_clock(cells[static_cast<std::size_t>(stamp_col)], clock_minutes)) {
        clock_col = stamp_col;  // "Date" and "Time": a date and a time of day
        stamp_col = -1;
        t.columns[static_cast<std::size_t>(clock_col)].what = field::clock;
    }
    if (date_col >= 0 && clock_col < 0 && hour_col < 0 && hhmm_col >= 0) {
        hour_col = hhmm_col;  // a date and a time of day as hhmm
        hhmm_col = -1;
        t.hour_hhmm = true;
    }
    if (stamp_col < 0 && date_col >= 0 && clock_col < 0 && hour_col < 0) {
        stamp_col = date_col;  // a date column may hold whole stamps
        date_col = -1;
    }
}

bool has_columns(const table_layout& t, std::span<const time_field> fields) noexcept
{
    return std::all_of(fields.begin(), fields.end(),
                       [&](time_field f) { return t.column_of(f) >= 0; });
}

// The first form of the time whose columns the table has.
void tell_form(table_layout& t)
{
    for (const time_form_row& f : time_forms()) {
        if (!has_columns(t, std::span(f.needs.data(), f.need_count))) continue;
        t.form = f.form;
        const std::span clock(f.clock_from.data(), f.clock_count);
        t.dates_only =
            !clock.empty() && std::none_of(clock.begin(), clock.end(),
                                           [&](time_field c) { return t.column_of(c) >= 0; });
        return;
    }
    cannot_tell(t.path +
                ": no time column (a stamp, a date and a time, year/month/day, or "
                "year and day of year); give --map 'HEADER=time'");
}

// The order of slash dates, and whether the first date reads; a stamp
// without a clock time makes a daily table.
void check_first_date(table_layout& t, const std::vector<std::string_view>& cells, long line_number)
{
    const int stamp_col = t.column_of(time_field::stamp);
    const int date_col = stamp_col >= 0 ? stamp_col : t.column_of(time_field::date);
    if (date_col < 0) return;
    const std::string_view first = cells[static_cast<std::size_t>(date_col)];
    const std::string& header = t.columns[static_cast<std::size_t>(date_col)].header;
    int a = 0, b = 0;
    if (slash_parts(first, a, b) && t.order == slash_order::unknown) {
        t.order = slash_order_of(t, date_col);
        if (t.order == slash_order::unknown) {
            cannot_tell(t.path + ": dates such as " + quoted_text(first) +
                        " may be month/day or day/month; give --map '" + header +
                        "=date_mdy' or '=date_dmy'");
        }
    }
    stamp s;
    if (!read_stamp(first, t.order, s)) {
        cannot_tell(t.path + ", line " + std::to_string(line_number) + ": " + quoted_text(first) +
                    " in column " + quoted_text(header) + " is not a date or time stamp");
    }
    if (t.form == time_form::stamp) t.dates_only = !s.has_clock;
}

}  // namespace

// The time columns and the form of the time, told from the first row
// with every column (line_number).
void tell_time(table_layout& t, std::string_view full_row, long line_number)
{
    take_key_columns(t);
    std::vector<std::string_view> cells;
    std::string scratch;
    split_fields(full_row, t.delimiter, cells, scratch);
    settle_time_columns(t, cells);
    tell_form(t);
    const int hour_col = t.column_of(time_field::hour);
    if (hour_col >= 0 && t.column_of(time_field::minute) < 0 && !t.hour_hhmm &&
        hour_cells_hhmm(t, hour_col)) {
        t.hour_hhmm = true;
        t.columns[static_cast<std::size_t>(hour_col)].note =
            "read as hhmm, a clock time (0700 is 07:00)";
    }
    check_first_date(t, cells, line_number);
}

}  // namespace zarbet::import
