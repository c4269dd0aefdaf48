// Solar geometry and radiation models: stateless numerical routines. The
// site, its clock offset, ground albedo, missing flag and cloud climatology
// come from the position's site.
#pragma once

#include <array>
#include <cmath>

#include "common/met_config.hpp"
#include "common/position_site.hpp"

namespace zarbet {

// Rounded pi of the solar position, of its degree conversions and of the
// day angles; solflx converts the zenith angle with its own rounded factor,
// 0.017453292.
inline constexpr double rad_pi = 3.141592654;

// The clouds of one record at the three levels, in the order low, middle,
// high.
using level_values = std::array<double, 3>;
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

// Solar zenith and azimuth in degrees for a local date and clock time.
void sol_zen(double year, double day, double hour, double minute, double& zenith, double& azimuth,
             const position_site& site);

// The site's latitude in radians with its sine and cosine, the same for
// every solar position there: a pass over a position's records works them
// out once.
struct site_latitude {
    double phi, sin_phi, cos_phi;
};
[[nodiscard]] site_latitude latitude_of(const position_site& site);

// sol_zen with the site's latitude worked out beforehand.
void sol_zen(double year, double day, double hour, double minute, double& zenith, double& azimuth,
             const position_site& site, const site_latitude& latitude);

// Short-wave flux under the three cloud layers of sky on day iday of the
// year, with cosz the cosine of the zenith angle, precip the precipitation
// in m/h and albedo the ground's.
[[nodiscard]] insolation insol(int iday, double cosz, double precip, const cloud_sky& sky,
                               double albedo);

// Entry point of the insolation model at the site (its ground albedo and
// missing flag): the zenith angle in degrees, day of the year, precipitation
// in mm/h. The flux's total is observed_total unless that is missing, then
// the model's; its split is the model's, rescaled to an observed total.
[[nodiscard]] insolation solflx(const cloud_sky& sky, double zenith, double day, double precip,
                                double observed_total, const position_site& site);

// Base heights (km) of the three layers: a given height, or the
// climatological one of the site's table for a layer with cloud whose
// height is missing, or 0; latitude is the site's.
[[nodiscard]] level_values cloudbase(double day, double latitude, const level_values& height,
                                     const level_values& amount, const position_site& site);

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

// The climatological base heights that cloudbase gives a layer with cloud
// and no height, for every layer and season and latitude-band column.
void cloud_climatology(double latitude, double (&height)[3][4]);

// The site with the climatological cloud base heights of its latitude.
[[nodiscard]] position_site with_cloud_climate(position_site site);

// Clear-sky emissivity of the atmosphere.
void emisatm(double t_air, double rel_hum, double& emis_atm);

// Downwelling infrared flux at the ground and the effective cover of each
// layer: the part of its amount that the layers below leave visible.
struct downwelling_infrared {
    double ir_down = 0.0;      // W/m2
    level_values effective{};  // fraction 0 to 1, low, middle, high
};

// From the clear-sky emissivity, the air temperature (degrees Celsius), the
// day of the year and the clouds' base heights and amounts.
[[nodiscard]] downwelling_infrared dnirflx(double emis_atm, double t_air, double day,
                                           const level_values& height, const level_values& amount,
                                           const position_site& site);

}  // namespace zarbet
