#include "radiation/shapiro_cloud_layers.hpp"

#include <algorithm>
#include <cmath>

#include "common/convert.hpp"
#include "common/met_config.hpp"
#include "radiation/spencer_solar_position.hpp"

namespace zarbet {

namespace {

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

double sun_distance_squared(int iday) noexcept
{
    const double e =
        1.0001399 + 0.0167261 * std::cos(orbit_day_angle * (static_cast<double>(iday) - 2.0));
    return e * e;
}

insolation insol(int iday, double cosz, double precip, const cloud_sky& sky, double albedo)
{
    return insol_at_distance(sun_distance_squared(iday), cosz, precip, sky, albedo);
}

// Three cloud layers over a reflecting ground, joined by the exact solution
// for multiple reflection between them.
insolation insol_at_distance(double e2, double cosz, double precip, const cloud_sky& sky,
                             double albedo)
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

double solflx_total(const cloud_sky& sky, double zenith, double distance_squared, double precip,
                    const position_site& site)
{
    return insol_at_distance(distance_squared, std::cos(solflx_deg_to_rad * zenith), 0.001 * precip,
                             sky, site.albedo)
        .flux.total;
}

}  // namespace zarbet
