#include "ingest/column_checks.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "common/diagnostics.hpp"
#include "common/missing.hpp"
#include "metadata/unit_meaning.hpp"

namespace zarbet {

namespace {

// The quantities checked: where their raw column and conversion are, the
// range their values take in the met table's unit (the range rule's, or the
// narrower plausible one), and the unit and words they are read in.
struct column_rule {
    met_col col;
    std::string_view key, what;
    raw_source raw_sources::*source;
    unit_conversion ingest_units::*conversion;  // none: the value is not converted
    double low, high;
    physical_unit unit;
    std::optional<unit_group> words;  // the group of its unit words
    std::optional<table_unit> to;     // the unit the words convert to
    // Units that no word names, in which values of the quantity are often
    // given.
    std::array<std::optional<physical_unit>, 3> others{};
};

using pu = physical_unit;
using ug = unit_group;
using tu = table_unit;
constexpr auto no_words = std::nullopt;

// A cloud amount: a fraction, often given in percent.
constexpr column_rule cloud_rule(met_col col, std::string_view key, std::string_view what,
                                 raw_source raw_sources::*source)
{
    return {col, key,          what,     source,   nullptr,      0.0,
            1.0, pu::fraction, no_words, no_words, {pu::percent}};
}

constexpr column_rule rules[] = {
    {met_col::pressure,
     "EDCS_AC_ATMOSPHERIC_PRESSURE",
     "air pressure",
     &raw_sources::ap_col,
     &ingest_units::pressure,
     300.0,
     1100.0,
     pu::millibar,
     ug::pressure,
     tu::millibar,
     {pu::kilopascal, pu::inch_of_mercury, pu::mm_of_mercury}},
    {met_col::humidity, "EDCS_AC_RELATIVE_HUMIDITY", "relative humidity", &raw_sources::rh_col,
     nullptr, 0.0, 100.0, pu::percent, no_words, no_words},
    {met_col::wind_speed,
     "EDCS_AC_WIND_SPEED",
     "wind speed",
     &raw_sources::ws_col,
     &ingest_units::wind_speed,
     0.0,
     75.0,
     pu::metre_per_second,
     ug::speed,
     tu::metre_per_second,
     {pu::km_per_hour, pu::knot, pu::mile_per_hour}},
    cloud_rule(met_col::low_amount, "EDCS_AC_CLOUD_COVER_FRACTION_LOW", "low cloud amount",
               &raw_sources::lcld_col),
    cloud_rule(met_col::mid_amount, "EDCS_AC_CLOUD_COVER_FRACTION_MIDDLE", "middle cloud amount",
               &raw_sources::mcld_col),
    cloud_rule(met_col::high_amount, "EDCS_AC_CLOUD_COVER_FRACTION_HIGH", "high cloud amount",
               &raw_sources::hcld_col),
    {met_col::ground_temp, "EDCS_AC_SOIL_TEMPERATURE_SURFACE_LAYER", "ground temperature",
     &raw_sources::tsoil_col, &ingest_units::ground_temperature, 173.15, 373.15, pu::kelvin,
     ug::temperature, tu::kelvin},
};

// More than half of the values, of at least five.
bool most_of(int part, int all) noexcept
{
    return all >= 5 && 2 * part > all;
}

// The values kept that are not missing.
struct kept {
    std::array<double, 16> v{};
    int n = 0;
};

bool most_inside(const kept& k, unit_conversion c, double low, double high)
{
    int inside = 0;
    for (int i = 0; i < k.n; ++i) {
        const double x = convert(c, k.v[static_cast<std::size_t>(i)]);
        if (x >= low && x <= high) ++inside;
    }
    return most_of(inside, k.n);
}

// a * x + b that the conversion c is, but for rounding.
void linear_form(unit_conversion c, double& a, double& b) noexcept
{
    a = 1.0;
    b = 0.0;
    switch (c.form) {
        case conversion_form::none:
            break;
        case conversion_form::scale:
            a = c.k;
            break;
        case conversion_form::shift:
            b = c.k;
            break;
        case conversion_form::fahrenheit:
            a = 5.0 / 9.0;
            b = -160.0 / 9.0;
            break;
        case conversion_form::fahrenheit_shift:
            a = 5.0 / 9.0;
            b = c.k - 160.0 / 9.0;
            break;
        case conversion_form::fahrenheit_difference:
            a = 5.0 / 9.0;
            break;
    }
}

bool same_conversion(unit_conversion a, unit_conversion b) noexcept
{
    return a.form == b.form && a.k == b.k;
}

std::string value_text(double v)
{
    return shortest_text(std::round(v * 1000.0) / 1000.0 + 0.0);
}

}  // namespace

column_checks::column_checks(const ingest_units& units, double flag) : flag_(flag)
{
    for (std::size_t r = 0; r < std::size(rules); ++r) {
        const column_rule& rule = rules[r];
        const raw_source s = units.raw.*rule.source;
        if (s.at < 0) continue;
        column& c = columns_[n_++];
        c.rule = static_cast<int>(r);
        c.at = s.at;
        if (rule.conversion != nullptr) c.conversion = units.*rule.conversion;
        linear_form(c.conversion, c.a, c.b);
        c.low = rule.low;
        c.high = rule.high;
    }
}

met_col column_checks::met_column_of(int rule) noexcept
{
    return rules[rule].col;
}

bool column_checks::mostly_outside(const column& c) const noexcept
{
    return most_of(c.outside, records_ - c.missing);
}

void column_checks::report_one(diagnostics& diag, const std::string& path, int station,
                               const column& c, long line) const
{
    const column_rule& rule = rules[c.rule];
    kept values;
    for (int i = 0; i < kept_; ++i) {
        const double v = c.first[static_cast<std::size_t>(i)];
        if (!is_missing(v, flag_)) values.v[static_cast<std::size_t>(values.n++)] = v;
    }
    double min = values.n > 0 ? values.v[0] : 0.0, max = min;
    for (int i = 1; i < values.n; ++i) {
        min = std::min(min, values.v[static_cast<std::size_t>(i)]);
        max = std::max(max, values.v[static_cast<std::size_t>(i)]);
    }
    const auto fits = [&](unit_conversion conv) {
        return most_inside(values, conv, rule.low, rule.high);
    };
    const named_unit& table = unit_named(rule.unit);
    std::string text = "station " + std::to_string(station) + ": " + std::to_string(c.outside) +
                       " of " + std::to_string(records_ - c.missing) + " values of " +
                       std::string(rule.what) + " (" + std::string(rule.key) + ", column " +
                       std::to_string(c.at + 1) + ") are outside " + value_text(rule.low) + " to " +
                       value_text(rule.high) + " (" + std::string(table.name) +
                       "), the first read as " + value_text(min) + " to " + value_text(max) +
                       ": the unit or the column is probably wrong";

    // A word of the quantity that brings them into range.
    if (rule.words) {
        for (const unit_word& w : unit_words) {
            if (w.group != *rule.words || w.to != *rule.to) continue;
            if (same_conversion(w.conversion, c.conversion) || !fits(w.conversion)) continue;
            const auto meant = unit_meant(w.word);
            text += "; in " + std::string(meant ? unit_named(*meant).name : w.word) +
                    " they fall in range: write '" + std::string(rule.key) + " " +
                    std::to_string(c.at + 1) + " " + std::string(w.word) + "'";
            diag.warn(path, line, text);
            return;
        }
    }
    // A unit of the same kind that no word names.
    for (const std::optional<physical_unit> other : rule.others) {
        if (!other) continue;
        const named_unit& u = unit_named(*other);
        const unit_conversion conv{conversion_form::scale, u.factor / table.factor};
        if (same_conversion(conv, c.conversion) || !fits(conv)) continue;
        text += "; in " + std::string(u.name) +
                " they fall in range, and no unit word of the key names " + std::string(u.name) +
                ": convert the column to " + std::string(table.name) +
                " first (zarbet import converts units)";
        diag.warn(path, line, text);
        return;
    }
    // Another quantity whose values they look like, when only one fits.
    const column_rule* like = nullptr;
    int likes = 0;
    for (const column_rule& other : rules) {
        if (other.low == rule.low && other.high == rule.high) continue;
        if (most_inside(values, {}, other.low, other.high)) {
            like = &other;
            ++likes;
        }
    }
    if (likes == 1) {
        text += "; they look like " + std::string(like->what) + " in " +
                std::string(unit_named(like->unit).name);
    }
    diag.warn(path, line, text);
}

}  // namespace zarbet
