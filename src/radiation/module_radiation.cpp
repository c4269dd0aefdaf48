// Solar position, short-wave flux under clouds, cloud base heights and
// downwelling infrared.
#include "radiation/module_radiation.hpp"

#include <algorithm>
#include <cmath>

#include "common/calendar.hpp"
#include "common/convert.hpp"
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

// ---- Insolation tables -------------------------------------------------------

// The tables wt, r2, t2, rclr and tclr are the coefficients of the layer
// model of Shapiro (1987), "A simple model for the calculation of the flux
// of direct and diffuse solar radiation through the atmosphere",
// AFGL-TR-87-0200: cloud weights from the cover and the sun's height,
// reflectance and transmittance cubic in cos Z.

// Cloud weight coefficients a1..a6, one row per cloud class 1..4.
constexpr double wt[4][6] = {
    {0.675, -3.432, 1.929, 0.842, 2.693, -1.354},
    {1.552, -1.957, -1.762, 2.067, 0.448, 0.932},
    {1.429, -1.207, -2.008, 0.853, 0.324, 1.582},
    {1.512, -1.176, -2.16, 1.42, -0.032, 1.422},
};

// Cloudy reflectance, cubic in cos Z, one row per class.
constexpr double r2[4][4] = {
    {0.25674, -0.18077, -0.21961, 0.25272},
    {0.42111, -0.04002, -0.51833, 0.4054},
    {0.61394, -0.01469, -0.174, 0.14215},
    {0.69143, -0.14419, -0.051, 0.06682},
};

// Cloudy transmittance, cubic in cos Z, one row per class.
constexpr double t2[4][4] = {
    {0.63547, 0.35229, 0.08709, -0.22902},
    {0.43562, 0.26094, 0.36428, -0.38556},
    {0.23865, 0.20143, -0.01183, -0.07892},
    {0.15785, 0.3241, -0.14458, 0.01457},
};

// Clear-air reflectance and transmittance of the high, middle, low layer.
constexpr double rclr[3][4] = {
    {0.12395, -0.34765, 0.39478, -0.14627},
    {0.15325, -0.3962, 0.42095, -0.142},
    {0.15946, -0.42185, 0.488, -0.18492},
};
constexpr double tclr[3][4] = {
    {0.76977, 0.49407, -0.44647, 0.11558},
    {0.69318, 0.68227, -0.64289, 0.1791},
    {0.68679, 0.71012, -0.71463, 0.22339},
};

constexpr double solar_constant = 1369.2;                 // W/m2
constexpr double orbit_day_angle = 0.017202800630814637;  // 2 rad_pi / 365.242 per day
static_assert(orbit_day_angle == 2.0 * rad_pi / 365.242);
constexpr double solflx_deg_to_rad = 0.017453292;
constexpr double split_tolerance = 0.001;  // W/m2
constexpr double overcast_amount = 0.5;

double cubic(const double (&c)[4], double mu, double mu2, double mu3)
{
    return c[0] + c[1] * mu + c[2] * mu2 + c[3] * mu3;
}

struct layer_optics {
    double r, t, d;
};

// Reflectance, transmittance and direct transmission of one layer (0 high,
// 1 middle, 2 low) of class k (0 clear, 1..4) and amount n.
layer_optics layer(int level, int k, double n, double mu)
{
    const double mu2 = mu * mu;
    const double mu3 = mu * mu * mu;
    const double rc = cubic(rclr[level], mu, mu2, mu3);
    const double tc = cubic(tclr[level], mu, mu2, mu3);
    layer_optics o{rc, tc, 0.0};
    if (k != 0) {
        const double* a = wt[k - 1];
        const double w = n * (a[0] + a[1] * mu + a[4] * mu2 + n * (a[2] + a[3] * mu + a[5] * n));
        const double r_cloud = w > 0.0 ? w * cubic(r2[k - 1], mu, mu2, mu3) : 0.0;
        const double t_cloud = w > 0.0 ? w * cubic(t2[k - 1], mu, mu2, mu3) : 0.0;
        const double r_clear = w < 1.0 ? (1.0 - w) * rc : 0.0;
        const double t_clear = w < 1.0 ? (1.0 - w) * tc : 0.0;
        o.r = r_cloud + r_clear;
        o.t = t_cloud + t_clear;
    }
    o.d = std::max(o.t - o.r, 0.0);
    return o;
}

// ---- Cloud base table --------------------------------------------------------

// p1..p4 of the low, middle, high layer in the (season, band) columns
// (1,1), (2,1), (1,2), (2,2). A climatological fit whose published source
// is not recorded with the model; the values are the model's own.
constexpr double coef[3][4][4] = {
    {{1.05, 1.15, 1.05, 1.15}, {0.6, 0.45, 0.6, 0.6}, {5.0, 5.0, 1.5, 1.5}, {25, 25, 25, 25}},
    {{4.1, 4.4, 4.1, 4.4}, {0.3, 0.3, 2.0, 1.2}, {4.0, 4.0, 1.7, 3.0}, {25, 25, 25, 25}},
    {{7.0, 7.0, 7.0, 7.0}, {1.5, 1.5, 1.5, 1.5}, {3.0, 3.0, 3.0, 3.0}, {30, 30, 30, 30}},
};

