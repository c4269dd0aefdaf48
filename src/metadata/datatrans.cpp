#include "metadata/datatrans.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "common/diagnostics.hpp"
#include "common/fixed_edit.hpp"
#include "common/met_config.hpp"
#include "common/numbers.hpp"
#include "common/run_files.hpp"
#include "common/run_stop.hpp"
#include "common/text.hpp"
#include "metadata/metadata_checks.hpp"
#include "metadata/metadata_keys.hpp"
#include "metadata/units.hpp"
#include "metadata/value_forms.hpp"
#include "metadata/word.hpp"

namespace zarbet {

namespace {

using namespace metadata_keys;

// Only this much of a metadata line is read.
constexpr std::size_t card_len = 120;

void set_unit(met_config& config, const quantity_key& q, std::string_view unit)
{
    if (q.unit == nullptr) return;
    const std::string_view code = unit_code(q.unit->group, unit);
    if (!code.empty()) q.unit->set(config, code);
}

// Returns the width of the value field read, 0 when the line is passed over.
int apply_quantity(met_config& config, const quantity_key& q, text_reader& meta,
                   std::string_view value, std::string_view unit)
{
    if (q.how == rule::period_of) {
        (void)read_fixed_field(meta, q.key, value);
        if (config.col(q.col) != absent_col) set_unit(config, q, unit);
        return fixed_width;
    }
    if (q.how == rule::while_no_kind && !(config.*q.kind == "0")) return 0;

    const int col = read_int_field(meta, q.key, value, column_width);
    config.col(q.col) = col;
    if (col == absent_col) return column_width;

    switch (q.how) {
        case rule::always:
        case rule::while_no_kind:
            if (q.kind != nullptr && !q.kind_code.empty()) (config.*q.kind).set(q.kind_code);
            set_unit(config, q, unit);
            break;
        case rule::first_kind:
            if (config.*q.kind == "0") {
                (config.*q.kind).set(q.kind_code);
                set_unit(config, q, unit);
            }
            break;
        case rule::own_kind:
            if (!(config.*q.kind == q.kind_code)) {
                (config.*q.kind).set(q.kind_code);
                set_unit(config, q, unit);
            }
            break;
        case rule::millibar_unless:
            q.unit->set(config, "mb");
            set_unit(config, q, unit);
            break;
        case rule::period_of:
            break;
    }
    return column_width;
}

// What one line did, for the checks: the width of the value field read (0:
// none), whether the key is known, and the quantity key it named.
struct line_effect {
    int width = 0;
    bool known = true;
    const quantity_key* quantity = nullptr;
};

// The working values of one translation besides the configuration.
struct translation {
    int nhrd_lines = 0, nsubhrd_lines = 0;
    bool year_seen = false;
};

// One line's key, value and unit; passes silently over an unknown key.
line_effect apply_line(met_config& config, translation& t, text_reader& meta, std::string_view key,
                       std::string_view value, std::string_view unit)
{
    if (key == header_lines_key) {
        t.nhrd_lines = read_int_field(meta, key, value, 2);
        return {2};
    }
    if (key == subheader_lines_key) {
        t.nsubhrd_lines = read_int_field(meta, key, value, 2);
        return {2};
    }
    // The first year line gives the year of the data, later ones its column.
    if (key == row_of(quantity::year).key) {
        const int v = read_int_field(meta, key, value, 4);
        if (t.year_seen) {
            config.col(quantity::year) = v;
        } else {
            config.year0 = v;
            t.year_seen = true;
        }
        return {4};
    }
    for (const int_key& k : int_keys) {
        if (k.key == key) {
            config.*k.var = read_int_field(meta, key, value, k.width);
            return {k.width};
        }
    }
    for (const real_key& k : real_keys) {
        if (k.key == key) {
            double v = k.form == real_form::fixed ? read_fixed_field(meta, key, value)
                                                  : read_free_field(meta, key, value);
            if (!k.scaled_unit.empty() && unit == k.scaled_unit) v = v * k.factor;
            config.*k.var = v;
            return {width_of(k.form)};
        }
    }
    for (const quantity_key& q : quantity_keys) {
        if (q.key == key) return {apply_quantity(config, q, meta, value, unit), true, &q};
    }
    return {0, false};
}

// The whole word that starts where w starts: a word longer than its field
// is cut by the splitter.
std::string_view whole_word(std::string_view card, std::string_view w) noexcept
{
    if (w.empty()) return w;
    const std::size_t from = static_cast<std::size_t>(w.data() - card.data());
    std::size_t to = from;
    while (to < card.size() && card[to] != ' ' && card[to] != '\t') ++to;
    return card.substr(from, to - from);
}

// What the checks record of a line that named a quantity key.
void note_quantity(metadata_seen& seen, const met_config& config, const quantity_key& q, long line,
                   std::string_view unit)
{
    const std::size_t i = static_cast<std::size_t>(&q - quantity_keys.data());
    seen.line[i] = line;
    seen.col[i] = config.col(q.col);
    if (q.key == row_of(quantity::min_temperature).key) seen.min_unit.set(unit);
    if (q.key == row_of(quantity::max_temperature).key) seen.max_unit.set(unit);
}

// The largest index of the columns that count toward ncols, as stored, so
// that with no column named it is absent_col.
int highest_column(const met_config& config) noexcept
{
    int ncols = std::numeric_limits<int>::min();
    for (const quantity_row& q : quantities) {
        if (q.counted == in_ncols::yes) ncols = std::max(ncols, config.col(q.id));
    }
    return ncols;
}

// A message only: the run goes on.
void check_column_count(const met_config& config)
{
    if (config.mxcol >= config.ncols) return;
    console_write(
        "Calculated number of columns does not agree with the maximum number of columns in "
        "the mta file.\n");
    // Free-format line: one leading blank, the texts as written, each
    // number right-aligned in 12 characters.
    line_buffer out;
    out.text(" calculated ").i(12, config.ncols).text(" mta file ").i(12, config.mxcol).newline();
    console_write(out.view());
}

// GMT minus local time has the sign of the longitude reversed: west of
// Greenwich the local clock is behind.
std::string offset_hint(const text_reader& meta, double mlong, double timeoffset)
{
    const double implied = std::round(-mlong / 15.0);
    return "zarbet: hint: metadata file " + quoted_text(meta.path()) +
           ": EDCS_AC_SPATIAL_GEODETIC_LONGITUDE " + shortest_text(mlong) + " and GMT-LOCAL_TIME " +
           shortest_text(timeoffset) +
           " have the same sign; GMT-LOCAL_TIME is GMT minus local time, about " +
           shortest_text(implied + 0.0) + " hours at that longitude";
}

}  // namespace

met_config datatrans(int& nhrd_lines, int& nsubhrd_lines, text_reader& meta, diagnostics& diag)
{
    // The run's configuration as the metadata file describes it.
    met_config met_global;
    met_config& config = met_global;
    translation t;
    metadata_seen seen;

    std::string_view line;
    while (meta.read_line(line)) {
        const std::string_view card = line.substr(0, std::min(line.size(), card_len));
        const std::size_t used = without_trailing_spaces(card).size();
        if (used == 0) continue;
        std::string_view key, value, unit;
        word(card, static_cast<int>(used), key, value, unit);
        const line_effect e = apply_line(config, t, meta, key, value, unit);

        // Checks only: the splitter gives a line without a third word the
        // value's last character as its unit.
        const std::string_view full_value = whole_word(card, value);
        const bool has_unit = !unit.empty() && !full_value.empty() &&
                              unit.data() > full_value.data() + full_value.size();
        const std::string_view unit_word = has_unit ? unit : std::string_view();
        if (key == row_of(quantity::year).key && seen.year_lines++ == 0) {
            seen.year_line = meta.line_number();
        }
        if (!e.known) check_unknown_key(diag, meta, key);
        check_value_width(diag, meta, key, full_value, e.width);
        if (e.known && e.quantity == nullptr) check_scaled_unit(diag, meta, key, unit_word);
        if (e.quantity != nullptr && e.width > 0) {
            check_unit_word(diag, meta, *e.quantity, unit_word);
            note_quantity(seen, config, *e.quantity, meta.line_number(), unit_word);
        }
    }
    nhrd_lines = t.nhrd_lines;
    nsubhrd_lines = t.nsubhrd_lines;

    config.ncols = highest_column(config);
    check_column_count(config);
    check_metadata_file(diag, meta, config, seen);

    if (config.timeoffset * config.mlong > 0.0) {
        throw run_stop(" longitude does not agree with the gmt offset\n",
                       offset_hint(meta, config.mlong, config.timeoffset));
    }
    return met_global;
}

}  // namespace zarbet
