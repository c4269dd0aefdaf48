// Downwelling long-wave (infrared) radiation at the ground: the clear-sky
// emissivity of Brutsaert (1975), "On a derivable formula for long-wave
// radiation from clear skies", Water Resources Research 11(5), 742-744,
// eps = 1.24 (e/T)^(1/7) with e in mb and T in K, the vapour pressure from a
// Clausius-Clapeyron relation whose latent heat falls linearly with
// temperature, and for no vapour the quadratic form of Idso (1981); then
// the Stefan-Boltzmann emission of the air plus an emission of each cloud
// layer that falls with its base height.
#pragma once

#include "common/position_site.hpp"
#include "radiation/cloud_base.hpp"

namespace zarbet {

// Clear-sky emissivity of the atmosphere (dimensionless, about 0.65 to 1)
// at air temperature t_air (degrees Celsius) and relative humidity rel_hum
// (percent, 0 to 100).
[[nodiscard]] double emisatm(double t_air, double rel_hum);

// Downwelling infrared flux at the ground and the effective cover of each
// layer: the part of its amount that the layers below leave visible.
struct downwelling_infrared {
    double ir_down = 0.0;      // W/m2
    level_values effective{};  // fraction 0 to 1, low, middle, high
};

// From the clear-sky emissivity, the air temperature (degrees Celsius), the
// day of the year and the clouds' base heights (km, or the missing flag)
// and amounts (fractions 0 to 1): the air's emission, not reduced by the
// clouds, plus each layer's effective cover times 94 - 5.8 z W/m2 at base
// height z km (the heights filled by cloudbase).
[[nodiscard]] downwelling_infrared dnirflx(double emis_atm, double t_air, double day,
                                           const level_values& height, const level_values& amount,
                                           const position_site& site);

}  // namespace zarbet
