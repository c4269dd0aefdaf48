// The range rules of ingestion, in one table: a value of the column outside
// low..high (both ends kept; a value that is not a number is outside) gets
// the rule's four-line block in the log and is then replaced by a fixed
// value (code r) or dropped: made missing, for the model or TALMO to work
// out (a missing value is not checked then). A row states its numbers once;
// the limits line and the last line of its block are composed from them at
// compile time, in the words the log has always shown.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "common/met_columns.hpp"
#include "common/missing.hpp"
#include "common/provenance.hpp"
#include "common/static_text.hpp"
#include "ingest/ingest_steps.hpp"
#include "ingest/met_log.hpp"

namespace zarbet {

enum class range_action { replace, drop };

inline constexpr std::string_view your_value_is = "your value is:";
inline constexpr std::size_t limits_width = 64;

// Line 2 before the value: "   <low> < <subject> < <high>[ <unit>], <asked> "
// with low and high in `decimals` decimals, padded with blanks to 64
// characters or not.
struct limits_words {
    std::string_view subject;
    std::string_view unit;  // none when empty
    int decimals;
    std::string_view asked = your_value_is;
    bool padded = true;
};

// Line 4 before the station number: "   used default <what> of
// <replacement>[ <unit>], met_id = " when the value is replaced,
// "   <what>, met_id = " when it is dropped.
struct action_words {
    std::string_view what;
    int width;                   // of the station number
    std::string_view unit = {};  // none when empty
    int decimals = 0;            // of the replacement
};

struct range_row {
    met_col col;
    double low, high;
    range_action action;
    double replacement;     // the value of a replaced one
    std::string_view head;  // line 1 before the station number
    int head_width;
    limits_words limits;
    int decimals;  // of the value, in F10.decimals
    std::string_view hour_sep;
    action_words act;
};

inline constexpr double flux_max = 1355.0;  // W/m^2, every flux column

// Each row: column, low, high, action, replacement; headline and its
// width; limits line words, decimals of the value, hour separator; last
// line words.
// clang-format off
inline constexpr range_row range_rows[] = {
    {met_col::pressure, 0.0, 1500.0, range_action::replace, 1000.0,
     " Air pressure out of range, met_id = ", 37,
     {"air pressure", "mbar", 0}, 5, hour_sep_comma,
     {"air pressure", 20, "mbar", 1}},
    {met_col::humidity, 0.0, 100.0, range_action::replace, 60.0,
     " Relative humidity out of range, met_id = ", 32,
     {"RH", "", 0}, 5, hour_sep_comma,
     {"relative humidity", 22, "%", 0}},
    {met_col::wind_speed, 0.0, 110.0, range_action::replace, 2.1,
     " Wind speeds out of range, met_id = ", 38,
     {"WS", "m/s", 0}, 5, hour_sep_comma,
     {"wind speed", 26, "m/s", 1}},
    {met_col::wind_direction, 0.0, 360.0, range_action::replace, 0.0,
     " Wind direction out of range, met_id = ", 35,
     {"wind dir", "", 0}, 3, hour_sep_comma,
     {"wind direction", 26, "", 1}},
    {met_col::sw_total, 0.0, flux_max, range_action::drop, 0.0,
     " Incoming shortwave radiation out of range, met_id = ", 21,
     {"incoming", "W/m^2", 0}, 3, hour_sep_plain,
     {"model calculated total solar radiation", 22}},
    {met_col::sw_direct, 0.0, flux_max, range_action::drop, 0.0,
     " Direct shortwave radiation out of range, met_id = ", 23,
     {"direct", "W/m^2", 0}, 3, hour_sep_plain,
     {"model calculated direct solar radiation", 21}},
    {met_col::sw_diffuse, 0.0, flux_max, range_action::drop, 0.0,
     " Diffuse shortwave radiation out of range, met_id = ", 22,
     {"diffuse", "W/m^2", 0}, 3, hour_sep_plain,
     {"model calculated diffuse solar radiation", 20}},
    // The limits line of this block is not padded.
    {met_col::sw_up, 0.0, flux_max, range_action::drop, 0.0,
     " Reflected shortwave radiation out of range, met_id = ", 20,
     {"reflected", "W/m^2", 0, your_value_is, false}, 3, hour_sep_plain,
     {"TALMO will calculate reflected solar radiation", 14}},
    {met_col::ir_down, 0.0, flux_max, range_action::drop, 0.0,
     " Downwelling IR radiation out of range, met_id = ", 25,
     {"Downwelling IR", "W/m^2", 0}, 3, hour_sep_plain,
     {"model calculated downwelling IR", 29}},
    {met_col::ir_up, 0.0, flux_max, range_action::drop, 0.0,
     " Upwelling IR radiation out of range, met_id = ", 27,
     {"upwelling IR", "W/m^2", 0}, 3, hour_sep_plain,
     {"TALMO will calculate upwelling IR", 27}},
    {met_col::zenith, 0.0, 180.0, range_action::drop, 0.0,
     " Solar Zenith angle out of range, vitd_index = ", 27,
     {"solar zenith", "", 0}, 4, hour_sep_plain,
     {"model calculated solar zenith angle", 25}},
    {met_col::azimuth, 0.0, 360.0, range_action::drop, 0.0,
     " Solar Azimuth angle out of range, vitd_index = ", 26,
     {"solar azimuth", "", 0}, 4, hour_sep_plain,
     {"model calculated solar azimuth angle", 24}},
    // Spelt so, the doubled blank too, as the log readers in use match it.
    {met_col::ground_temp, 173.15, 373.15, range_action::drop, 0.0,
     " Surface temperautres out of range, vitd_index = ", 25,
     {"surface temp", "K", 2, "your value  is:"}, 3, hour_sep_plain,
     {"TALMO will calculate soil surface temperature", 15}},
};
// clang-format on

// The composed lines of a block.
struct range_lines {
    static_text<limits_width> limits;
    static_text<limits_width> action;
};

[[nodiscard]] consteval range_lines compose(const range_row& r)
{
    range_lines out;
    const limits_words& l = r.limits;
    out.limits.text("   ").fixed(r.low, l.decimals).text(" < ").text(l.subject).text(" < ");
    out.limits.fixed(r.high, l.decimals);
    if (!l.unit.empty()) out.limits.put(' ').text(l.unit);
    out.limits.text(", ").text(l.asked).put(' ');
    if (l.padded) out.limits.pad_to(limits_width);
    const action_words& a = r.act;
    out.action.text("   ");
    if (r.action == range_action::replace) {
        out.action.text("used default ").text(a.what).text(" of ").fixed(r.replacement, a.decimals);
        if (!a.unit.empty()) out.action.put(' ').text(a.unit);
    } else {
        out.action.text(a.what);
    }
    out.action.text(", met_id = ");
    return out;
}

inline constexpr std::size_t range_rule_count = std::size(range_rows);

[[nodiscard]] consteval std::array<range_lines, range_rule_count> compose_all()
{
    std::array<range_lines, range_rule_count> t;
    for (std::size_t i = 0; i < range_rule_count; ++i) t[i] = compose(range_rows[i]);
    return t;
}

inline constexpr std::array<range_lines, range_rule_count> range_texts = compose_all();

// A rule as ingestion applies it: its numbers and its block, whose lines
// are views of the composed texts.
struct range_rule {
    met_col col;
    double low, high;
    range_action action;
    double replacement;
    range_block block;
};

[[nodiscard]] consteval std::array<range_rule, range_rule_count> make_range_rules()
{
    std::array<range_rule, range_rule_count> rules{};
    for (std::size_t i = 0; i < range_rule_count; ++i) {
        const range_row& r = range_rows[i];
        const range_lines& t = range_texts[i];
        rules[i] = {r.col,
                    r.low,
                    r.high,
                    r.action,
                    r.replacement,
                    {r.head, r.head_width, t.limits.view(), r.decimals, r.hour_sep, t.action.view(),
                     r.act.width}};
    }
    return rules;
}

inline constexpr std::array<range_rule, range_rule_count> range_rules = make_range_rules();

// The rule of a column; every column has one rule at the most.
[[nodiscard]] consteval const range_rule& rule_of(met_col c)
{
    for (const range_rule& r : range_rules) {
        if (r.col == c) return r;
    }
    throw "no range rule";
}

// The limits lines are 64 characters, the one of the reflected short-wave
// excepted.
[[nodiscard]] consteval bool limits_lines_aligned()
{
    for (const range_rule& r : range_rules) {
        if (r.block.limits.size() != (r.col == met_col::sw_up ? 46 : limits_width)) return false;
    }
    return true;
}
static_assert(limits_lines_aligned());

// The rule applied to v, of the record being built, and its code; a
// replaced value is noted in the record.
inline void apply_range(const range_rule& rule, double& v, prov& code, const ingest_record& record,
                        station_log& log)
{
    if (rule.action == range_action::drop && is_missing(v, record.mflag)) return;
    if (v >= rule.low && v <= rule.high) return;
    log_range(log, rule.block, v, record.row[met_col::day], record.row[met_col::hour]);
    if (rule.action == range_action::replace) {
        record.note_replaced(rule.col, v);
        v = rule.replacement;
        code = prov::replaced;
    } else {
        v = record.mflag;
        code = prov::missing;
    }
}

// The rule of its column applied to v, then v and code stored in the row.
inline void store_checked(const range_rule& rule, double v, prov code, ingest_record& record,
                          station_log& log)
{
    apply_range(rule, v, code, record, log);
    record.row[rule.col] = v;
    record.code[rule.col] = code;
}

}  // namespace zarbet
