#include "radiation/brutsaert_infrared.hpp"

#include <cmath>

namespace zarbet {

namespace {

constexpr double celsius_zero = 273.15;  // K
// 10^6 / R_v, R_v = 461.0 J/(kg K) the gas constant of water vapour.
constexpr double latent_heat_over_gas_constant = 2169.1973969631235;
constexpr double reciprocal_of_celsius_zero = 0.0036609921288669233;  // 1 / 273.15 K
constexpr double saturation_at_zero = 6.13;  // mb, saturation vapour pressure at 0 C
constexpr double exponent_limit = 50.0;      // beyond it the vapour pressure is 0
constexpr double one_seventh = 0.14285714285714285;
constexpr double stefan_boltzmann = 5.669e-08;  // W/(m2 K4)
// A cloud layer's emission at the ground, 94 - 5.8 z W/m2 at base height z
// km.
constexpr double cloud_emission_at_ground = 94.0;
constexpr double cloud_emission_per_km = 5.8;

}  // namespace

double emisatm(double t_air, double rel_hum)
{
    const double t = t_air + celsius_zero;
    // ln(e_s / e_s(0 C)) = L(T) / R_v (1/273.15 - 1/T), L(T) = (3.166659 -
    // 0.00243 T) 10^6 J/kg and R_v = 461 J/(kg K).
    const double x = (3.166659 - 0.00243 * t) * latent_heat_over_gas_constant *
                     (reciprocal_of_celsius_zero - 1.0 / t);
    const double e =
        std::abs(x) < exponent_limit ? 0.01 * rel_hum * saturation_at_zero * std::exp(x) : 0.0;
    if (e > 0.0) return 1.24 * std::pow(e / t, one_seventh);
    // With e = 0 the vapour term is 0; skipping it keeps exp(1500/T) from
    // overflowing into 0 * inf near absolute zero.
    const double c = 0.7 + (e == 0.0 ? 0.0 : 5.95e-05 * e * std::exp(1500.0 / t));
    return 3.161 * c - 1.573 * (c * c) - 0.792;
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

    const double q0 = t_air > -celsius_zero
                          ? emis_atm * stefan_boltzmann * std::pow(t_air + celsius_zero, 4.0)
                          : 0.0;
    const auto cloud = [](double h) {
        return cloud_emission_at_ground - cloud_emission_per_km * h;
    };
    out.ir_down = n[0] * cloud(z[0]) + n[1] * cloud(z[1]) + n[2] * cloud(z[2]) + q0;
    return out;
}

}  // namespace zarbet
