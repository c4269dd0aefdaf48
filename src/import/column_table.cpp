/*
 * Renders what an import found as plain text: a block for each table, a line for each station,
 * then the clock and the time step. The helpers append to one growing string, so the order of the
 * calls is the order of the lines. The imported state is only read here. Its counts of repeated
 * stamps and lacking records come from writing the raw file, so the text has to be made after that
 * step to show them.
 */
#include "import/column_table.hpp"

#include <algorithm>
#include <cstdio>

#include "import/calendar.hpp"

namespace zarbet::import {

namespace {

// Text padded with blanks to width characters as shown (UTF-8: a
// character is its lead byte).
void append_padded(std::string& out, std::string_view s, std::size_t width)
{
    // Text longer than width is not cut; it pushes the rest of its row to the right.
    out.append(s);
    std::size_t shown = 0;
    for (const char c : s) {
        // UTF-8 continuation bytes have the top bits 10 and are skipped: "°C" is three bytes but
        // counts as 2, so a width of 10 adds 8 blanks, where a byte count would add 7.
        if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) ++shown;
    }
    if (shown < width) out.append(width - shown, ' ');
}

// "FILE: comma-separated, names in line 1, ..., data from line 2".
std::string layout_line(const table_state& ts)
{
    const table_layout& l = ts.layout;
    const char* delim = l.delimiter == ','    ? "comma"
                        : l.delimiter == ';'  ? "semicolon"
                        : l.delimiter == '\t' ? "tab"
                                              : "blanks";
    char buf[512];
    // The strings built inside the argument list live until the end of this statement, so their
    // c_str() pointers hold during the call. A units or processing line of 0 means that the table
    // has none, and its part is left out.
    std::snprintf(
        buf, sizeof buf, "%s: %s-separated, names in line %ld%s%s, data from line %ld%s\n",
        l.path.c_str(), delim, l.header_line,
        l.units_line != 0 ? (", units in line " + std::to_string(l.units_line)).c_str() : "",
        l.processing_line != 0
            ? (", processing in line " + std::to_string(l.processing_line)).c_str()
            : "",
        l.first_data_line, ts.comma_seen ? ", decimal comma" : "");
    return buf;
}

// The heading goes through here as well as the data rows, so both share the same widths. The last
// field is not padded, which leaves no blanks at the line's end.
void append_row(std::string& t, std::string_view col, std::string_view header,
                std::string_view what, std::string_view unit, std::string_view told)
{
    t += "  ";
    // Sizes are unsigned, so 3 - col.size() would wrap to a huge count for a column number of four
    // digits; the test gives 0 instead. "7" gets two blanks, "col" none.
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
}

// How a column was told, with what its stamps stand for.
std::string told_text(const table_column& c, bool moved)
{
    std::string how = c.told_by;
    if (!c.note.empty()) how += (how.empty() ? "" : "; ") + c.note;
    // The stamp part appears when something told the meaning or the column was moved; otherwise
    // the meaning is left unsaid. The separator depends on whether anything stands before it.
    if (!c.meaning_told.empty() || moved) {
        how += (how.empty() ? "stamp: " : "; stamp: ") + std::string(word_of(c.meaning)) +
               (c.meaning_told.empty() ? "" : " (" + c.meaning_told + ")") +
               (moved ? ", moved with the record" : "");
    }
    return how.empty() ? "-" : how;
}

void append_columns(std::string& t, const table_state& ts)
{
    const table_layout& l = ts.layout;
    append_row(t, "col", "header", "taken for", "unit", "told by");
    for (std::size_t k = 0; k < l.columns.size(); ++k) {
        const table_column& c = l.columns[k];
        const bool told = c.what != field::unknown && c.what != field::ignored;
        std::string unit = c.unit.empty() ? "-" : c.unit;
        // A column taken for a quantity without a unit of its own shows the default unit. Times,
        // stations and columns not taken for anything keep "-".
        if (told && c.unit.empty() && is_quantity(c.what))
            unit = std::string(info(c.what).default_unit);
        // Just the instant columns are marked as moved, and only in a table with a shift.
        const bool moved = ts.shift != 0 && c.meaning == stamp_meaning::instant;
        append_row(t, std::to_string(k + 1), c.header, told ? info(c.what).name : "-", unit,
                   told_text(c, moved));
    }
}

void append_table(std::string& t, const table_state& ts)
{
    t += layout_line(ts);
    if (ts.newest_first) t += "  rows newest first: read in time order, oldest first\n";
    append_columns(t, ts);
    // Appended as it stands, so it must bring its own line end.
    t += ts.stamps_line;
    // One count above zero is enough to print both, as in "0 repeated stamps dropped, 3 lacking
    // records written missing".
    if (ts.duplicates > 0 || ts.gaps > 0) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "  %ld repeated stamps dropped, %ld lacking records written missing\n",
                      ts.duplicates, ts.gaps);
        t += buf;
    }
}

// The clock and the time step.
void append_axis(std::string& t, const imported& in)
{
    const time_axis& axis = in.axis;
    const bool naive = std::any_of(in.tables.begin(), in.tables.end(),
                                   [](const table_state& ts) { return ts.naive; });
    char buf[512];
    // run_offset is in minutes east of UTC, while GMT-LOCAL_TIME is in hours with the opposite
    // sign: 60 gives -1. Adding run_offset and shift to the first and last times shows them on the
    // run's clock, at the place where the records are written.
    std::snprintf(buf, sizeof buf, "clock: %s (GMT-LOCAL_TIME %s), from %s; %s to %s\n",
                  offset_text(axis.run_offset).c_str(),
                  fitted(-axis.run_offset / 60.0, 10, 2).c_str(),
                  (naive || in.netcdf) && !in.clock.told_by.empty() ? in.clock.told_by.c_str()
                                                                    : "the stamps' offsets",
                  stamp_text(axis.first + axis.run_offset + axis.shift).c_str(),
                  stamp_text(axis.last + axis.run_offset + axis.shift).c_str());
    t += buf;
    std::snprintf(buf, sizeof buf, "time step: %lld minutes, %lld records per station\n",
                  static_cast<long long>(axis.step), static_cast<long long>(axis.records));
    t += buf;
}

}  // namespace

std::string column_table(const imported& in)
{
    // A NetCDF import fills no tables, so the loop below does nothing for it; a table import has
    // no NetCDF source and starts from empty text.
    std::string t = in.netcdf ? in.netcdf->table_text() : std::string();
    for (const table_state& ts : in.tables) append_table(t, ts);
    char buf[512];
    for (std::size_t si = 0; si < in.stations.all.size(); ++si) {
        const station& s = in.stations.all[si];
        std::snprintf(buf, sizeof buf,
                      "station %zu: %s, latitude %s, longitude %s, elevation %s m (%s)\n", si + 1,
                      s.key.c_str(), fitted(s.out_lat, 10, 5).c_str(),
                      fitted(s.out_lon, 10, 5).c_str(), fitted(s.out_elev, 10, 2).c_str(),
                      s.site_from.c_str());
        t += buf;
    }
    append_axis(t, in);
    return t;
}

}  // namespace zarbet::import
