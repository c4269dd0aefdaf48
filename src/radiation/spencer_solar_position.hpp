// The solar position from the day of the year and the clock: declination
// and equation of time by the Fourier series of Spencer (1971), "Fourier
// series representation of the position of the sun", Search 2(5), 172,
// equations for delta and E_t; hour angle, zenith and azimuth by spherical
// trigonometry.
#pragma once

#include "common/position_site.hpp"

namespace zarbet {

// Rounded pi of the solar position, of its degree conversions and of the
// day angles; solflx converts the zenith angle with its own rounded factor,
// 0.017453292.
inline constexpr double rad_pi = 3.141592654;

// Where the sun stands, in degrees: the zenith angle, 0 (overhead) to 180,
// and the azimuth clockwise from north, 0 to 360, 180 at solar noon in
// both hemispheres (0 when the sun is overhead or the site at a pole).
struct solar_angles {
    double zenith = 0.0;
    double azimuth = 0.0;
};

// The site's latitude in radians with its sine and cosine, the same for
// every solar position there: a pass over a position's records works them
// out once.
struct site_latitude {
    double phi, sin_phi, cos_phi;
};
[[nodiscard]] site_latitude latitude_of(const position_site& site);

// The sun at a local date and clock time: year (its leap years set the day
// angle), day of the year 1 to 366, hour 0 to 24 (24 is hour 0 of the same
// day; fractions and values beyond the day are taken as they are) and
// minute; the clock is the site's (timeoffset hours behind GMT), at its
// longitude (degrees east) and latitude (degrees north, -90 to 90).
[[nodiscard]] solar_angles sol_zen(double year, double day, double hour, double minute,
                                   const position_site& site);

// sol_zen with the site's latitude worked out beforehand.
[[nodiscard]] solar_angles sol_zen(double year, double day, double hour, double minute,
                                   const position_site& site, const site_latitude& latitude);

}  // namespace zarbet
