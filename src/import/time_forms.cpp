/*
 * Turns the time cells of one table row into minutes on the table's own clock. read_row_time
 * clears the result and calls the reader that form_table holds for the layout's form, so the
 * layout must have its form before a row is read. Readers of split columns take their numbers
 * through time_numbers, whose ok flag stays false after the first bad cell; they may compute on
 * with 0 and let the flag decide at the end. The result counts only when the reader returns true,
 * since some fill it before they refuse the row.
 */
#include "import/time_forms.hpp"

#include <cmath>

#include "import/column_cells.hpp"
#include "import/import_stop.hpp"
#include "import/table_shape.hpp"

namespace zarbet::import {

namespace {

// Reads the numbers of a row's time columns; a cell that is no whole
// number, or an hour or a minute out of range, makes ok false.
class time_numbers {
public:
    explicit time_numbers(const time_cells& in) : in_(in) {}

    [[nodiscard]] bool ok() const noexcept { return ok_; }
    [[nodiscard]] int column(time_field f) const noexcept
    {
        return in_.layout.time_column[static_cast<std::size_t>(f)];
    }
    [[nodiscard]] std::string_view cell(int col) const noexcept
    {
        // A negative column, one the table does not have, and a row too short to reach the column
        // both give an empty cell.
        return col >= 0 && static_cast<std::size_t>(col) < in_.cells.size()
                   ? in_.cells[static_cast<std::size_t>(col)]
                   : std::string_view();
    }

    int number(time_field f) { return number_at(column(f)); }

    // The minutes of the day of an hhmm column.
    int clock_of_hhmm(int col)
    {
        const int hhmm = number_at(col);
        if (!ok_) return 0;
        // 1330 gives hour 13 and minute 30, so 810 minutes; 2400 gives 1440, the start of the next
        // day. A negative number becomes hour -1 so that the hour is blamed: -30 / 100 would be
        // hour 0.
        const int hour = hhmm < 0 ? -1 : hhmm / 100, minute = hhmm < 0 ? 0 : hhmm % 100;
        return in_range(hour, minute, col, col) ? hour * 60 + minute : 0;
    }

    // The minutes of the day of the hour column, with the minute column
    // when there is one.
    int minutes_of_hour()
    {
        const int hour_col = column(time_field::hour), minute_col = column(time_field::minute);
        // The hour column then holds the minutes too, and a separate minute column is not read.
        if (in_.layout.hour_hhmm) return clock_of_hhmm(hour_col);
        const int hour = number_at(hour_col);
        const int minute = minute_col >= 0 ? number_at(minute_col) : 0;
        // An unreadable cell came back as 0, which must not pass for midnight.
        if (!ok_) return 0;
        return in_range(hour, minute, hour_col, minute_col) ? hour * 60 + minute : 0;
    }

private:
    int number_at(int col)
    {
        double v = 0.0;
        cell_kind kind = cell_kind::number;
        const bool good = col >= 0 && static_cast<std::size_t>(col) < in_.cells.size() &&
                          read_column_cell(in_.layout.columns[static_cast<std::size_t>(col)],
                                           in_.cells[static_cast<std::size_t>(col)], in_.rules, v,
                                           in_.comma_seen, kind) == cell_value::number;
        // NaN differs from its own truncation and so is refused here; the bound refuses infinity
        // and keeps the cast to int defined.
        if (!good || v != std::trunc(v) || std::fabs(v) > 1e6) {
            ok_ = false;
            return 0;
        }
        return static_cast<int>(v);
    }

    // Hours from 0 to 24 (24:00 is midnight at the end of the day), minutes
    // from 0 to 59; of hhmm, the column is the same.
    bool in_range(int hour, int minute, int hour_col, int minute_col)
    {
        // 24:30 is charged to the hour, but 24:75 to the minute, which is wrong at any hour.
        const bool hour_bad = hour < 0 || hour > 24 || (hour == 24 && minute > 0 && minute <= 59);
        const bool minute_bad = minute < 0 || minute > 59;
        if (!hour_bad && !minute_bad) return true;
        ok_ = false;
        // A text already in why is kept, so the first complaint stands.
        if (in_.why != nullptr && in_.why->empty()) tell_range(hour_bad, hour_col, minute_col);
        return false;
    }