double climate_height(int level, int column, double latitude)
{
    const double p1 = coef[level][0][column];
    const double p2 = coef[level][1][column];
    const double p3 = coef[level][2][column];
    const double p4 = coef[level][3][column];
    // The cosine argument is in degrees times p3, taken as radians.
    return p1 - p2 * (1.0 - std::abs(std::cos((latitude - p4) * p3)));
}

double layer_base(int level, int column, double h, double amt, const position_site& site)
{
    if (cloud_base_from_climate(h, amt, site)) h = site.cloud_climate[level][column];
    return h > eps ? h : 0.0;
}

// Class of the high layer: its type code, made 1 over any low cloud or for
// type 5, then 2 over a low amount above 0.4 or for type 7.
int high_cloud_class(int type, double amt_low)
{
    if (type == 0) return 0;
    int k = type;
    if (amt_low > 0.0 || k == 5) k = 1;
    if (amt_low > 0.4 || k == 7) k = 2;
    // Codes outside the tables: negative is clear, above 4 is class 4.
    return std::clamp(k, 0, 4);
}

}  // namespace

site_latitude latitude_of(const position_site& site)
{
    const double phi = site.lat * deg_to_rad;
    return {phi, std::sin(phi), std::cos(phi)};
}

void sol_zen(double year, double day, double hour, double minute, double& zenith, double& azimuth,
             const position_site& site)
{
    sol_zen(year, day, hour, minute, zenith, azimuth, site, latitude_of(site));
}

// Declination and equation of time: Fourier series of Spencer (1971); hour
// angle, zenith and azimuth from spherical trigonometry.
void sol_zen(double year, double day, double hour, double minute, double& zenith, double& azimuth,
             const position_site& site, const site_latitude& latitude)
{
    azimuth = 0.0;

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
    zenith = z * rad_to_deg;

    // Sun at the zenith or a site at a pole: the azimuth is undefined, A = 0.
    const double denom = std::sin(z) * latitude.cos_phi;
    double a = 0.0;
    if (denom != 0.0) {
        const double c = clamp_unit((cosz * latitude.sin_phi - std::sin(decl)) / denom);
        a = std::acos(c) * rad_to_deg;
    }

    // The noon sun is at 180 in both hemispheres.
    if (phi >= 0.0) {
        azimuth = h < 0.0 ? 180.0 - a : 180.0 + a;
    } else {
        azimuth = h < 0.0 ? a : 360.0 - a;
    }
}

// Three cloud layers over a reflecting ground, joined by the exact solution
// for multiple reflection between them.
insolation insol(int iday, double cosz, double precip, const cloud_sky& sky, double albedo)
{
    insolation out;
    out.sky = sky;
    const double mu = cosz;

    // Classes: 0 clear, 1..4 table rows.
    int k_low = sky.type[0] != 0 ? 4 : 0;
    int k_mid = sky.type[1] != 0 ? 3 : 0;
    int k_high = high_cloud_class(sky.type[2], sky.amount[0]);

    double n_low = sky.amount[0];
    double n_mid = sky.amount[1];
    double n_high = sky.amount[2];

    // Precipitation: every layer fully covered.
    if (precip > eps) {
        n_low = 1.0;
        n_mid = 1.0;
        n_high = 1.0;
        k_high = 2;
        k_mid = 3;
        k_low = 4;
        // No cloud in any layer: an overcast of the model's own.
        out.own_overcast = std::abs(sky.amount[0]) <= eps && std::abs(sky.amount[1]) <= eps &&
                           std::abs(sky.amount[2]) <= eps;
        if (out.own_overcast) out.sky = {{6, 3, 5}, {1.0, 1.0, 1.0}, {1.5, 4.0, 8.0}};
    }

    const layer_optics l1 = layer(0, k_high, n_high, mu);
    const layer_optics l2 = layer(1, k_mid, n_mid, mu);
    const layer_optics l3 = layer(2, k_low, n_low, mu);

    const double e =
        1.0001399 + 0.0167261 * std::cos(orbit_day_angle * (static_cast<double>(iday) - 2.0));
    const double e2 = e * e;
    const double s = solar_constant * mu * e2;

    const double a = albedo;
    const double t2sq = l2.t * l2.t;
    const double t3sq = l3.t * l3.t;
    const double denom =
        ((1.0 - l1.r * l2.r) * (1.0 - l2.r * l3.r) - l1.r * l3.r * t2sq) * (1.0 - a * l3.r) -
        a * l2.r * t3sq * (1.0 - l1.r * l2.r) - a * l1.r * t2sq * t3sq;
    const double total = s * l1.t * l2.t * l3.t / denom;

    if (total <= 0.0) return out;
    const double direct = std::max(s * l1.d * l2.d * l3.d, 0.0);
    out.flux = {total, direct, std::max(total - direct, 0.0)};
    return out;
}

