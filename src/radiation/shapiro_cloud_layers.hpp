// Short-wave radiation at the ground under three cloud layers: the layer
// model of Shapiro (1987), "A simple model for the calculation of the flux
// of direct and diffuse solar radiation through the atmosphere",
// AFGL-TR-87-0200 (cloud weights from the cover and the sun's height,
// reflectance and transmittance cubic in cos Z), with a solar constant of
// 1369.2 W/m2 and the sun's distance by the day of the year.
#pragma once

#include <array>

#include "common/position_site.hpp"
#include "radiation/cloud_base.hpp"

namespace zarbet {

// The clouds of one record at the three levels, in the order low, middle,
// high.
struct cloud_sky {
    std::array<int, 3> type{};  // WMO cloud-type code figure; 0: no cloud
    level_values amount{};      // cover, fraction 0 to 1
    level_values height{};      // base height, km
};

// Short-wave flux on a horizontal surface at the ground.
struct shortwave_flux {
    double total = 0.0;    // W/m2
    double direct = 0.0;   // W/m2, beam
    double diffuse = 0.0;  // W/m2
};

// What the insolation model gives: the flux, and the sky it used, which is
// the sky given unless precipitation under a sky without cloud made it use
// an overcast of its own (own_overcast).
struct insolation {
    shortwave_flux flux;
    cloud_sky sky;
    bool own_overcast = false;
};

// Short-wave flux under the three cloud layers of sky on day iday of the
// year (1 to 366, for the sun's distance), with cosz the cosine of the
// zenith angle (0 to 1; at or below 0 no flux), precip the precipitation in
// m/h (above 0: every layer overcast) and albedo the ground's (0 to 1):
// each layer's reflectance and transmittance by Shapiro's cubics in cos Z
// weighted by the cloud cover, the layers joined by the exact solution for
// multiple reflection between them and the ground.
[[nodiscard]] insolation insol(int iday, double cosz, double precip, const cloud_sky& sky,
                               double albedo);
// The square of the sun's distance factor on day iday, 1.0001399 +
// 0.0167261 cos(2 pi (iday - 2) / 365.242): what insol scales the solar
// constant by.
[[nodiscard]] double sun_distance_squared(int iday) noexcept;
// insol with that factor of its day given: the same for every record of
// a day.
[[nodiscard]] insolation insol_at_distance(double distance_squared, double cosz, double precip,
                                           const cloud_sky& sky, double albedo);

// Entry point of the insolation model at the site (its ground albedo and
// missing flag): the zenith angle in degrees, day of the year, precipitation
// in mm/h. The flux's total is observed_total unless that is missing, then
// the model's; its split is the model's, rescaled to an observed total.
[[nodiscard]] insolation solflx(const cloud_sky& sky, double zenith, double day, double precip,
                                double observed_total, const position_site& site);

// The total solflx gives when the observed total is missing: the model's own,
// without the split; distance_squared is sun_distance_squared of the day.
[[nodiscard]] double solflx_total(const cloud_sky& sky, double zenith, double distance_squared,
                                  double precip, const position_site& site);

}  // namespace zarbet