    void tell_range(bool hour_bad, int hour_col, int minute_col)
    {
        // An absent minute column is never the one blamed, since its minute counts as 0; col is
        // therefore a column that was read.
        const int col = hour_bad ? hour_col : minute_col;
        *in_.why = std::string(hour_col == minute_col ? "the time "
                               : hour_bad             ? "the hour "
                                                      : "the minute ") +
                   quoted_text(cell(col)) + " in column " +
                   quoted_text(in_.layout.columns[static_cast<std::size_t>(col)].header) +
                   " is outside " + (hour_bad ? "the hours 0 to 24" : "the minutes 0 to 59");
    }

    const time_cells& in_;
    bool ok_ = true;
};

bool read_whole_stamp(const time_cells& in, row_time& out)
{
    const time_numbers n(in);
    stamp s;
    if (!read_stamp(n.cell(n.column(time_field::stamp)), in.layout.order, s)) return false;
    out.local = s.minutes;
    out.has_offset = s.has_offset;
    out.offset = s.offset;
    // A table of dates only must show no clock and any other stamp table must show one, so a bare
    // date among timed rows is refused instead of read as midnight.
    return s.has_clock != in.layout.dates_only;
}

bool read_date_and_clock(const time_cells& in, row_time& out)
{
    const time_numbers n(in);
    stamp s;
    int m = 0;
    // A date cell with a clock of its own is refused, as the time of day would be added twice.
    if (!read_stamp(n.cell(n.column(time_field::date)), in.layout.order, s) || s.has_clock ||
        !read_clock(n.cell(n.column(time_field::clock)), m)) {
        return false;
    }
    out.local = s.minutes + m;
    return true;
}

bool read_date_and_hour(const time_cells& in, row_time& out)
{
    time_numbers n(in);
    stamp s;
    if (!read_stamp(n.cell(n.column(time_field::date)), in.layout.order, s) || s.has_clock) {
        return false;
    }
    // A failed hour adds 0 and looks like midnight; only ok tells the two apart.
    out.local = s.minutes + n.minutes_of_hour();
    return n.ok();
}

bool read_year_month_day(const time_cells& in, row_time& out)
{
    time_numbers n(in);
    std::int64_t days = 0;
    const int year = n.number(time_field::year);
    const int month = n.number(time_field::month);
    if (!days_of(year, month, n.number(time_field::day), days)) return false;
    out.local = days * 1440 + (n.column(time_field::hour) >= 0 ? n.minutes_of_hour() : 0);
    return n.ok();
}

bool read_year_day(const time_cells& in, row_time& out)
{
    time_numbers n(in);
    std::int64_t days = 0;
    const int doy = n.number(time_field::day_of_year);
    if (!days_of(n.number(time_field::year), 1, 1, days) || doy < 1 || doy > 366) return false;
    // Day 1 is 1 January itself: day 32 adds 31 and gives 1 February.
    days += doy - 1;
    int m = 0;
    // With both columns present, hhmm goes before hour.
    if (n.column(time_field::hhmm) >= 0) {
        m = n.clock_of_hhmm(n.column(time_field::hhmm));
    } else if (n.column(time_field::hour) >= 0) {
        m = n.minutes_of_hour();
    }
    out.local = days * 1440 + m;
    return n.ok();
}

using tf = time_field;
// The counts must match the lists: unfilled places of the arrays are zero, which is also the value
// of tf::stamp.
constexpr time_form_row form_table[] = {
    {time_form::stamp, {tf::stamp}, 1, {}, 0, read_whole_stamp},
    {time_form::date_and_clock, {tf::date, tf::clock}, 2, {}, 0, read_date_and_clock},
    {time_form::date_and_hour, {tf::date, tf::hour}, 2, {}, 0, read_date_and_hour},
    {time_form::year_month_day,
     {tf::year, tf::month, tf::day},
     3,
     {tf::hour},
     1,
     read_year_month_day},
    {time_form::year_day, {tf::year, tf::day_of_year}, 2, {tf::hhmm, tf::hour}, 2, read_year_day},
};
// time_form_info takes the form's value as the row's index, so the rows must stand in the order of
// the enum, which is also the order the forms are tried in.
static_assert([] {
    for (std::size_t k = 0; k < std::size(form_table); ++k) {
        if (static_cast<std::size_t>(form_table[k].form) != k) return false;
    }
    return true;
}());

}  // namespace

std::span<const time_form_row> time_forms() noexcept
{
    return form_table;
}

const time_form_row& time_form_info(time_form form) noexcept
{
    return form_table[static_cast<std::size_t>(form)];
}

bool read_row_time(const time_cells& in, row_time& out)
{
    // Only read_whole_stamp writes the offset; without this reset, a row_time used again could
    // keep the offset of an earlier row.
    out = row_time{};
    return time_form_info(in.layout.form).read(in, out);
}

}  // namespace zarbet::import
