#include "metadata/metadata_checks.hpp"

#include <array>
#include <string>

#include "common/diagnostics.hpp"
#include "common/text.hpp"
#include "metadata/unit_meaning.hpp"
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
table_unit read_in(const quantity_key& q) noexcept
{
    return q.unit != nullptr ? q.unit->to : table_unit::recorded;
}

std::string_view name_of(table_unit t) noexcept
{
    const auto u = unit_of(t);
    return u ? unit_named(*u).name : "the period's own unit (the value is not converted)";
}

// A misspelt word is this many edits or fewer from the word meant.
constexpr std::size_t unit_edits = 3;

// The words known for a quantity or a key, the group's first.
struct known_words {
    std::array<std::string_view, unit_words.size() + table_unit_words.size()> w{};
    std::size_t n = 0;
    void add(std::string_view word) noexcept
    {
        for (std::size_t i = 0; i < n; ++i) {
            if (w[i] == word) return;
        }
        w[n++] = word;
    }
    [[nodiscard]] std::span<const std::string_view> view() const noexcept { return {w.data(), n}; }
};

// What to write instead of an unknown unit word typed: a known word of the
// unit it names; or that none is known for that unit; or, for a word that
// names no unit, the nearest known word by its spelling. Never a word of
// another unit of the same kind (pascals for hectopascals), which would
// convert the values by the wrong factor.
std::string unit_advice(std::string_view typed, std::span<const std::string_view> known,
                        std::string_view what, std::string_view read_name)
{
    const auto meant = unit_meant(typed);
    if (meant) {
        const named_unit& u = unit_named(*meant);
        known_words same, longer;
        const normalised_unit typed_unit = normalise_unit(typed);  // outlives its view
        const std::string_view stem = typed_unit.view();
        for (const std::string_view k : known) {
            if (unit_meant(k) == meant) same.add(k);
            if (normalise_unit(k).view().starts_with(stem)) longer.add(k);
        }
        if (same.n > 0) {
            return "; " + quoted_text(typed) + " names " + std::string(u.name) + ": write " +
                   quoted_text(nearest_word(typed, same.view()));
        }
        if (longer.n > 0) return "; did you mean " + quoted_text(longer.w[0]) + "?";
        return "; no unit word of this key names " + std::string(u.name) + ": convert the " +
               std::string(what) + " to " + std::string(read_name) +
               " first (zarbet import converts units)";
    }
    const std::string_view near = nearest_word(typed, known);
    if (near.empty() || edit_distance(typed, near, true) > unit_edits) return {};
    return "; did you mean " + quoted_text(near) + "?";
}

std::string unknown_unit_text(std::string_view key, std::string_view typed,
                              const known_words& known, std::string_view what,
                              std::string_view read_name)
{
    std::string text = std::string(key) + ": unknown unit word " + quoted_text(typed) + ", the " +
                       std::string(what) + " is read in " + std::string(read_name) +
                       "; known words: ";
    for (std::size_t i = 0; i < known.n; ++i) text.append(i > 0 ? ", " : "").append(known.w[i]);
    return text + unit_advice(typed, known.view(), what, read_name);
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
    if (q.unit == nullptr || unit.empty() || !unit_code(q.unit->group, unit).empty()) return;
    const table_unit to = read_in(q);
    if (names_table_unit(to, unit) || !diag.wanted()) return;
    known_words known;
    for (const unit_word& u : unit_words) {
        if (u.group == q.unit->group) known.add(u.word);
    }
    for (const table_unit_word& u : table_unit_words) {
        if (u.unit == to) known.add(u.word);
    }
    diag.warn(meta.path(), meta.line_number(),
              unknown_unit_text(q.key, unit, known, "column", name_of(to)));
}

