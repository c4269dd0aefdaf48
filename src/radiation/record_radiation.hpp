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

// The clouds of a record as the short-wave model takes them: the types'
// whole-number parts, the amounts and heights.
[[nodiscard]] inline cloud_sky sky_of(const_met_row row) noexcept
{
    cloud_sky sky;
    for (std::size_t k = 0; k < cloud_layers.size(); ++k) {
        sky.type[k] = trunc_to_int(row[cloud_layers[k].type]);
    }
    sky.amount = layer_values(row, &cloud_layer_cols::amount);
    sky.height = layer_values(row, &cloud_layer_cols::height);
    return sky;
}

// Short-wave flux under the record's clouds: solflx with the record's cloud
// types (whole-number parts), amounts and heights, its day and both
// precipitation amounts; total is the observed total or the missing flag.
// The cloud description solflx used is stored back into the record; true
// when it was an overcast of the model's own (precipitation under a sky
// without cloud).
inline bool model_shortwave(met_row row, double zenith, double& total, double& direct,
                            double& diffuse, const position_site& site)
{
    const cloud_sky sky = sky_of(row);
    const double precip = row[met_col::precip] + row[met_col::precip2];
    const insolation m = solflx(sky, zenith, row[met_col::day], precip, total, site);
    total = m.flux.total;
    direct = m.flux.direct;
    diffuse = m.flux.diffuse;
    for (std::size_t k = 0; k < cloud_layers.size(); ++k) {
        row[cloud_layers[k].type] = static_cast<double>(m.sky.type[k]);
        row[cloud_layers[k].amount] = m.sky.amount[k];
        row[cloud_layers[k].height] = m.sky.height[k];
    }
    return m.own_overcast;
}

// The total model_shortwave gives the record when its total is missing,
// leaving the record as it is; distance_squared is sun_distance_squared of
// the record's day (its whole-number part).
[[nodiscard]] inline double modelled_shortwave_total(const_met_row row, double zenith,
                                                     double distance_squared,
                                                     const position_site& site)
{
    return solflx_total(sky_of(row), zenith, distance_squared,
                        row[met_col::precip] + row[met_col::precip2], site);
}

// Downwelling infrared from the record's air temperature, humidity and
// clouds; the record keeps its cloud amounts.
inline void model_infrared(const_met_row row, double& ir_down, const position_site& site)
{
    const double emis = emisatm(row[met_col::temperature], row[met_col::humidity]);
    ir_down = dnirflx(emis, row[met_col::temperature], row[met_col::day],
                      layer_values(row, &cloud_layer_cols::height),
                      layer_values(row, &cloud_layer_cols::amount), site)
                  .ir_down;
}

}  // namespace zarbet
