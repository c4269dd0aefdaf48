// Step 9 of a record: observed shortwave and infrared fluxes and solar
// angles. Nothing is defaulted here: a lacking or implausible value becomes
// missing, and the log says who supplies it later.
#include <string_view>

#include "ingest/ingest_steps.hpp"
#include "ingest/met_log.hpp"

namespace zarbet {

namespace {

constexpr double flux_max = 1355.0;  // W/m^2, every flux column

struct rad_column {
    met_col col;                 // table column
    int met_global_block::*src;  // raw column
    double upper;                // valid range 0..upper
    bool carry;                  // a missing value takes the previous record's
    bool log_first_missing;      // a missing value at the first record is logged
    std::string_view msg;        // first-record message (absent or missing column)
    int msg_width;
    range_block block;
};

constexpr range_block total_block = {
    " Incoming shortwave radiation out of range, met_id = ",
    21,
    "   0 < incoming < 1355 W/m^2, your value is:                    ",
    3,
    hour_sep_plain,
    "   model calculated total solar radiation, met_id = ",
    22};
constexpr range_block direct_block = {
    " Direct shortwave radiation out of range, met_id = ",
    23,
    "   0 < direct < 1355 W/m^2, your value is:                      ",
    3,
    hour_sep_plain,
    "   model calculated direct solar radiation, met_id = ",
    21};
constexpr range_block diffuse_block = {
    " Diffuse shortwave radiation out of range, met_id = ",
    22,
    "   0 < diffuse < 1355 W/m^2, your value is:                     ",
    3,
    hour_sep_plain,
    "   model calculated diffuse solar radiation, met_id = ",
    20};

constexpr rad_column flux_and_angle_columns[] = {
    {met_col::sw_up,
     &met_global_block::upsol_col,
     flux_max,
     true,
     false,
     "2     TALMO will calculate reflected solar radiation, met_id = ",
     11,
     {" Reflected shortwave radiation out of range, met_id = ", 20,
      "   0 < reflected < 1355 W/m^2, your value is: ", 3, hour_sep_plain,
      "   TALMO will calculate reflected solar radiation, met_id = ", 14}},
    {met_col::ir_down,
     &met_global_block::ir_col,
     flux_max,
     true,
     true,
     "2     model calculated downwelling IR, met_id = ",
     26,
     {" Downwelling IR radiation out of range, met_id = ", 25,
      "   0 < Downwelling IR < 1355 W/m^2, your value is:              ", 3, hour_sep_plain,
      "   model calculated downwelling IR, met_id = ", 29}},
    {met_col::ir_up,
     &met_global_block::irup_col,
     flux_max,
     true,
     true,
     "2     TALMO will calculate upwelling IR, met_id = ",
     24,
     {" Upwelling IR radiation out of range, met_id = ", 27,
      "   0 < upwelling IR < 1355 W/m^2, your value is:                ", 3, hour_sep_plain,
      "   TALMO will calculate upwelling IR, met_id = ", 27}},
    {met_col::zenith,
     &met_global_block::zen_col,
     180.0,
     false,
     true,
     "2     model calculated solar zenith angle, met_id = ",
     22,
     {" Solar Zenith angle out of range, vitd_index = ", 27,
      "   0 < solar zenith < 180, your value is:                       ", 4, hour_sep_plain,
      "   model calculated solar zenith angle, met_id = ", 25}},
    {met_col::azimuth,
     &met_global_block::az_col,
     360.0,
     false,
     true,
     "2     model calculated solar azimuth angle, met_id = ",
     21,
     {" Solar Azimuth angle out of range, vitd_index = ", 26,
      "   0 < solar azimuth < 360, your value is:                      ", 4, hour_sep_plain,
      "   model calculated solar azimuth angle, met_id = ", 24}},
};

static_assert(total_block.limits.size() == 64 && direct_block.limits.size() == 64 &&
              diffuse_block.limits.size() == 64);
static_assert(flux_and_angle_columns[0].block.limits.size() == 46 &&
              flux_and_angle_columns[1].block.limits.size() == 64 &&
              flux_and_angle_columns[2].block.limits.size() == 64 &&
              flux_and_angle_columns[3].block.limits.size() == 64 &&
              flux_and_angle_columns[4].block.limits.size() == 64);

// Observed shortwave value: missing when the column is absent, the value
// missing or negative (night-time offsets of the sensors).
double observed_shortwave(const ingest_record& r, int src, prov& code)
{
    code = prov::missing;
    if (!present(src)) return met_global.mflag;
    const double v = raw_at(r.in, src);
    if (is_missing(v) || v < 0.0) return met_global.mflag;
    code = prov::observed;
    return v;
}

// A value outside 0..upper gets its block and becomes missing; a missing
// value is not checked.
void range_check(double& v, prov& code, double upper, const range_block& b, const ingest_record& r,
                 station_log& log)
{
    if (is_missing(v) || (v >= 0.0 && v <= upper)) return;
    log_range(log, b, v, r.row[met_col::day], r.row[met_col::hour]);
    v = met_global.mflag;
    code = prov::missing;
}

}  // namespace

void ingest_radiation(ingest_record& r, station_log& log)
{
    const met_row row = r.row;
    const prov_row code = r.code;

    double& total = row[met_col::sw_total];
    double& direct = row[met_col::sw_direct];
    double& diffuse = row[met_col::sw_diffuse];
    total = observed_shortwave(r, met_global.tsol_col, code[met_col::sw_total]);
    direct = observed_shortwave(r, met_global.dirsol_col, code[met_col::sw_direct]);
    diffuse = observed_shortwave(r, met_global.difsol_col, code[met_col::sw_diffuse]);
    if (is_missing(total) && !is_missing(direct) && !is_missing(diffuse)) {
        total = direct + diffuse;
        code[met_col::sw_total] = prov::derived;
    }
    if (r.first()) {
        if (is_missing(total)) {
            log_code(log, "2     model calculated total solar radiation, met_id = ", 19);
        }
        if (is_missing(diffuse)) {
            log_code(log, "2     model calculated diffuse solar radiation, met_id = ", 17);
        }
        if (is_missing(direct)) {
            log_code(log, "2     model calculated direct solar radiation, met_id = ", 18);
        }
    }
    range_check(total, code[met_col::sw_total], flux_max, total_block, r, log);
    range_check(direct, code[met_col::sw_direct], flux_max, direct_block, r, log);
    range_check(diffuse, code[met_col::sw_diffuse], flux_max, diffuse_block, r, log);

    for (const rad_column& c : flux_and_angle_columns) {
        double& v = row[c.col];
        prov& vc = code[c.col];
        const int src = met_global.*c.src;
        vc = prov::missing;
        if (!present(src)) {
            v = met_global.mflag;
            if (r.first()) log_code(log, c.msg, c.msg_width);
            continue;
        }
        v = raw_at(r.in, src);
        if (!is_missing(v)) {
            vc = prov::observed;
        } else if (r.first()) {
            if (c.log_first_missing) log_code(log, c.msg, c.msg_width);
        } else if (c.carry) {
            v = r.prev_row[c.col];
            vc = carried(r.prev_code[c.col]);
        }
        range_check(v, vc, c.upper, c.block, r, log);
    }
}

}  // namespace zarbet
