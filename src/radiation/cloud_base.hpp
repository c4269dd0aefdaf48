// Cloud base heights: a layer's given height, or for a layer with cloud and
// no height the climatological one of the site's latitude and the season,
// p1 - p2 (1 - |cos((latitude - p4) p3)|) km with the coefficients of the
// layer, the half year and the latitude band. A fit whose published source
// is not recorded with the model; the values are the model's own.
#pragma once

#include <array>
#include <cmath>

#include "common/met_config.hpp"
#include "common/position_site.hpp"

namespace zarbet {

// A value per cloud level, in the order low, middle, high.
using level_values = std::array<double, 3>;

// The radiation routines' own missing test, wider than the one of the
// other stages: within 0.00001 of the flag, that is (x - flag) * 100000
// truncates to 0 (tested as |.| < 1, which is the same, without trunc).
[[nodiscard]] inline bool near_missing_flag(double x, double flag) noexcept
{
    return std::fabs((x - flag) * 100000.0) < 1.0;
}

// A layer whose base height h is missing (near the site's flag) and that has
// cloud: cloudbase gives it the climatological height. Inline: ingestion
// asks it for every layer of every record.
[[nodiscard]] inline bool cloud_base_from_climate(double h, double amt,
                                                  const position_site& site) noexcept
{
    return amt > eps && near_missing_flag(h, site.mflag);
}

// The climatological base heights (km, 0 to 7) that cloudbase gives a
// layer with cloud and no height, for every layer and season and
// latitude-band column, at a latitude in degrees north.
void cloud_climatology(double latitude, double (&height)[3][4]);

// The site with the climatological cloud base heights of its latitude.
[[nodiscard]] position_site with_cloud_climate(position_site site);

// Base heights (km) of the three layers on day of the year day (winter in
// the north before day 65 or from day 331, in the south from day 151 to
// 249): a given height, or the climatological one of the site's table for
// a layer with cloud (amount above 0) whose height is missing, or 0;
// latitude is the site's, degrees north.
[[nodiscard]] level_values cloudbase(double day, double latitude, const level_values& height,
                                     const level_values& amount, const position_site& site);

}  // namespace zarbet
