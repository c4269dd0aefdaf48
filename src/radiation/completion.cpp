#include "radiation/completion.hpp"

#include <cmath>

#include "common/met_global.hpp"
#include "common/missing.hpp"
#include "radiation/module_radiation.hpp"
#include "radiation/record_radiation.hpp"

namespace zarbet {

namespace {

// The three short-wave parts of a daytime sub-step, completed by the first
// rule that applies.
void complete_shortwave(met_row row, double zen, double& tot, double& dir, double& dif,
                        const position_site& site)
{
    const bool has_tot = !is_missing(tot), has_dir = !is_missing(dir), has_dif = !is_missing(dif);
    if (has_tot) {
        if (has_dir && has_dif && std::fabs(tot - (dir + dif)) <= 0.001) return;
        if (has_dir) {
            dif = tot - dir;
            if (dif < eps) {
                dif = 0.0;
                dir = tot;
            }
        } else if (has_dif) {
            dir = tot - dif;
            if (dir < eps) {
                dir = 0.0;
                dif = tot;
            }
        } else {
            model_shortwave(row, zen, tot, dir, dif, site);
        }
    } else if (has_dir && has_dif) {
        tot = dir + dif;
    } else {
        model_shortwave(row, zen, tot, dir, dif, site);
    }
}

// Layers without cloud have neither base height nor type.
void clear_empty_layers(met_row row) noexcept
{
    for (const cloud_layer_cols& layer : cloud_layers) {
        if (std::fabs(row[layer.amount]) <= eps) {
            row[layer.height] = 0.0;
            row[layer.type] = 0.0;
        }
    }
}

}  // namespace

int radiation_sub_steps()
{
    if (!(met_global.ttflag == "2")) return 1;
    switch (met_global.ave_period) {
        case 16:
            return 4;
        case 17:
            return 6;
        case 18:
            return 8;
        case 19:
            return 12;
        case 20:
            return 24;
        default:
            return 1;
    }
}

void complete_radiation(int nlines, met_table& met, const position_site& site)
{
    const int nsub = radiation_sub_steps();
    for (int i = 1; i <= nlines; ++i) {
        const met_row row = met.record(i);
        double sum_total = 0.0, sum_direct = 0.0, sum_diffuse = 0.0, sum_ir = 0.0;
        for (int k = 1; k <= nsub; ++k) {
            double zen = row[met_col::zenith], az = row[met_col::azimuth];
            double tot = row[met_col::sw_total], dir = row[met_col::sw_direct],
                   dif = row[met_col::sw_diffuse];
            double ir = row[met_col::ir_down];
            if (is_missing(zen) || is_missing(az)) {
                sol_zen(row[met_col::year], row[met_col::day], row[met_col::hour] + k - 1,
                        row[met_col::minute], zen, az, site);
            }
            if (zen >= 90.0) {
                tot = dir = dif = 0.0;
            } else {
                complete_shortwave(row, zen, tot, dir, dif, site);
                sum_total += tot;
                sum_direct += dir;
                sum_diffuse += dif;
            }
            clear_empty_layers(row);
            if (is_missing(ir)) {
                model_infrared(row, ir, site);
            }
            sum_ir += ir;
            if (nsub == 1) {
                row[met_col::zenith] = zen;
                row[met_col::azimuth] = az;
            }
        }
        row[met_col::sw_total] = sum_total / nsub;
        row[met_col::sw_direct] = sum_direct / nsub;
        row[met_col::sw_diffuse] = sum_diffuse / nsub;
        row[met_col::ir_down] = sum_ir / nsub;
    }
}

}  // namespace zarbet