insolation solflx(const cloud_sky& sky, double zenith, double day, double precip,
                  double observed_total, const position_site& site)
{
    const bool overcast = sky.amount[0] > overcast_amount || sky.amount[1] > overcast_amount ||
                          sky.amount[2] > overcast_amount;

    insolation m = insol(trunc_to_int(day), std::cos(solflx_deg_to_rad * zenith), 0.001 * precip,
                         sky, site.albedo);
    const double q = m.flux.total;
    const double qb = m.flux.direct;
    const double qd = m.flux.diffuse;

    double solar_total = observed_total;
    if (near_missing_flag(solar_total, site.mflag)) solar_total = q;
    const double ratio = q > eps ? solar_total / q : 0.0;

    shortwave_flux& f = m.flux;
    f.total = solar_total;
    if (std::abs(qb + qd - solar_total) <= split_tolerance) {
        f.direct = qb;
        f.diffuse = qd;
    } else if (overcast) {
        // Under overcast the direct part is rescaled; diffuse takes the rest.
        f.direct = qb * ratio;
        f.diffuse = std::max(solar_total - qb * ratio, 0.0);
        if (f.diffuse < eps) f.direct = solar_total;
    } else {
        f.diffuse = qd * ratio;
        f.direct = std::max(solar_total - qd * ratio, 0.0);
    }
    return m;
}

void cloud_climatology(double latitude, double (&height)[3][4])
{
    for (int level = 0; level < 3; ++level) {
        for (int column = 0; column < 4; ++column) {
            height[level][column] = climate_height(level, column, latitude);
        }
    }
}

position_site with_cloud_climate(position_site site)
{
    cloud_climatology(site.lat, site.cloud_climate);
    return site;
}

level_values cloudbase(double day, double latitude, const level_values& height,
                       const level_values& amount, const position_site& site)
{
    // Whole days count: winter in the north before day 65 or after day 330,
    // in the south after day 150 and before day 250 (day 330.5 is day 330).
    const bool winter = (latitude > 0.0 && (day < 65.0 || day >= 331.0)) ||
                        (latitude < 0.0 && day >= 151.0 && day < 250.0);
    const int s = winter ? 1 : 2;
    const int b = latitude < 25.0 ? 1 : 2;
    const int column = (s - 1) + 2 * (b - 1);
    return {layer_base(0, column, height[0], amount[0], site),
            layer_base(1, column, height[1], amount[1], site),
            layer_base(2, column, height[2], amount[2], site)};
}

// Brutsaert (1975) clear-sky emissivity, with the vapour pressure from a
// Clausius-Clapeyron relation; Idso (1981) for a non-positive vapour pressure.
void emisatm(double t_air, double rel_hum, double& emis_atm)
{
    const double t = t_air + 273.15;
    const double x =
        (3.166659 - 0.00243 * t) * 2169.1973969631235 * (0.0036609921288669233 - 1.0 / t);
    const double e = std::abs(x) < 50.0 ? 0.01 * rel_hum * 6.13 * std::exp(x) : 0.0;
    if (e > 0.0) {
        emis_atm = 1.24 * std::pow(e / t, 0.14285714285714285);
    } else {
        // With e = 0 the vapour term is 0; skipping it keeps exp(1500/T)
        // from overflowing into 0 * inf near absolute zero.
        const double c = 0.7 + (e == 0.0 ? 0.0 : 5.95e-05 * e * std::exp(1500.0 / t));
        emis_atm = 3.161 * c - 1.573 * (c * c) - 0.792;
    }
}

downwelling_infrared dnirflx(double emis_atm, double t_air, double day, const level_values& height,
                             const level_values& amount, const position_site& site)
{
    const level_values z = cloudbase(day, site.lat, height, amount, site);

    // Each layer counts only the part not hidden by the layers below it.
    downwelling_infrared out;
    level_values& n = out.effective;
    n[0] = amount[0];
    n[1] = (1.0 - amount[0]) * amount[1];
    n[2] = amount[2] * (1.0 - amount[0]) * (1.0 - amount[1]);

    const double q0 = t_air > -273.15 ? emis_atm * 5.669e-08 * std::pow(t_air + 273.15, 4.0) : 0.0;
    out.ir_down =
        n[0] * (94.0 - 5.8 * z[0]) + n[1] * (94.0 - 5.8 * z[1]) + n[2] * (94.0 - 5.8 * z[2]) + q0;
    return out;
}

}  // namespace zarbet
