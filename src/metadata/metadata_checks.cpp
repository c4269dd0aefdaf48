#include "metadata/metadata_checks.hpp"

#include <array>
#include <string>

#include "common/diagnostics.hpp"
#include "metadata/units.hpp"

namespace zarbet {

namespace {

using namespace metadata_keys;

// Every key of the metadata file.
constexpr auto all_keys = [] {
    std::array<std::string_view, 3 + int_keys.size() + real_keys.size() + quantity_keys.size()>
        keys{};
    std::size_t n = 0;
    for (std::string_view k : {"NHRD_LINES", "NSUBHRD_LINES", "EDCS_AC_YEAR_COMMON_ERA"}) {
        keys[n++] = k;
    }
    for (const int_key& k : int_keys) keys[n++] = k.key;
    for (const real_key& k : real_keys) keys[n++] = k.key;
    for (const quantity_key& k : quantity_keys) keys[n++] = k.key;
    return keys;
}();

// A word this many edits or fewer from a key is taken for a misspelt key.
constexpr std::size_t key_edits = 2;

// The unit a column is read in when its line has no known unit word.
std::string_view default_unit(const quantity_key& q) noexcept
{
    if (q.key == "EDCS_AC_SOIL_TEMPERATURE_SURFACE_LAYER") return "kelvin";
    if (q.col == &gb::sndepth_col) return "metres";
    switch (q.units) {
        case unit_group::temperature:
            return "degrees Celsius";
        case unit_group::period:
            return "the period's own unit (the value is not converted)";
        case unit_group::speed:
            return "metres per second";
        case unit_group::rate:
            return "millimetres per hour";
        case unit_group::length:
        case unit_group::diameter:
            return "millimetres";
        case unit_group::height:
        case unit_group::visibility:
            return "kilometres";
        case unit_group::density:
            return "grams per cubic centimetre";
        case unit_group::pressure:
            return "millibars";
    }
    return {};
}

std::string where_key(std::string_view key)
{
    return std::string(key) + ": ";
}

}  // namespace

void check_unknown_key(diagnostics& diag, const text_reader& meta, std::string_view word)
{
    if (word.empty() || !diag.wanted()) return;
    const std::string_view near = nearest_word(word, all_keys);
    const bool edcs = word.starts_with("EDCS_");
    if (!edcs && (word.size() < 4 || edit_distance(word, near, true) > key_edits)) return;
    diag.warn(meta.path(), meta.line_number(),
              quoted_text(word) + " is not a key, the line is ignored; did you mean " +
                  quoted_text(near) + "?");
}

void check_unit_word(diagnostics& diag, const text_reader& meta, const quantity_key& q,
                     std::string_view unit)
{
    if (q.unit == nullptr || unit.empty() || !unit_code(q.units, unit).empty()) return;
    if (!diag.wanted()) return;
    std::array<std::string_view, unit_words.size()> known{};
    std::size_t n = 0;
    for (const unit_word& u : unit_words) {
        if (u.group != q.units) continue;
        bool listed = false;
        for (std::size_t i = 0; i < n; ++i) listed = listed || known[i] == u.word;
        if (!listed) known[n++] = u.word;
    }
    std::string text = where_key(q.key) + "unknown unit word " + quoted_text(unit) +
                       ", the column is read in " + std::string(default_unit(q)) +
                       "; known words: ";
    for (std::size_t i = 0; i < n; ++i) text.append(i > 0 ? ", " : "").append(known[i]);
    if (n > 0) {
        text +=
            "; did you mean " +
            quoted_text(nearest_word(unit, std::span<const std::string_view>(known.data(), n))) +
            "?";
    }
    diag.warn(meta.path(), meta.line_number(), text);
}

void check_scaled_unit(diagnostics& diag, const text_reader& meta, std::string_view key,
                       std::string_view unit)
{
    // The word of the unit a key is read in without its scaling word.
    struct plain_unit {
        std::string_view key, word, name;
    };
    static constexpr plain_unit plain[] = {
        {"EDCS_CC_TERRAIN_ELEVATION", "EDCS_UNITS_METER", "metres"},
        {"INSTRUMENT_HEIGHT", "EDCS_UNITS_METER", "metres"},
        {"TIME_STEP", "EDCS_UNITS_HOUR", "hours"},
    };
    if (unit.empty() || !diag.wanted()) return;
    for (const plain_unit& p : plain) {
        if (p.key != key || unit == p.word) continue;
        for (const real_key& k : real_keys) {
            if (k.key != key || unit == k.scaled_unit) continue;
            const std::array<std::string_view, 2> known{p.word, k.scaled_unit};
            diag.warn(meta.path(), meta.line_number(),
                      where_key(key) + "unknown unit word " + quoted_text(unit) +
                          ", the value is read in " + std::string(p.name) + "; known words: " +
                          std::string(p.word) + ", " + std::string(k.scaled_unit) +
                          "; did you mean " + quoted_text(nearest_word(unit, known)) + "?");
        }
    }
}

void check_value_width(diagnostics& diag, const text_reader& meta, std::string_view key,
                       std::string_view full, int width)
{
    if (width <= 0 || full.size() <= static_cast<std::size_t>(width)) return;
    diag.warn(meta.path(), meta.line_number(),
              where_key(key) + "the value " + quoted_text(full) + " is longer than its field of " +
                  std::to_string(width) + " characters; read as " +
                  quoted_text(full.substr(0, static_cast<std::size_t>(width))));
}

void check_metadata_file(diagnostics& diag, const text_reader& meta, const met_config& g,
                         const metadata_seen& seen)
{
    std::size_t imin = 0, imax = 0;
    for (std::size_t i = 0; i < quantity_keys.size(); ++i) {
        if (quantity_keys[i].key == "EDCS_AC_AIR_TEMPERATURE_MINIMUM") imin = i;
        if (quantity_keys[i].key == "EDCS_AC_AIR_TEMPERATURE_MAXIMUM") imax = i;
    }
    // The mean of the minimum and maximum is read in the minimum's unit.
    if (seen.line[imin] > 0 && seen.line[imax] > 0 && g.tmp1_col != absent_col &&
        g.tmp2_col != absent_col && g.ttflag == "0" &&
        seen.min_unit.view() != seen.max_unit.view()) {
        const std::string_view max_word = seen.max_unit.view();
        const std::string_view min_word = seen.min_unit.view();
        diag.warn(
            meta.path(), seen.line[imax],
            where_key(quantity_keys[imax].key) +
                (max_word.empty() ? std::string("no unit word")
                                  : "the unit word " + quoted_text(max_word) + " is not used") +
                ": the minimum and the maximum are both read in the minimum's unit, " +
                (min_word.empty() ? std::string("degrees Celsius (the minimum has no unit word)")
                                  : quoted_text(min_word)));
    }

    // Columns that no record holds read as the missing flag. Without records,
    // or with a record size or a day or hour column that stops the run, the
    // stop says more.
    std::string beyond;
    long first_line = 0;
    const bool records = g.ndatpos > 0 && g.nlines > 0 && g.mxcol >= 1;
    for (std::size_t i = 0; i < quantity_keys.size() && records; ++i) {
        const quantity_key& q = quantity_keys[i];
        if (seen.line[i] == 0 || q.how == rule::period_of) continue;
        if (q.col == &gb::jday_col || q.col == &gb::hr_col) continue;
        const int col = seen.col[i];
        if (col == absent_col || (col >= 1 && col <= g.mxcol) || g.*q.col != col) continue;
        if (first_line == 0 || seen.line[i] < first_line) first_line = seen.line[i];
        beyond.append(beyond.empty() ? "" : ", ")
            .append(q.key)
            .append(" (column ")
            .append(std::to_string(col))
            .append(")");
    }
    if (!beyond.empty()) {
        diag.warn(meta.path(), first_line,
                  "columns outside 1 to NO_DATA_COLUMNS " + std::to_string(g.mxcol) + ": " +
                      beyond + "; they are read as missing");
    }
    if (g.timstep <= 0.0 && g.ndatpos > 0) {
        diag.warn(
            meta.path(), 0,
            "TIME_STEP is " + shortest_text(g.timstep) + "; a time step must be more than 0 hours");
    }
}

}  // namespace zarbet
