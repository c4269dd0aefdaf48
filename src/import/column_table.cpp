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
    out.append(s);
    std::size_t shown = 0;
    for (const char c : s) {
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

void append_row(std::string& t, std::string_view col, std::string_view header,
                std::string_view what, std::string_view unit, std::string_view told)
{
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
}

// How a column was told, with what its stamps stand for.
std::string told_text(const table_column& c, bool moved)
{
    std::string how = c.told_by;
    if (!c.note.empty()) how += (how.empty() ? "" : "; ") + c.note;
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
        if (told && c.unit.empty() && is_quantity(c.what))
            unit = std::string(info(c.what).default_unit);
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
    t += ts.stamps_line;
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

std::string metadata_text(const imported& in, const import_request& request)
{
    std::string m;
    // The column table as comment lines.
    const std::string table = column_table(in);
    std::size_t a = 0;
    while (a < table.size()) {
        const std::size_t e = table.find('\n', a);
        m += "# ";
        m.append(table, a, e - a);
        m += '\n';
        a = e + 1;
    }
    const station& s0 = in.stations.all.front();
    const int y =
        civil_of(split_minutes(in.axis.first + in.axis.run_offset + in.axis.shift).day).year;
    const auto key = [&](std::string_view k, const std::string& v, std::string_view unit = {}) {
        m.append(k);
        m += ' ';
        m += v;
        if (!unit.empty()) {
            m += ' ';
            m.append(unit);
        }
        m += '\n';
    };
    key("NHRD_LINES", "3");
    key("NSUBHRD_LINES", "1");
    key("NO_POSITIONS", std::to_string(in.stations.all.size()));
    key("NO_OBSERVATIONS", std::to_string(in.axis.records));
    key("NO_DATA_COLUMNS", std::to_string(in.columns.count));
    key("MISSING_FLAG", "-9999");
    if (in.axis.step % 60 == 0) {
        key("TIME_STEP", std::to_string(in.axis.step / 60));
    } else {
        key("TIME_STEP", std::to_string(in.axis.step), "EDCS_UNITS_MINUTE");
    }
    key("GMT-LOCAL_TIME", fitted(-in.axis.run_offset / 60.0, 10, 4));
    key("INSTRUMENT_HEIGHT", fitted(request.height, 10, 3));
    key("EDCS_AC_SPATIAL_GEODETIC_LATITUDE", fitted(s0.out_lat, 8, 5));
    key("EDCS_AC_SPATIAL_GEODETIC_LONGITUDE", fitted(s0.out_lon, 8, 5));
    key("EDCS_CC_TERRAIN_ELEVATION", fitted(s0.out_elev, 8, 2));
    key("EDCS_AC_YEAR_COMMON_ERA", std::to_string(y));
    key("EDCS_AC_YEAR_COMMON_ERA", "1");
    key("EDCS_AC_DAY_OF_YEAR", "2");
    key("EDCS_AC_HOUR_OF_DAY", "3");
    key("EDCS_AC_MINUTE_OF_HOUR", "4");
    int col = 5;
    for (int k = 0; k < slot_count; ++k) {
        if (!in.columns.used[static_cast<std::size_t>(k)]) continue;
        const slot_info& si = slot_table[static_cast<std::size_t>(k)];
        std::string_view name = si.key;
        std::string_view word = si.unit_word;
        if (k == static_cast<int>(slot::temperature) && in.columns.mean_temperature) {
            name = "EDCS_AC_AIR_TEMPERATURE_MEAN";
        }
        if (in.columns.as_rate[static_cast<std::size_t>(k)]) {
            name = k == static_cast<int>(slot::snow) ? "EDCS_AC_PRECIPITATION_RATE_SNOW"
                                                     : "EDCS_AC_PRECIPITATION_RATE";
            word = "EDCS_UNITS_MILLIMETERS_PER_HOUR";
        }
        key(name, std::to_string(col++), word);
    }
    // A mean of a day's minimum and maximum stands for the whole day: the
    // radiation of the completion is averaged over the same 24 hours.
    if (in.columns.mean_temperature) key("EDCS_AC_AVERAGING_PERIOD", in.axis.daily ? "20" : "0");
    return m;
}

}  // namespace zarbet::import
