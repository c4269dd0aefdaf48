// The radiation models applied to one met record, as the completion pass and
// the gap records of a continued file call them. Inline: the completion pass
// calls them for every record.
#pragma once

#include <array>
#include <cstddef>

#include "common/convert.hpp"
#include "common/met_columns.hpp"
#include "common/position_site.hpp"
#include "radiation/module_radiation.hpp"

namespace zarbet {

// Short-wave flux under the record's clouds: solflx with the record's cloud
// types (whole-number parts), amounts and heights, its day and both
// precipitation amounts. The cloud description solflx may replace is stored
// back into the record; true when it replaced them (precipitation under a
// sky without cloud).
inline bool model_shortwave(met_row row, double zenith, double& total, double& direct,
                            double& diffuse, const position_site& site)
{
    std::array<int, 3> type{};
    std::array<double, 3> amt{}, hgt{};
    for (std::size_t k = 0; k < cloud_layers.size(); ++k) {
        type[k] = trunc_to_int(row[cloud_layers[k].type]);
        amt[k] = row[cloud_layers[k].amount];
        hgt[k] = row[cloud_layers[k].height];
    }
    const double precip = row[met_col::precip] + row[met_col::precip2];
    const bool fills =
        solflx(type, zenith, row[met_col::day], precip, total, amt, hgt, direct, diffuse, site);
    for (std::size_t k = 0; k < cloud_layers.size(); ++k) {
        row[cloud_layers[k].type] = static_cast<double>(type[k]);
        row[cloud_layers[k].amount] = amt[k];
        row[cloud_layers[k].height] = hgt[k];
    }
    return fills;
}

// Downwelling infrared from the record's air temperature, humidity and
// clouds; the record keeps its cloud amounts (dnirflx gets copies).
inline void model_infrared(const_met_row row, double& ir_down, const position_site& site)
{
    double emis = 0.0;
    emisatm(row[met_col::temperature], row[met_col::humidity], emis);
    double amt_mid = row[met_col::mid_amount];
    double amt_high = row[met_col::high_amount];
    dnirflx(emis, row[met_col::temperature], row[met_col::day], row[met_col::low_height],
            row[met_col::mid_height], row[met_col::high_height], row[met_col::low_amount], amt_mid,
            amt_high, ir_down, site);
}

}  // namespace zarbet
