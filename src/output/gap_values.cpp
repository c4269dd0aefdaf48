#include "output/gap_values.hpp"

#include <array>
#include <cmath>

#include "common/missing.hpp"
#include "output/gap_clock.hpp"
#include "output/met_block.hpp"
#include "radiation/module_radiation.hpp"
#include "radiation/record_radiation.hpp"

namespace zarbet {

namespace {

// Type codes and the snow density are carried from the last record, never
// interpolated.
bool is_repeated_code(met_col c) noexcept
{
    return c == met_col::precip_type || c == met_col::precip2_type || c == met_col::low_type ||
           c == met_col::mid_type || c == met_col::high_type || c == met_col::snow_density;
}

// Repeat start: the kept record one step after the latest one at the same
// time of day as record nkeep; 0 when there is none.
long long repeat_start(const earlier_records& kept, long long nkeep) noexcept
{
    const const_met_row last = kept.record(nkeep);
    const double tod_last = last[met_col::hour] + last[met_col::minute] / 60.0;
    for (long long j = nkeep - 1; j >= 1; --j) {
        const const_met_row r = kept.record(j);
        if (std::fabs(r[met_col::hour] + r[met_col::minute] / 60.0 - tod_last) <= eps) return j + 1;
    }
    return 0;
}

// The meteorology of gap record j: the kept record repeat when there is one,
// else the code columns of the last record and a linear ramp from the last
// record towards the first new one.
struct gap_weather {
    const earlier_records& kept;
    const_met_row last, first;
    double flag;
    double weight_den;  // ngap + 1

    void fill(met_row rec, prov_row code, long long j, long long repeat) const noexcept
    {
        const double dj = static_cast<double>(j);
        // Every column of the table: the highest raw-column index has nothing
        // to do with which table columns a record holds, and bounding by it
        // would leave the temperature of a narrow raw file missing in every gap.
        for (int n = number(met_col::pressure); n <= met_ncol; ++n) {
            const met_col c = met_col_at(n);
            if (c == met_col::zenith || c == met_col::azimuth) continue;
            const bool coded = c <= prov_last;
            if (repeat != 0) {
                rec[c] = kept.record(repeat)[c];
                // A repeated missing value stays missing.
                if (coded && is_missing(rec[c], flag)) code[c] = prov::missing;
            } else if (is_repeated_code(c)) {
                rec[c] = last[c];
            } else if (is_missing(last[c], flag) || is_missing(first[c], flag)) {
                rec[c] = flag;  // no ramp from or towards a missing value
                if (coded) code[c] = prov::missing;
            } else {
                rec[c] = last[c] + (first[c] - last[c]) * dj / weight_den;
            }
        }
        rec[met_col::snow_depth] = flag;  // snow depth is left to the model
        code[met_col::snow_depth] = prov::missing;
    }
};

// Precipitation type from the amount; a fixed 0 C separates snow.
void set_precip_types(met_row rec) noexcept
{
    rec[met_col::precip_type] = std::fabs(rec[met_col::precip]) <= eps
                                    ? 1.0
                                    : (rec[met_col::temperature] <= 0.0 ? 3.0 : 2.0);
    rec[met_col::precip2_type] = std::fabs(rec[met_col::precip2]) <= eps ? 1.0 : 3.0;
}

// Solar position, short-wave and downwelling infrared of a synthesised record.
void fill_radiation(met_row rec, prov_row code, const position_site& site)
{
    const solar_angles sun = sol_zen(rec[met_col::year], rec[met_col::day], rec[met_col::hour],
                                     rec[met_col::minute], site);
    rec[met_col::zenith] = sun.zenith;
    rec[met_col::azimuth] = sun.azimuth;
    // Every flux is modelled here, whatever the ramps left.
    for (const met_col c : {met_col::sw_total, met_col::sw_direct, met_col::sw_diffuse,
                            met_col::sw_up, met_col::ir_down, met_col::zenith, met_col::azimuth}) {
        code[c] = prov::gap;
    }
    if (rec[met_col::zenith] >= 90.0) {
        rec[met_col::sw_total] = rec[met_col::sw_direct] = rec[met_col::sw_diffuse] =
            rec[met_col::sw_up] = 0.0;
    } else {
        rec[met_col::sw_total] = rec[met_col::sw_direct] = rec[met_col::sw_diffuse] =
            rec[met_col::sw_up] = site.mflag;
        code[met_col::sw_up] = prov::missing;
        model_shortwave(rec, rec[met_col::zenith], rec[met_col::sw_total], rec[met_col::sw_direct],
                        rec[met_col::sw_diffuse], site);
        if (rec[met_col::sw_total] == 0.0) {
            rec[met_col::sw_up] = 0.0;
            code[met_col::sw_up] = prov::gap;
        }
    }
    model_infrared(rec, rec[met_col::ir_down], site);
}

}  // namespace

void write_gap(const earlier_records& kept, long long nkeep, long long ngap, const_met_row first,
               double timstep, const position_site& site, record_sink& sink)
{
    const double flag = site.mflag;
    const const_met_row last = kept.record(nkeep);
    const long long irep0 = repeat_start(kept, nkeep);
    const gap_clock clock(last, timstep);
    const gap_weather weather{kept, last, first, flag, static_cast<double>(ngap + 1)};
    std::array<double, met_ncol> values{};
    const met_row rec(values.data());
    std::array<prov, prov_ncol> codes{};
    const prov_row code(codes.data());
    long long irep = irep0;
    for (long long j = 1; j <= ngap; ++j) {
        values.fill(flag);
        codes.fill(prov::gap);
        clock.set_time(j, rec);
        weather.fill(rec, code, j, irep);
        set_precip_types(rec);
        // The precipitation types follow from the amounts, whatever they were.
        code[met_col::precip_type] = code[met_col::precip2_type] = prov::gap;
        fill_radiation(rec, code, site);
        if (irep != 0 && ++irep > nkeep) irep = irep0;
        sink.record(rec, code);
    }
}

}  // namespace zarbet
