#include "ingest/column_checks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "common/diagnostics.hpp"
#include "common/missing.hpp"
#include "common/text.hpp"
#include "metadata/unit_meaning.hpp"

namespace zarbet {

namespace {

// The quantities checked (the key, name, raw column, unit words and met
// column are their rows'), the range their values take in the met table's
// unit (the range rule's, or the narrower plausible one) and the unit they
// are read in.
struct column_rule {
    metadata_keys::quantity q;
    double low, high;
    physical_unit unit;
    // Units that no word names, in which values of the quantity are often
    // given.
    std::array<std::optional<physical_unit>, 3> others{};
    // A value that most of a long record stays above at very few sites.
    double typical = std::numeric_limits<double>::infinity();
    // Whether the warning about another column may say that its values
    // look like this quantity's.
    bool alike = true;
    [[nodiscard]] constexpr const metadata_keys::quantity_row& row() const noexcept
    {
        return metadata_keys::row_of(q);
    }
};

using pu = physical_unit;
using qt = metadata_keys::quantity;

// A cloud amount: a fraction, often given in percent.
constexpr column_rule cloud_rule(qt q)
{
    return {q, 0.0, 1.0, pu::fraction, {pu::percent}};
}

constexpr column_rule rules[] = {
    {qt::pressure,
     300.0,
     1100.0,
     pu::millibar,
     {pu::kilopascal, pu::inch_of_mercury, pu::mm_of_mercury}},
    {qt::humidity, 0.0, 100.0, pu::percent},
    // Winds above 12 m/s (a strong breeze) for most of a week are seen at
    // summits and on the windiest coasts only, not even in a week of storms
    // at a windy site.
    {qt::wind_speed,
     0.0,
     75.0,
     pu::metre_per_second,
     {pu::km_per_hour, pu::knot, pu::mile_per_hour},
     12.0},
    cloud_rule(qt::low_amount),
    cloud_rule(qt::mid_amount),
    cloud_rule(qt::high_amount),
    {qt::ground_temperature, 173.15, 373.15, pu::kelvin},
    // Above, a mild day in degrees Fahrenheit; below, the limit of the
    // plausible values.
    {qt::air_temperature, -90.0, hot_air_limit, pu::celsius},
    {qt::dew_point,
     -90.0,
     hot_air_limit,
     pu::celsius,
     {},
     std::numeric_limits<double>::infinity(),
     false},
};

// The records a wind speed is judged on: a week.
constexpr double wind_week_hours = 7.0 * 24.0;

// More than half of the values, of at least five.
bool most_of(int part, int all) noexcept
{
    // 3 of 5 pass, 5 of 10 do not, and 4 of 4 are too few to judge.
    return all >= 5 && 2 * part > all;
}

// The values kept that are not missing.
struct kept {
    // Must hold at least column_checks::kept_values entries, since report_one copies up to that
    // many.
    std::array<double, 16> v{};
    int n = 0;
};

bool most_inside(const kept& k, unit_conversion c, double low, double high)
{
    int inside = 0;
    for (int i = 0; i < k.n; ++i) {
        const double x = convert(c, k.v[static_cast<std::size_t>(i)]);
        // The bounds belong to the range; a NaN fails both comparisons and counts as not inside.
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
            // (x - 32) * 5/9 multiplied out: 212 gives 1060/9 - 160/9 = 100.
            b = -160.0 / 9.0;
            break;
        case conversion_form::fahrenheit_shift:
            a = 5.0 / 9.0;
            // The shift is added after the change to Celsius: with k = 273.15, 32 gives 273.15.
            b = c.k - 160.0 / 9.0;
            break;
        case conversion_form::fahrenheit_difference:
            // A difference has no zero point to move, so b stays 0: 9 degrees Fahrenheit are 5
            // Celsius.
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
    // Three decimals at most. Adding 0.0 turns a negative zero, such as -0.0001 leaves after
    // rounding, into plain 0.
    return shortest_text(std::round(v * 1000.0) / 1000.0 + 0.0);
}

}  // namespace

column_checks::column_checks(const ingest_units& units, const met_config& config)
    : flag_(config.mflag), step_(config.timstep)
{
    // The key that named the air temperature's column, by its kind.
    temperature_key_ = metadata_keys::row_of(qt::air_temperature).key;
    for (const metadata_keys::quantity_key& k : metadata_keys::quantity_keys) {
        if (k.kind == &met_config::ttflag && !k.kind_code.empty() && config.ttflag == k.kind_code) {
            temperature_key_ = k.key;
        }
    }
    static_assert(std::size(rules) <= std::tuple_size_v<decltype(columns_)>);
    for (std::size_t r = 0; r < std::size(rules); ++r) {
        const column_rule& rule = rules[r];
        const raw_source s = units.source(rule.q);
        if (s.at < 0) continue;
        // A column of the air temperature that is not read.
        if (rule.q == qt::air_temperature && !units.temperature_kind) continue;
        column& c = columns_[n_++];
        c.rule = static_cast<int>(r);
        c.at = s.at;
        c.conversion = units.conversion(rule.q);
        linear_form(c.conversion, c.a, c.b);
        c.low = rule.low;
        c.high = rule.high;
        c.typical = rule.typical;
    }
}

met_col column_checks::met_column_of(int rule) noexcept
{
    return rules[rule].row().met;
}

bool column_checks::mostly_outside(const column& c) const noexcept
{
    // Missing values are left out of the total, so a column with fewer than five real values is
    // never reported.
    return most_of(c.outside, records_ - c.missing);
}

// Most values of a week or more above the typical limit, read in the
// table's unit as written.
bool column_checks::mostly_above_typical(const column& c) const noexcept
{
    const int n = records_ - c.missing;
    return c.conversion.form == conversion_form::none && n >= 24 && n * step_ >= wind_week_hours &&
           most_of(c.above, n);
}

const column_checks::column* column_checks::column_of(qt q) const noexcept
{
    for (std::size_t k = 0; k < n_; ++k) {
        if (rules[columns_[k].rule].q == q) return &columns_[k];
    }
    return nullptr;
}

const column_checks::column* column_checks::maybe_swapped_with(
    const column& temperature) const noexcept
{
    const column* humidity = column_of(qt::humidity);
    if (rules[temperature.rule].q != qt::air_temperature || humidity == nullptr ||
        !mostly_outside(temperature)) {
        return nullptr;
    }
    // The air temperatures all humidities; the humidities, read in the
    // temperature's unit, all temperatures, and not fractions.
    const auto in_table_unit = [&](double v) { return temperature.a * v + temperature.b; };
    if (!(in_table_unit(temperature.least) >= 0.0 && in_table_unit(temperature.most) <= 100.0)) {
        return nullptr;
    }
    if (!(in_table_unit(humidity->least) >= temperature.low &&
          in_table_unit(humidity->most) <= temperature.high && humidity->most > 1.0)) {
        return nullptr;
    }
    return humidity;
}

// Beyond doubt when the humidity column holds values below 0, which no
// humidity takes.
bool column_checks::swapped(const column*& temperature, const column*& humidity) const noexcept
{
    temperature = column_of(qt::air_temperature);
    if (temperature == nullptr) return false;
    humidity = maybe_swapped_with(*temperature);
    return humidity != nullptr && humidity->least < 0.0;
}

std::string column_checks::key_of(const column& c) const
{
    const metadata_keys::quantity_row& row = rules[c.rule].row();
    return std::string(row.id == qt::air_temperature ? temperature_key_ : row.key);
}

namespace {

// The values of the first records that are not missing.
kept values_kept(const std::array<double, 16>& first, int count, double flag) noexcept
{
    kept values;
    for (int i = 0; i < count; ++i) {
        const double v = first[static_cast<std::size_t>(i)];
        if (!is_missing(v, flag)) values.v[static_cast<std::size_t>(values.n++)] = v;
    }
    return values;
}

// A unit word of the quantity, other than the one read, that brings most
// values into range; nullptr when none does.
const unit_word* word_in_range(const column_rule& rule, const kept& values,
                               unit_conversion read) noexcept
{
    const metadata_keys::quantity_row& row = rule.row();
    if (row.unit == nullptr) return nullptr;
    for (const unit_word& w : unit_words) {
        if (w.group != row.unit->group || w.to != row.unit->to) continue;
        if (same_conversion(w.conversion, read)) continue;
        if (most_inside(values, w.conversion, rule.low, rule.high)) return &w;
    }
    return nullptr;
}

// A unit of the same kind that no word names and that brings most values
// into range; nullptr when none does.
const named_unit* unnamed_unit_in_range(const column_rule& rule, const kept& values,
                                        unit_conversion read) noexcept
{
    const named_unit& table = unit_named(rule.unit);
    for (const std::optional<physical_unit> other : rule.others) {
        if (!other) continue;
        const named_unit& u = unit_named(*other);
        const unit_conversion conv{conversion_form::scale, u.factor / table.factor};
        if (same_conversion(conv, read)) continue;
        if (most_inside(values, conv, rule.low, rule.high)) return &u;
    }
    return nullptr;
}

// "; they look like QUANTITY in UNIT" when the values, as read, fit the
// range of one other quantity only; empty otherwise.
std::string look_alike_text(const column_rule& rule, const kept& values)
{
    const column_rule* like = nullptr;
    int likes = 0;
    for (const column_rule& other : rules) {
        if (!other.alike || (other.low == rule.low && other.high == rule.high)) continue;
        if (most_inside(values, {}, other.low, other.high)) {
            like = &other;
            ++likes;
        }
    }
    if (likes != 1) return {};
    return "; they look like " + std::string(like->row().name) + " in " +
           std::string(unit_named(like->unit).name);
}

}  // namespace

std::string column_checks::outside_text(int station, const column& c, const std::string& key,
                                        double least, double most) const
{
    const column_rule& rule = rules[c.rule];
    return "station " + std::to_string(station) + ": " + std::to_string(c.outside) + " of " +
           std::to_string(records_ - c.missing) + " values of " + std::string(rule.row().name) +
           " (" + key + ", column " + std::to_string(c.at + 1) + ") are outside " +
           value_text(rule.low) + " to " + value_text(rule.high) + " (" +
           std::string(unit_named(rule.unit).name) + "), the first read as " + value_text(least) +
           " to " + value_text(most) + ": the unit or the column is probably wrong";
}

void column_checks::report_one(diagnostics& diag, const std::string& path, int station,
                               const column& c, long line) const
{
    const column_rule& rule = rules[c.rule];
    const kept values = values_kept(c.first, kept_, flag_);
    double least = values.n > 0 ? values.v[0] : 0.0, most = least;
    for (int i = 1; i < values.n; ++i) {
        least = std::min(least, values.v[static_cast<std::size_t>(i)]);
        most = std::max(most, values.v[static_cast<std::size_t>(i)]);
    }
    const std::string key = key_of(c);
    std::string text = outside_text(station, c, key, least, most);
    if (const unit_word* w = word_in_range(rule, values, c.conversion)) {
        const auto meant = unit_meant(w->word);
        text += "; in " + std::string(meant ? unit_named(*meant).name : w->word) +
                " they fall in range: write '" + key + " " + std::to_string(c.at + 1) + " " +
                std::string(w->word) + "'";
        // Humidities too fall in range in degrees Fahrenheit.
        if (const column* humidity = maybe_swapped_with(c)) {
            text += "; or, if column " + std::to_string(humidity->at + 1) +
                    " holds the air temperature and this one the humidity, " +
                    swap_fix(key, c, *humidity);
        }
    } else if (const named_unit* u = unnamed_unit_in_range(rule, values, c.conversion)) {
        const std::string table(unit_named(rule.unit).name);
        text += "; in " + std::string(u->name) +
                " they fall in range, and no unit word of the key names " + std::string(u->name) +
                ": convert the column to " + table + " first (zarbet import converts units)";
    } else {
        text += look_alike_text(rule, values);
    }
    diag.warn(path, line, text);
}

void column_checks::report_swap(diagnostics& diag, const std::string& path, int station,
                                const column& temperature, const column& humidity, long line) const
{
    const std::string key = key_of(temperature);
    const std::string humidity_key = key_of(humidity);
    diag.warn(path, line,
              "station " + std::to_string(station) + ": the air temperature (" + key + ", column " +
                  std::to_string(temperature.at + 1) + ") reads " + value_text(temperature.least) +
                  " to " + value_text(temperature.most) + ", " +
                  std::to_string(temperature.outside) + " of " +
                  std::to_string(records_ - temperature.missing) + " values above " +
                  value_text(temperature.high) + " " +
                  std::string(unit_named(rules[temperature.rule].unit).name) +
                  ", and the relative humidity (" + humidity_key + ", column " +
                  std::to_string(humidity.at + 1) + ") reads " + value_text(humidity.least) +
                  " to " + value_text(humidity.most) +
                  ", below 0: each holds the other's values, the two columns look swapped; " +
                  swap_fix(key, temperature, humidity));
}

std::string column_checks::swap_fix(const std::string& temperature_key, const column& temperature,
                                    const column& humidity) const
{
    return "write column " + std::to_string(humidity.at + 1) + " on the " + temperature_key +
           " line and column " + std::to_string(temperature.at + 1) + " on the " +
           key_of(humidity) + " line";
}

void column_checks::report_strong_wind(diagnostics& diag, const std::string& path, int station,
                                       const column& c, long line) const
{
    const column_rule& rule = rules[c.rule];
    const std::string key = key_of(c);
    const std::string col = std::to_string(c.at + 1);
    const named_unit& kmh = unit_named(physical_unit::km_per_hour);
    diag.warn(path, line,
              "station " + std::to_string(station) + ": " + std::to_string(c.above) + " of " +
                  std::to_string(records_ - c.missing) + " values of " +
                  std::string(rule.row().name) + " (" + key + ", column " + col + ") are above " +
                  value_text(rule.typical) + " " + std::string(unit_named(rule.unit).name) +
                  ", the most " + value_text(c.most) +
                  ": only the windiest sites see such a wind for most of a week; they look "
                  "like " +
                  std::string(kmh.name) + " (or feet per second: write '" + key + " " + col +
                  " EDCS_UNITS_FEET_PER_SECOND'); no unit word of the key names " +
                  std::string(kmh.name) + ": convert the column to " +
                  std::string(unit_named(rule.unit).name) +
                  " first (zarbet import converts units: --map 'HEADER=wind_speed:km/h')");
}

}  // namespace zarbet
