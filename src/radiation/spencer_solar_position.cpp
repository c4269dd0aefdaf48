#include "radiation/spencer_solar_position.hpp"

#include <algorithm>
#include <cmath>

#include "common/calendar.hpp"
#include "common/met_config.hpp"

namespace zarbet {

namespace {

constexpr double deg_to_rad = 0.017453292522222223;       // rad_pi / 180
constexpr double rad_to_deg = 57.29577950560105;          // 180 / rad_pi
constexpr double day_angle_common = 0.01721420632328767;  // 2 rad_pi / 365
constexpr double day_angle_leap = 0.017167172972677596;   // 2 rad_pi / 366

static_assert(deg_to_rad == rad_pi / 180.0 && rad_to_deg == 180.0 / rad_pi);
static_assert(day_angle_common == 2.0 * rad_pi / 365.0 && day_angle_leap == 2.0 * rad_pi / 366.0);

double clamp_unit(double x)
{
    return std::clamp(x, -1.0, 1.0);
}

}  // namespace

site_latitude latitude_of(const position_site& site)
{
    const double phi = site.lat * deg_to_rad;
    return {phi, std::sin(phi), std::cos(phi)};
}

solar_angles sol_zen(double year, double day, double hour, double minute, const position_site& site)
{
    return sol_zen(year, day, hour, minute, site, latitude_of(site));
}

// Declination and equation of time: Fourier series of Spencer (1971); hour
// angle, zenith and azimuth from spherical trigonometry.
solar_angles sol_zen(double year, double day, double hour, double minute, const position_site& site,
                     const site_latitude& latitude)
{
    solar_angles out;

    // Hour 24 is hour 0 of the same day.
    double f = 0.0;
    double m = 0.0;
    if (std::abs(hour - 24.0) <= eps) {
        f = -0.5;
        m = 0.0;
    } else {
        f = (hour - 12.0) / 24.0;
        m = 60.0 * hour;
    }

    const double day_angle = is_leap_year(year) ? day_angle_leap : day_angle_common;

    // Spencer's day angle Gamma, in radians, and his series for the
    // declination (radians) and the equation of time (minutes).
    const double g = (f + day - 1.0) * day_angle;
    const double decl = 0.006918 - 0.399912 * std::cos(g) + 0.070257 * std::sin(g) -
                        0.006758 * std::cos(2.0 * g) + 0.000907 * std::sin(2.0 * g) -
                        0.002697 * std::cos(3.0 * g) + 0.00148 * std::sin(3.0 * g);
    const double eqtime = 229.18 * (0.000075 + 0.001868 * std::cos(g) - 0.032077 * std::sin(g) -
                                    0.014615 * std::cos(2.0 * g) - 0.040849 * std::sin(2.0 * g));

    const double t = 60.0 * site.timeoffset + 4.0 * site.mlong + minute + m + eqtime;
    const double h = (t / 4.0 - 180.0) * deg_to_rad;

    const double phi = latitude.phi;
    // Rounding can carry cos Z or c just outside [-1, 1].
    const double cosz = clamp_unit(std::cos(decl) * latitude.cos_phi * std::cos(h) +
                                   std::sin(decl) * latitude.sin_phi);
    const double z = std::acos(cosz);
    out.zenith = z * rad_to_deg;

    // Sun at the zenith or a site at a pole: the azimuth is undefined, A = 0.
    const double denom = std::sin(z) * latitude.cos_phi;
    double a = 0.0;
    if (denom != 0.0) {
        const double c = clamp_unit((cosz * latitude.sin_phi - std::sin(decl)) / denom);
        a = std::acos(c) * rad_to_deg;
    }

    // The noon sun is at 180 in both hemispheres.
    if (phi >= 0.0) {
        out.azimuth = h < 0.0 ? 180.0 - a : 180.0 + a;
    } else {
        out.azimuth = h < 0.0 ? a : 360.0 - a;
    }
    return out;
}

}  // namespace zarbet
