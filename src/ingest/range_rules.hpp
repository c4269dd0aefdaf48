// The range rules of ingestion, in one table: a value of the column outside
// low..high (both ends kept; a value that is not a number is outside) gets
// the rule's four-line block in the log and is then replaced by a fixed
// value (code r) or dropped: made missing, for the model or TALMO to work
// out (a missing value is not checked then). The log texts are written out
// as the log has always shown them; a test checks their numbers against
// the rule's.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/met_columns.hpp"
#include "common/missing.hpp"
#include "common/provenance.hpp"
#include "ingest/ingest_steps.hpp"
#include "ingest/met_log.hpp"

namespace zarbet {

enum class range_action { replace, drop };

struct range_rule {
    met_col col;
    double low, high;
    range_action action;
    double replacement;  // the value of a replaced one
    range_block block;
};

inline constexpr double flux_max = 1355.0;  // W/m^2, every flux column

inline constexpr range_rule range_rules[] = {
    {met_col::pressure,
     0.0,
     1500.0,
     range_action::replace,
     1000.0,
     {" Air pressure out of range, met_id = ", 37,
      "   0 < air pressure < 1500 mbar, your value is:                 ", 5, hour_sep_comma,
      "   used default air pressure of 1000.0 mbar, met_id = ", 20}},
    {met_col::humidity,
     0.0,
     100.0,
     range_action::replace,
     60.0,
     {" Relative humidity out of range, met_id = ", 32,
      "   0 < RH < 100, your value is:                                 ", 5, hour_sep_comma,
      "   used default relative humidity of 60 %, met_id = ", 22}},
    {met_col::wind_speed,
     0.0,
     110.0,
     range_action::replace,
     2.1,
     {" Wind speeds out of range, met_id = ", 38,
      "   0 < WS < 110 m/s, your value is:                             ", 5, hour_sep_comma,
      "   used default wind speed of 2.1 m/s, met_id = ", 26}},
    {met_col::wind_direction,
     0.0,
     360.0,
     range_action::replace,
     0.0,
     {" Wind direction out of range, met_id = ", 35,
      "   0 < wind dir < 360, your value is:                           ", 3, hour_sep_comma,
      "   used default wind direction of 0.0, met_id = ", 26}},
    {met_col::sw_total,
     0.0,
     flux_max,
     range_action::drop,
     0.0,
     {" Incoming shortwave radiation out of range, met_id = ", 21,
      "   0 < incoming < 1355 W/m^2, your value is:                    ", 3, hour_sep_plain,
      "   model calculated total solar radiation, met_id = ", 22}},
    {met_col::sw_direct,
     0.0,
     flux_max,
     range_action::drop,
     0.0,
     {" Direct shortwave radiation out of range, met_id = ", 23,
      "   0 < direct < 1355 W/m^2, your value is:                      ", 3, hour_sep_plain,
      "   model calculated direct solar radiation, met_id = ", 21}},
    {met_col::sw_diffuse,
     0.0,
     flux_max,
     range_action::drop,
     0.0,
     {" Diffuse shortwave radiation out of range, met_id = ", 22,
      "   0 < diffuse < 1355 W/m^2, your value is:                     ", 3, hour_sep_plain,
      "   model calculated diffuse solar radiation, met_id = ", 20}},
    // The limits line of this block is shorter than the others.
    {met_col::sw_up,
     0.0,
     flux_max,
     range_action::drop,
     0.0,
     {" Reflected shortwave radiation out of range, met_id = ", 20,
      "   0 < reflected < 1355 W/m^2, your value is: ", 3, hour_sep_plain,
      "   TALMO will calculate reflected solar radiation, met_id = ", 14}},
    {met_col::ir_down,
     0.0,
     flux_max,
     range_action::drop,
     0.0,
     {" Downwelling IR radiation out of range, met_id = ", 25,
      "   0 < Downwelling IR < 1355 W/m^2, your value is:              ", 3, hour_sep_plain,
      "   model calculated downwelling IR, met_id = ", 29}},
    {met_col::ir_up,
     0.0,
     flux_max,
     range_action::drop,
     0.0,
     {" Upwelling IR radiation out of range, met_id = ", 27,
      "   0 < upwelling IR < 1355 W/m^2, your value is:                ", 3, hour_sep_plain,
      "   TALMO will calculate upwelling IR, met_id = ", 27}},
    {met_col::zenith,
     0.0,
     180.0,
     range_action::drop,
     0.0,
     {" Solar Zenith angle out of range, vitd_index = ", 27,
      "   0 < solar zenith < 180, your value is:                       ", 4, hour_sep_plain,
      "   model calculated solar zenith angle, met_id = ", 25}},
    {met_col::azimuth,
     0.0,
     360.0,
     range_action::drop,
     0.0,
     {" Solar Azimuth angle out of range, vitd_index = ", 26,
      "   0 < solar azimuth < 360, your value is:                      ", 4, hour_sep_plain,
      "   model calculated solar azimuth angle, met_id = ", 24}},
    // Spelt so, as the log readers in use match it.
    {met_col::ground_temp,
     173.15,
     373.15,
     range_action::drop,
     0.0,
     {" Surface temperautres out of range, vitd_index = ", 25,
      "   173.15 < surface temp < 373.15 K, your value  is:            ", 3, hour_sep_plain,
      "   TALMO will calculate soil surface temperature, met_id = ", 15}},
};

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
        if (r.block.limits.size() != (r.col == met_col::sw_up ? 46 : 64)) return false;
    }
    return true;
}
static_assert(limits_lines_aligned());

// The rule applied to v, of the record being built, and its code; a
// replaced value is noted in the record.
inline void apply_range(const range_rule& rule, double& v, prov& code, const ingest_record& r,
                        station_log& log)
{
    if (rule.action == range_action::drop && is_missing(v, r.mflag)) return;
    if (v >= rule.low && v <= rule.high) return;
    log_range(log, rule.block, v, r.row[met_col::day], r.row[met_col::hour]);
    if (rule.action == range_action::replace) {
        r.note_replaced(rule.col, v);
        v = rule.replacement;
        code = prov::replaced;
    } else {
        v = r.mflag;
        code = prov::missing;
    }
}

// The rule of its column applied to v, then v and code stored in the row.
inline void store_checked(const range_rule& rule, double v, prov code, ingest_record& r,
                          station_log& log)
{
    apply_range(rule, v, code, r, log);
    r.row[rule.col] = v;
    r.code[rule.col] = code;
}

}  // namespace zarbet
