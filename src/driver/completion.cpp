/*
 * Fills the gaps in the short-wave and infrared columns of each table row and averages both over
 * the row's sub-steps. For each sub-step it settles the sun's angles, completes total, direct and
 * diffuse short-wave, then estimates the infrared if that is missing. The order matters: the
 * short-wave model may replace the row's cloud columns, which the infrared estimate reads
 * afterwards.
 */
#include "driver/completion.hpp"

#include <array>
#include <cmath>

#include "common/convert.hpp"
#include "common/met_global.hpp"
#include "radiation/module_radiation.hpp"

namespace zarbet {

namespace {

bool missing(double x) noexcept
{
    return std::fabs(x - met_global.mflag) <= eps;
}

// Calls the insolation model for a row and stores back the cloud
// description it may have replaced.
void model_shortwave(double* row, double zen, double& tot, double& dir, double& dif)
{
    // Cloud types are kept as doubles in the row but the model takes integers, so they are
    // truncated here and written back after the call.
    std::array<int, 3> type{trunc_to_int(row[15]), trunc_to_int(row[18]), trunc_to_int(row[21])};
    std::array<double, 3> amt{row[13], row[16], row[19]};
    std::array<double, 3> hgt{row[14], row[17], row[20]};
    const double precip = row[11] + row[9];
    solflx(type, zen, row[1], precip, tot, amt, hgt, dir, dif);
    row[15] = type[0];
    row[18] = type[1];
    row[21] = type[2];
    row[13] = amt[0];
    row[16] = amt[1];
    row[19] = amt[2];
    row[14] = hgt[0];
    row[17] = hgt[1];
    row[20] = hgt[2];
}

// The three short-wave parts of a daytime sub-step, completed by the first
// rule that applies.
void complete_shortwave(double* row, double zen, double& tot, double& dir, double& dif)
{
    const bool has_tot = !missing(tot), has_dir = !missing(dir), has_dif = !missing(dif);
    if (has_tot) {
        // Three present parts stand only if they agree within 0.001. Otherwise total and direct
        // win: 500, 300 and 150 give a diffuse part of 200.
        if (has_dir && has_dif && std::fabs(tot - (dir + dif)) <= 0.001) return;
        if (has_dir) {
            dif = tot - dir;
            // A direct part above the total would leave a negative diffuse part, so the total
            // wins: total 200 and direct 250 become direct 200 and diffuse 0.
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
            model_shortwave(row, zen, tot, dir, dif);
        }
    } else if (has_dir && has_dif) {
        tot = dir + dif;
    } else {
        // Without a total, one part alone does not determine the others, so the model is called
        // here too.
        model_shortwave(row, zen, tot, dir, dif);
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

void complete_radiation(int nlines, met_table& met)
{
    const int nsub = radiation_sub_steps();
    for (int i = 1; i <= nlines; ++i) {
        double* row = met.row(i);
        double sum_total = 0.0, sum_direct = 0.0, sum_diffuse = 0.0, sum_ir = 0.0;
        for (int k = 1; k <= nsub; ++k) {
            // Read afresh from the row in each sub-step: the means are stored only after the loop,
            // so one sub-step's modelled values do not pass for observations in the next.
            double zen = row[28], az = row[29];
            double tot = row[22], dir = row[23], dif = row[24];
            double ir = row[26];
            if (missing(zen) || missing(az)) {
                // The first sub-step uses the hour as it stands: hour 8 with 4 sub-steps gives 8,
                // 9, 10 and 11.
                sol_zen(row[0], row[1], row[2] + k - 1, row[3], zen, az);
            }
            // Night overrides even observed values with zero. It adds nothing to the sums but
            // still counts in the divisor: daytime totals of 100 and 300 with two night sub-steps
            // average to 100.
            if (zen >= 90.0) {
                tot = dir = dif = 0.0;
            } else {
                complete_shortwave(row, zen, tot, dir, dif);
                sum_total += tot;
                sum_direct += dir;
                sum_diffuse += dif;
            }
            // Layers without cloud have neither base height nor type.
            for (int amt_col : {14, 17, 20}) {
                if (std::fabs(row[amt_col - 1]) <= eps) {
                    row[amt_col] = 0.0;
                    row[amt_col + 1] = 0.0;
                }
            }
            if (missing(ir)) {
                double emis = 0.0;
                emisatm(row[5], row[6], emis);
                double amt_mid = row[16], amt_high = row[19];
                dnirflx(emis, row[5], row[1], row[14], row[17], row[20], row[13], amt_mid, amt_high,
                        ir);
            }
            sum_ir += ir;
            // With several sub-steps the angles stay unstored; otherwise the second would find
            // those of the first and no longer compute its own.
            if (nsub == 1) {
                row[28] = zen;
                row[29] = az;
            }
        }
        row[22] = sum_total / nsub;
        row[23] = sum_direct / nsub;
        row[24] = sum_diffuse / nsub;
        row[26] = sum_ir / nsub;
    }
}

}  // namespace zarbet
