/*
 * Reads the cells of a table's columns as numbers, missing values or words with a meaning, and
 * judges each quantity column by what its cells hold. The survey passes over the whole table once,
 * counting kinds and possible missing flags, then settles which flags are real and writes the
 * column's notes. Its counts feed the warnings and the pressure check, so both need the survey to
 * have run. The flags it settles are stored in the column, where a later reading of the same cells
 * finds them.
 */
#include "import/column_cells.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/text.hpp"
#include "common/text_io.hpp"
#include "import/import_stop.hpp"
#include "import/quantity_ranges.hpp"
#include "import/table_shape.hpp"
#include "import/table_source.hpp"

namespace zarbet::import {

namespace {

// The points of a 32-point compass, clockwise from north, 11.25 degrees
// apart (the 16 points are every second one), and the words for the four
// and the eight.
constexpr std::string_view points[] = {
    "N",    "NbE", "NNE",  "NEbN", "NE",  "NEbE", "ENE", "EbN",  "E",    "EbS", "ESE",
    "SEbE", "SE",  "SEbS", "SSE",  "SbE", "S",    "SbW", "SSW",  "SWbS", "SW",  "SWbW",
    "WSW",  "WbS", "W",    "WbN",  "WNW", "NWbW", "NW",  "NWbN", "NNW",  "NbW",
};
struct compass_word {
    std::string_view word;
    double degrees;
};
constexpr compass_word compass_words[] = {
    {"north", 0.0},   {"northeast", 45.0},  {"east", 90.0},  {"southeast", 135.0},
    {"south", 180.0}, {"southwest", 225.0}, {"west", 270.0}, {"northwest", 315.0},
};

// The place in the list gives the angle: SW is entry 20, so 20 * 11.25 = 225 degrees. deg is left
// alone when nothing matches.
bool compass_degrees(std::string_view cell, double& deg)
{
    for (std::size_t k = 0; k < std::size(points); ++k) {
        if (same_letters(points[k], cell)) {
            deg = 11.25 * static_cast<double>(k);
            return true;
        }
    }
    for (const compass_word& w : compass_words) {
        if (same_letters(w.word, cell)) {
            deg = w.degrees;
            return true;
        }
    }
    return false;
}

bool is_cloud(field f) noexcept
{
    return f == field::cloud_total || f == field::cloud_low || f == field::cloud_middle ||
           f == field::cloud_high;
}

bool is_amount(field f) noexcept
{
    return f == field::precipitation || f == field::precipitation_rate || f == field::snowfall;
}

// Quality codes that mark a value suspect or erroneous, as the hourly
// surface data of the national climate archives write them: 2 suspect,
// 3 erroneous, 6 suspect and 7 erroneous after the archive's own checks.
// The others (0, 1, 4, 5, 9 passed; letters: changed or inserted by a
// check) keep the value.
constexpr std::string_view suspect_codes = "2367";

// "+0123,1": a value and its quality code of one character.
bool value_with_quality(std::string_view cell, double& v, bool& suspect)
{
    const std::size_t comma = cell.rfind(',');
    // The comma must be the last character but one, with something before it: "+0123,1" passes,
    // while "12,34" and ",1" do not.
    if (comma == std::string_view::npos || comma + 2 != cell.size() || comma == 0) return false;
    const char q = cell.back();
    if (!((q >= '0' && q <= '9') || (q >= 'A' && q <= 'Z'))) return false;
    std::string_view number = cell.substr(0, comma);
    // from_chars accepts a minus sign but no leading plus.
    if (number.front() == '+') number.remove_prefix(1);
    const auto r = std::from_chars(number.data(), number.data() + number.size(), v);
    // The number must be read to its end and be finite, since from_chars also takes "inf" and
    // "nan". For "12x,1" it has already stored 12 in v when the leftover x fails the test, so a
    // caller must go by the result and not by v.
    if (number.empty() || r.ec != std::errc() || r.ptr != number.data() + number.size() ||
        !std::isfinite(v)) {
        return false;
    }
    suspect = suspect_codes.find(q) != std::string_view::npos;
    return true;
}

// A text that stands for a value in a column of f.
cell_value text_value(field f, std::string_view cell, double& v, cell_kind& kind)
{
    // The quality code is tried first, in a column of whatever quantity. The words after it depend
    // on the field: "calm" is missing as a direction, 0 as a speed and unreadable as a
    // temperature, and a compass point counts only as a direction.
    bool suspect = false;
    if (value_with_quality(cell, v, suspect)) {
        kind = suspect ? cell_kind::suspect : cell_kind::qualified;
        return suspect ? cell_value::missing : cell_value::number;
    }
    const bool calm = same_letters(cell, "calm");
    if (f == field::wind_direction) {
        if (compass_degrees(cell, v)) {
            kind = cell_kind::compass;
            return cell_value::number;
        }
        if (calm) {
            kind = cell_kind::calm;
            return cell_value::missing;
        }
        if (same_letters(cell, "var") || same_letters(cell, "variable") ||
            same_letters(cell, "vrb")) {
            kind = cell_kind::variable;
            return cell_value::missing;
        }
    }
    if (f == field::wind_speed && calm) {
        v = 0.0;
        kind = cell_kind::calm;
        return cell_value::number;
    }
    if (is_amount(f) && (same_letters(cell, "t") || same_letters(cell, "trace"))) {
        v = 0.0;
        kind = cell_kind::trace;
        return cell_value::number;
    }
    kind = cell_kind::unreadable;
    return cell_value::text;
}

bool far_outside(const table_column& c, double raw)
{
    // The flag is a raw cell value, so it is converted before it is compared with limits in the
    // target unit.
    const double v = c.map(raw);
    // Energy per record: no flux over any step reaches 1500 W/m2 for a day,
    // and none is below zero.
    if (c.energy) return v < 0.0 || v > 1500.0 * 86400.0;
    return ranges_of(c.what).on_earth.beyond(v);
}

std::string count_text(long n)
{
    return std::to_string(n) + (n == 1 ? " cell" : " cells");
}

void add_note(table_column& c, const std::string& text)
{
    if (!c.note.empty()) c.note += "; ";
    c.note += text;
}

// The column table's words for what the pass found in a used column.
void note_cells(table_column& c)
{
    const auto n = [&](cell_kind k) { return c.counts.kinds[static_cast<std::size_t>(k)]; };
    if (n(cell_kind::compass) > 0) {
        add_note(c, "compass points read as degrees (" + count_text(n(cell_kind::compass)) + ")");
    }
    if (n(cell_kind::calm) > 0) {
        // text_value gives the calm kind for wind speed and wind direction alone, so whatever is
        // not speed here is direction.
        add_note(c, c.what == field::wind_speed
                        ? "Calm read as 0 (" + count_text(n(cell_kind::calm)) + ")"
                        : "Calm written missing (" + count_text(n(cell_kind::calm)) +
                              "): calm air has no direction, and the run keeps the one before");
    }
    if (n(cell_kind::variable) > 0) {
        add_note(c, "Var written missing (" + count_text(n(cell_kind::variable)) +
                        "): a varying wind has no one direction");
    }
    if (n(cell_kind::trace) > 0) {
        add_note(c, "T (a trace) read as 0 (" + count_text(n(cell_kind::trace)) + ")");
    }
    // The first count covers both kinds and the second is part of it: 90 passing and 10 suspect
    // cells are told as 100 cells, 10 of them written missing.
    if (n(cell_kind::qualified) + n(cell_kind::suspect) > 0) {
        add_note(c, "values with a quality code (" +
                        count_text(n(cell_kind::qualified) + n(cell_kind::suspect)) +
                        "); codes 2, 3, 6 and 7 mark a value suspect or erroneous: " +
                        count_text(n(cell_kind::suspect)) + " written missing");
    }
    if (n(cell_kind::not_visible) > 0) {
        add_note(c, "-1 (sky not visible) written missing (" +
                        count_text(n(cell_kind::not_visible)) + ")");
    }
    // Goes through common_flags, not the column's own list, because counts.flags is indexed by the
    // place in common_flags. Exact comparison works, as the column's flags were copied from that
    // same array.
    for (std::size_t k = 0; k < common_flags.size(); ++k) {
        if (std::find(c.missing.flags.begin(), c.missing.flags.end(), common_flags[k]) ==
            c.missing.flags.end()) {
            continue;
        }
        add_note(c, shortest_text(common_flags[k]) + " taken for a missing flag (" +
                        count_text(c.counts.flags[k]) + "), far outside the range of " +
                        std::string(info(c.what).name));
    }
    if (n(cell_kind::unreadable) > 0) {
        add_note(c, count_text(n(cell_kind::unreadable)) + " not read, written missing");
    }
}

}  // namespace

// Tests run from the most specific: the user's missing words against the trimmed text, then the
// number, then the words of the field, and last the values that stand for missing. value is in the
// cell's own unit, and the caller applies c.map. kind tells why a cell is missing, which the
// result alone does not.
cell_value read_column_cell(const table_column& c, std::string_view cell, const number_rules& rules,
                            double& value, bool& comma_seen, cell_kind& kind)
{
    cell = trimmed(cell);
    kind = cell_kind::missing;
    for (const std::string& w : c.missing.words) {
        if (cell == w) return cell_value::missing;
    }
    cell_value r = read_cell(cell, rules, value, comma_seen);
    if (r == cell_value::missing) return r;
    kind = cell_kind::number;
    if (r == cell_value::text) {
        if (!is_quantity(c.what)) {  // a stamp's parts are numbers only
            kind = cell_kind::unreadable;
            return r;
        }
        // A text that yields a number goes on to the tests below, so "999,1" is still missing when
        // 999 is among the column's missing numbers.
        r = text_value(c.what, cell, value, kind);
        if (r != cell_value::number) return r;
    }
    for (const double m : c.missing.numbers) {
        if (value == m) {
            kind = cell_kind::missing;
            return cell_value::missing;
        }
    }
    // Empty during the survey itself, which fills this list only after its last row; until then
    // such cells count as plain numbers.
    for (const double m : c.missing.flags) {
        if (value == m) {
            kind = cell_kind::flag;
            return cell_value::missing;
        }
    }
    if (is_cloud(c.what) && value == -1.0) {
        kind = cell_kind::not_visible;
        return cell_value::missing;
    }
    return cell_value::number;
}

// A flag cannot be judged until all rows are seen, so cells equal to a common flag are counted
// apart and kept out of the sum, then either declared missing or added back after the pass. The
// column's mean, which the pressure check uses, is thus free of the flags found.
void survey_cells(table_layout& t, const number_rules& rules)
{
    table_pass pass(*t.source);
    text_reader& in = pass.reader();
    std::string_view line;
    std::vector<std::string_view> cells;
    std::string scratch;
    bool comma = false;
    while (in.read_line(line)) {
        if (in.line_number() < t.first_data_line) continue;
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        split_fields(line, t.delimiter, cells, scratch);
        // A row shorter than the header adds nothing to the columns it lacks, and cells beyond the
        // last column are ignored.
        for (std::size_t k = 0; k < t.columns.size() && k < cells.size(); ++k) {
            table_column& c = t.columns[k];
            if (!is_quantity(c.what)) continue;
            double v = 0.0;
            cell_kind kind = cell_kind::missing;
            read_column_cell(c, cells[k], rules, v, comma, kind);
            // Keeps the first three different texts as examples for the warning; repeated ones are
            // still counted in kinds.
            if (kind == cell_kind::unreadable && c.counts.texts.size() < 3 &&
                std::find(c.counts.texts.begin(), c.counts.texts.end(), cells[k]) ==
                    c.counts.texts.end()) {
                c.counts.texts.emplace_back(cells[k]);
            }
            ++c.counts.kinds[static_cast<std::size_t>(kind)];
            const auto flag = std::find(common_flags.begin(), common_flags.end(), v);
            // Values that came from words (compass points, calm, traces) stay out of the sum, as
            // do numbers already read as missing.
            const bool numeric = kind == cell_kind::number || kind == cell_kind::qualified;
            if (numeric && flag != common_flags.end()) {
                ++c.counts.flags[static_cast<std::size_t>(flag - common_flags.begin())];
                continue;  // in the sum when it proves no flag
            }
            if (numeric) {
                c.counts.sum += c.map(v);
                ++c.counts.numbers;
            }
        }
    }
    for (table_column& c : t.columns) {
        if (!is_quantity(c.what)) continue;
        // A column given missing values by the user gets no guessed flags: its common flags all
        // count as values.
        const bool own = !c.missing.words.empty() || !c.missing.numbers.empty();
        for (std::size_t k = 0; k < common_flags.size(); ++k) {
            const long n = c.counts.flags[k];
            if (n == 0) continue;
            // A single 999 is kept as a value however far out it lies; two of them in a column
            // whose range excludes it become a flag. In the other branch the n equal cells enter
            // the sum in one step, as n times the converted value.
            if (!own && n >= 2 && far_outside(c, common_flags[k])) {
                c.missing.flags.push_back(common_flags[k]);
            } else {
                c.counts.sum += c.map(common_flags[k]) * static_cast<double>(n);
                c.counts.numbers += n;
            }
        }
        // Comes after the loop over the flags, because the notes list those just settled.
        if (c.used) note_cells(c);
    }
}

std::vector<std::string> cell_warnings(const table_layout& t)
{
    std::vector<std::string> w;
    for (const table_column& c : t.columns) {
        const long n = c.counts.kinds[static_cast<std::size_t>(cell_kind::unreadable)];
        if (!c.used || n == 0) continue;
        std::string texts;
        for (const std::string& s : c.counts.texts) {
            // The dots at the end mean more cells than texts shown, so five cells with the same
            // text give that text once, followed by dots.
            texts += (texts.empty() ? "" : ", ") + quoted_text(s);
        }
        w.push_back(t.path + ": column " + quoted_text(c.header) + " (" +
                    std::string(info(c.what).name) + "): " + count_text(n) +
                    (n == 1 ? " that is not a number, written missing: "
                            : " that are not numbers, written missing: ") +
                    texts + (n > static_cast<long>(c.counts.texts.size()) ? ", ..." : ""));
    }
    return w;
}

// Decides from the column's mean whether pressures are station or sea-level values, which only
// differ clearly at height. Columns whose level was told, that are unused or that have no numbers
// are left alone, the last also to keep the mean from dividing by zero.
void tell_pressure_level(table_layout& t, double elevation)
{
    for (table_column& c : t.columns) {
        if (c.what != field::air_pressure || c.level_told || !c.used || c.counts.numbers == 0) {
            continue;
        }
        // Station pressure of the standard atmosphere (ICAO) at the
        // elevation: p = 1013.25 hPa (1 - 2.25577e-5 h)^5.25588.
        constexpr double sea_level = 1013.25;
        // At 1500 m this gives about 846 hPa. A mean of 1015 is then over 50 above it and within
        // 40 of sea level, so it is taken for sea-level pressure; a mean of 850 is noted as
        // station pressure. The station note needs an expected value below 923.25, so it does not
        // appear under about 780 m.
        const double expected = sea_level * std::pow(1.0 - 2.25577e-5 * elevation, 5.25588);
        const double mean = c.counts.sum / static_cast<double>(c.counts.numbers);
        char buf[200];
        if (mean > expected + 50.0 && std::fabs(mean - sea_level) <= 40.0) {
            std::snprintf(buf, sizeof buf,
                          "sea-level values (mean %.0f hPa) at %.0f m, where station pressure "
                          "is about %.0f: reduced to station pressure with the elevation",
                          mean, elevation, expected);
            // From here on the column is another quantity: code that asks for air_pressure, this
            // function included, no longer matches it.
            c.what = field::sea_level_pressure;
            add_note(c, buf);
        } else if (expected + 50.0 < sea_level - 40.0 && std::fabs(mean - expected) <= 50.0) {
            std::snprintf(buf, sizeof buf,
                          "values of station pressure at %.0f m (mean %.0f hPa, about %.0f "
                          "expected)",
                          elevation, mean, expected);
            add_note(c, buf);
        }
    }
}

}  // namespace zarbet::import
