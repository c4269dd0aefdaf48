// Solar geometry and radiation models: stateless numerical routines. The
// site, its clock offset, ground albedo, missing flag and cloud climatology
// come from the position's site.
#pragma once

#include <array>
#include <cmath>

#include "common/met_config.hpp"
#include "common/position_site.hpp"

namespace zarbet {

// Rounded pi used for every conversion in this module.
inline constexpr double rad_pi = 3.141592654;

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

// Short-wave flux under three cloud layers (low, middle, high); true when
// precipitation under a sky without cloud made it replace the cloud
// description by an overcast of its own. albedo: of the ground.
bool insol(int iday, std::array<int, 3>& cloud_type, double cosz, double precip,
           std::array<double, 3>& cloud_hgt, std::array<double, 3>& cloud_amt, double& solar_total,
           double& solar_direct, double& solar_diffuse, double albedo);

// Entry point of the insolation model; splits an observed or modelled total.
// True when insol replaced the cloud description.
bool solflx(std::array<int, 3>& cloud_type, double zenith, double day, double precip,
            double& solar_total, std::array<double, 3>& cloud_amt, std::array<double, 3>& cloud_hgt,
            double& solar_direct, double& solar_diffuse, const position_site& site);

// Climatological cloud base heights for layers whose height is missing,
// taken from the site's table; latitude is the site's.
void cloudbase(double day, double latitude, double hgt_low, double hgt_mid, double hgt_high,
               double amt_low, double amt_mid, double amt_high, double& base_low, double& base_mid,
               double& base_high, const position_site& site);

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

// Downwelling infrared flux at the ground; amt_mid and amt_high are
// replaced by their effective covers.
void dnirflx(double emis_atm, double t_air, double day, double hgt_low, double hgt_mid,
             double hgt_high, double amt_low, double& amt_mid, double& amt_high, double& ir_down,
             const position_site& site);

}  // namespace zarbet
