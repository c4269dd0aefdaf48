// Step 9 of a record: observed shortwave and infrared fluxes and solar
// angles. Nothing is defaulted here: a lacking or implausible value becomes
// missing, and the log says who supplies it later.
#include <cstddef>
#include <iterator>
#include <string_view>

#include "ingest/ingest_steps.hpp"
#include "ingest/ingest_units.hpp"
#include "ingest/met_log.hpp"
#include "ingest/range_rules.hpp"

namespace zarbet {

namespace {

using qt = metadata_keys::quantity;

struct rad_column {
    met_col col;             // table column
    qt q;                    // raw column
    bool carry;              // a missing value takes the previous record's
    bool log_first_missing;  // a missing value at the first record is logged
    std::string_view msg;    // first-record message (absent or missing column)
    int msg_width;
    const range_rule* rule;  // of its column
};

constexpr rad_column flux_and_angle_columns[] = {
    {met_col::sw_up, qt::sw_up, true, false,
     "2     TALMO will calculate reflected solar radiation, met_id = ", 11,
     &rule_of(met_col::sw_up)},
    {met_col::ir_down, qt::ir_down, true, true,
     "2     model calculated downwelling IR, met_id = ", 26, &rule_of(met_col::ir_down)},
    {met_col::ir_up, qt::ir_up, true, true,
     "2     TALMO will calculate upwelling IR, met_id = ", 24, &rule_of(met_col::ir_up)},
    {met_col::zenith, qt::zenith, false, true,
     "2     model calculated solar zenith angle, met_id = ", 22, &rule_of(met_col::zenith)},
    {met_col::azimuth, qt::azimuth, false, true,
     "2     model calculated solar azimuth angle, met_id = ", 21, &rule_of(met_col::azimuth)},
};

// Observed shortwave value: missing when the column is absent, the value
// missing or negative (night-time offsets of the sensors).
inline double observed_shortwave(const ingest_record& record, raw_source src, double flag,
                                 prov& code)
{
    code = prov::missing;
    if (!src.present()) return flag;
    const double v = raw_at(record.in, src, flag);
    if (is_missing(v, flag) || v < 0.0) return flag;
    code = prov::observed;
    return v;
}

// Column k of flux_and_angle_columns. An instance per column, so that its
// rules are constants of its code.
template <std::size_t k>
void flux_or_angle(ingest_record& record, double flag, station_log& log)
{
    constexpr const rad_column& c = flux_and_angle_columns[k];
    double& v = record.row[c.col];
    prov& vc = record.code[c.col];
    const raw_source s = record.units->source(c.q);
    vc = prov::missing;
    if (!s.present()) {
        v = flag;
        if (record.first()) log_code(log, c.msg, c.msg_width);
        return;
    }
    v = raw_at(record.in, s, flag);
    if (!is_missing(v, flag)) {
        vc = prov::observed;
    } else if (record.first()) {
        if (c.log_first_missing) log_code(log, c.msg, c.msg_width);
    } else if (c.carry) {
        v = record.prev_row[c.col];
        vc = carried(record.prev_code[c.col]);
    }
    apply_range(*c.rule, v, vc, record, log);
}

}  // namespace

void ingest_radiation(ingest_record& record, station_log& log)
{
    const ingest_units& units = *record.units;
    const double flag = record.mflag;
    const met_row row = record.row;
    const prov_row code = record.code;

    double& total = row[met_col::sw_total];
    double& direct = row[met_col::sw_direct];
    double& diffuse = row[met_col::sw_diffuse];
    total = observed_shortwave(record, units.source(qt::sw_total), flag, code[met_col::sw_total]);
    direct =
        observed_shortwave(record, units.source(qt::sw_direct), flag, code[met_col::sw_direct]);
    diffuse =
        observed_shortwave(record, units.source(qt::sw_diffuse), flag, code[met_col::sw_diffuse]);
    if (is_missing(total, flag) && !is_missing(direct, flag) && !is_missing(diffuse, flag)) {
        total = direct + diffuse;
        code[met_col::sw_total] = prov::derived;
    }
    if (record.first()) {
        if (is_missing(total, flag)) {
            log_code(log, "2     model calculated total solar radiation, met_id = ", 19);
        }
        if (is_missing(diffuse, flag)) {
            log_code(log, "2     model calculated diffuse solar radiation, met_id = ", 17);
        }
        if (is_missing(direct, flag)) {
            log_code(log, "2     model calculated direct solar radiation, met_id = ", 18);
        }
    }
    apply_range(rule_of(met_col::sw_total), total, code[met_col::sw_total], record, log);
    apply_range(rule_of(met_col::sw_direct), direct, code[met_col::sw_direct], record, log);
    apply_range(rule_of(met_col::sw_diffuse), diffuse, code[met_col::sw_diffuse], record, log);

    static_assert(std::size(flux_and_angle_columns) == 5);
    flux_or_angle<0>(record, flag, log);
    flux_or_angle<1>(record, flag, log);
    flux_or_angle<2>(record, flag, log);
    flux_or_angle<3>(record, flag, log);
    flux_or_angle<4>(record, flag, log);
}

}  // namespace zarbet