void check_scaled_unit(diagnostics& diag, const text_reader& meta, std::string_view key,
                       std::string_view unit)
{
    // The words of the unit a key is read in without its scaling word.
    struct plain_unit {
        std::string_view key, word, plural, name;
    };
    static constexpr plain_unit plain[] = {
        {"EDCS_CC_TERRAIN_ELEVATION", "EDCS_UNITS_METER", "EDCS_UNITS_METERS", "metres"},
        {"INSTRUMENT_HEIGHT", "EDCS_UNITS_METER", "EDCS_UNITS_METERS", "metres"},
        {"TIME_STEP", "EDCS_UNITS_HOUR", "EDCS_UNITS_HOURS", "hours"},
    };
    if (unit.empty() || !diag.wanted()) return;
    for (const plain_unit& p : plain) {
        if (p.key != key || unit == p.word || unit == p.plural) continue;
        for (const real_key& k : real_keys) {
            if (k.key != key || unit == k.scaled_unit) continue;
            known_words known;
            known.add(p.word);
            known.add(p.plural);
            known.add(k.scaled_unit);
            diag.warn(meta.path(), meta.line_number(),
                      unknown_unit_text(key, unit, known, "value", p.name));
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

namespace {

// The mean of the minimum and maximum is read in the minimum's unit: a
// different unit word on the maximum's line is not used.
void check_min_max_units(diagnostics& diag, const text_reader& meta, const met_config& config,
                         const metadata_seen& seen)
{
    std::size_t imin = 0, imax = 0;
    for (std::size_t i = 0; i < quantity_keys.size(); ++i) {
        if (quantity_keys[i].key == row_of(quantity::min_temperature).key) imin = i;
        if (quantity_keys[i].key == row_of(quantity::max_temperature).key) imax = i;
    }
    if (seen.line[imin] <= 0 || seen.line[imax] <= 0 ||
        config.col(quantity::min_temperature) == absent_col ||
        config.col(quantity::max_temperature) == absent_col || !(config.ttflag == "0") ||
        seen.min_unit.view() == seen.max_unit.view()) {
        return;
    }
    const std::string_view max_word = seen.max_unit.view();
    const std::string_view min_word = seen.min_unit.view();
    diag.warn(meta.path(), seen.line[imax],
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
void check_columns_beyond_records(diagnostics& diag, const text_reader& meta,
                                  const met_config& config, const metadata_seen& seen)
{
    if (config.ndatpos <= 0 || config.nlines <= 0 || config.mxcol < 1) return;
    std::string beyond;
    long first_line = 0;
    for (std::size_t i = 0; i < quantity_keys.size(); ++i) {
        const quantity_key& q = quantity_keys[i];
        if (seen.line[i] == 0 || q.how == rule::period_of) continue;
        if (q.col == quantity::day || q.col == quantity::hour) continue;
        const int col = seen.col[i];
        if (col == absent_col || (col >= 1 && col <= config.mxcol) || config.col(q.col) != col) {
            continue;
        }
        if (first_line == 0 || seen.line[i] < first_line) first_line = seen.line[i];
        beyond.append(beyond.empty() ? "" : ", ")
            .append(q.key)
            .append(" (column ")
            .append(std::to_string(col))
            .append(")");
    }
    if (beyond.empty()) return;
    diag.warn(meta.path(), first_line,
              "columns outside 1 to NO_DATA_COLUMNS " + std::to_string(config.mxcol) + ": " +
                  beyond + "; they are read as missing");
}

// A single year line gives the year; a small value is more often the
// column of the year, which takes a second line.
void check_year_line(diagnostics& diag, const text_reader& meta, const met_config& config,
                     const metadata_seen& seen)
{
    if (seen.year_lines != 1 || config.year0 < 0 || config.year0 >= 100 || config.ndatpos <= 0) {
        return;
    }
    const std::string v = std::to_string(config.year0);
    diag.warn(meta.path(), seen.year_line,
              "EDCS_AC_YEAR_COMMON_ERA " + v +
                  ": a single year line gives the year of the data, and a year below 100 is "
                  "taken for a two-digit year: every record is of the year " +
                  std::to_string(1900 + config.year0) +
                  "; for the raw column of the year write two lines, the year first "
                  "('EDCS_AC_YEAR_COMMON_ERA 2005'), then the column ('EDCS_AC_YEAR_COMMON_ERA " +
                  v + "')");
}

}  // namespace

void check_metadata_file(diagnostics& diag, const text_reader& meta, const met_config& config,
                         const metadata_seen& seen)
{
    check_min_max_units(diag, meta, config, seen);
    check_columns_beyond_records(diag, meta, config, seen);
    check_year_line(diag, meta, config, seen);
    if (config.timstep <= 0.0 && config.ndatpos > 0) {
        diag.warn(meta.path(), 0,
                  "TIME_STEP is " + shortest_text(config.timstep) +
                      "; a time step must be more than 0 hours");
    }
}

}  // namespace zarbet
