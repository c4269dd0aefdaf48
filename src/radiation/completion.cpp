#include "radiation/completion.hpp"

#include <cmath>

#include "common/met_config.hpp"
#include "common/missing.hpp"
#include "radiation/module_radiation.hpp"
#include "radiation/record_radiation.hpp"

namespace zarbet {

namespace {

// The codes of the three short-wave parts of one sub-step.
struct shortwave_codes {
    prov tot, dir, dif;
};

void modelled_clouds(prov_row code) noexcept
{
    for (const cloud_layer_cols& layer : cloud_layers) {
        code[layer.amount] = code[layer.height] = code[layer.type] = prov::modelled;
    }
}

// The codes of the three parts as ingestion set them.
shortwave_codes given_codes(const_prov_row code) noexcept
{
    return {code[met_col::sw_total], code[met_col::sw_direct], code[met_col::sw_diffuse]};
}

void model_shortwave_coded(met_row row, prov_row code, double zen, double& tot, double& dir,
                           double& dif, const position_site& site)
{
    if (model_shortwave(row, zen, tot, dir, dif, site)) modelled_clouds(code);
}

// One part of the short-wave total known: the other is the rest; a rest
// of about zero or less leaves the whole total to the known part.
void rest_of_total(double tot, double& known, double& rest, prov& c_known, prov& c_rest) noexcept
{
    rest = tot - known;
    c_rest = prov::derived;
    if (rest < eps) {
        rest = 0.0;
        known = tot;
        c_known = prov::derived;
    }
}

// The three short-wave parts of a daytime sub-step, completed by the first
// rule that applies, and their codes. The codes are read after the model
// ran, so that none is held across its call.
shortwave_codes complete_shortwave(met_row row, prov_row code, double zen, double& tot, double& dir,
                                   double& dif, const position_site& site)
{
    const double flag = site.mflag;
    const bool has_tot = !is_missing(tot, flag), has_dir = !is_missing(dir, flag),
               has_dif = !is_missing(dif, flag);
    if (has_tot) {
        shortwave_codes c = given_codes(code);
        if (has_dir && has_dif && std::fabs(tot - (dir + dif)) <= 0.001) return c;
        if (has_dir) {
            rest_of_total(tot, dir, dif, c.dir, c.dif);
        } else if (has_dif) {
            rest_of_total(tot, dif, dir, c.dif, c.dir);
        } else {
            model_shortwave_coded(row, code, zen, tot, dir, dif, site);
            return {code[met_col::sw_total], prov::modelled, prov::modelled};
        }
        return c;
    }
    if (has_dir && has_dif) {
        tot = dir + dif;
        return {prov::derived, code[met_col::sw_direct], code[met_col::sw_diffuse]};
    }
    model_shortwave_coded(row, code, zen, tot, dir, dif, site);
    return {prov::modelled, prov::modelled, prov::modelled};
}

// At night the three parts are 0: a value read from the raw file (observed,
// or the total of observed parts) that the night rule overrules is
// replaced; a value it leaves as it was, or a missing one, is the model's.
prov night_code(prov given, double v, double flag) noexcept
{
    const bool from_raw = given == prov::observed || given == prov::derived;
    return from_raw && !is_missing(v, flag) && v != 0.0 ? prov::replaced : prov::modelled;
}

shortwave_codes night_codes(const_prov_row code, double tot, double dir, double dif,
                            double flag) noexcept
{
    return {night_code(code[met_col::sw_total], tot, flag),
            night_code(code[met_col::sw_direct], dir, flag),
            night_code(code[met_col::sw_diffuse], dif, flag)};
}

// Downwelling infrared of a sub-step, modelled when missing, and its code.
prov complete_infrared(const_met_row row, const_prov_row code, double& ir,
                       const position_site& site)
{
    if (!is_missing(ir, site.mflag)) return code[met_col::ir_down];
    model_infrared(row, ir, site);
    return prov::modelled;
}

// Layers without cloud have neither base height nor type: worked out from
// the amount when it is observed or derived, a fixed value otherwise.
void clear_empty_layers(met_row row, prov_row code) noexcept
{
    for (const cloud_layer_cols& layer : cloud_layers) {
        if (std::fabs(row[layer.amount]) <= eps) {
            row[layer.height] = 0.0;
            row[layer.type] = 0.0;
            const prov a = code[layer.amount];
            code[layer.height] = code[layer.type] =
                a == prov::observed || a == prov::derived ? prov::derived : prov::defaulted;
        }
    }
}

// A value averaged over sub-steps keeps its code when every sub-step gave
// it the same one; a mix of day and night or of rules is the model's.
void merge_code(prov& merged, prov c, int k) noexcept
{
    if (k == 1) {
        merged = c;
    } else if (merged != c) {
        merged = prov::modelled;
    }
}

}  // namespace

int radiation_sub_steps(const met_config& config)
{
    if (!(config.ttflag == "2")) return 1;
    switch (config.ave_period) {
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

void complete_radiation(const met_config& config, int nlines, met_table& met,
                        const position_site& site)
{
    prov_table codes(met.rows());
    complete_radiation(config, nlines, met, site, codes);
}

void complete_radiation(const met_config& config, int nlines, met_table& met,
                        const position_site& site, prov_table& codes)
{
    const int nsub = radiation_sub_steps(config);
    // Held apart: a value the rows cannot overwrite.
    const double flag = site.mflag;
    const site_latitude latitude = latitude_of(site);
    for (int i = 1; i <= nlines; ++i) {
        const met_row row = met.record(i);
        const prov_row code = codes.record(i);
        double sum_total = 0.0, sum_direct = 0.0, sum_diffuse = 0.0, sum_ir = 0.0;
        shortwave_codes merged{};
        prov merged_ir = prov::missing;
        for (int k = 1; k <= nsub; ++k) {
            double zen = row[met_col::zenith], az = row[met_col::azimuth];
            double tot = row[met_col::sw_total], dir = row[met_col::sw_direct],
                   dif = row[met_col::sw_diffuse];
            double ir = row[met_col::ir_down];
            if (is_missing(zen, flag) || is_missing(az, flag)) {
                const solar_angles sun =
                    sol_zen(row[met_col::year], row[met_col::day], row[met_col::hour] + k - 1,
                            row[met_col::minute], site, latitude);
                zen = sun.zenith;
                az = sun.azimuth;
                // Only a record of one sub-step keeps its angles.
                if (nsub == 1) code[met_col::zenith] = code[met_col::azimuth] = prov::modelled;
            }
            // By night the three parts are zero: they add nothing to the sums.
            const bool night = zen >= 90.0;
            shortwave_codes c{prov::modelled, prov::modelled, prov::modelled};
            if (night) {
                c = night_codes(code, tot, dir, dif, flag);
            } else {
                c = complete_shortwave(row, code, zen, tot, dir, dif, site);
                sum_total += tot;
                sum_direct += dir;
                sum_diffuse += dif;
            }
            merge_code(merged.tot, c.tot, k);
            merge_code(merged.dir, c.dir, k);
            merge_code(merged.dif, c.dif, k);
            clear_empty_layers(row, code);
            merge_code(merged_ir, complete_infrared(row, code, ir, site), k);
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
        code[met_col::sw_total] = merged.tot;
        code[met_col::sw_direct] = merged.dir;
        code[met_col::sw_diffuse] = merged.dif;
        code[met_col::ir_down] = merged_ir;
    }
}

}  // namespace zarbet
