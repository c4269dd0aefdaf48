// Clear-sky emissivity and downwelling infrared under three cloud layers.
#include <gtest/gtest.h>

#include <cmath>

#include "common/met_config.hpp"
#include "radiation/module_radiation.hpp"

namespace {

constexpr double flag = -99.0;

double emissivity(double t_air, double rel_hum)
{
    return zarbet::emisatm(t_air, rel_hum);
}

TEST(EmisAtm, ReferenceValues)
{
    struct emis_case {
        double t_air, rel_hum, want;  // want to five decimals
    };
    constexpr emis_case cases[] = {
        {20.0, 50.0, 0.78157},
        {0.0, 100.0, 0.72087},
        // No vapour: the fallback quadratic at c = 0.7.
        {0.0, 0.0, 0.64993},
        {-40.0, 0.0, 0.64993},
        {35.0, 0.0, 0.64993},
        // Far below freezing the exponent passes its limit: no vapour.
        {-200.0, 50.0, 0.64993},
        {-273.15, 50.0, 0.64993},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t_air);
        const double e = emissivity(c.t_air, c.rel_hum);
        ASSERT_TRUE(std::isfinite(e));
        EXPECT_NEAR(e, c.want, 0.000005);
    }
}

// The vapour pressure behind the emissivity, recovered from 1.24 (e/T)^(1/7).
TEST(EmisAtm, VapourPressure)
{
    const double t20 = 20.0 + 273.15;
    EXPECT_NEAR(t20 * std::pow(emissivity(20.0, 50.0) / 1.24, 7.0), 11.586, 0.0005);
    // At 0 degrees Celsius the exponent vanishes and e is 6.13 mb exactly.
    EXPECT_EQ(emissivity(0.0, 100.0), 1.24 * std::pow(6.13 / 273.15, 0.14285714285714285));
}

TEST(DnIrFlx, CloudTermsAndEffectiveCovers)
{
    struct ir_case {
        const char* what;
        double lat, t_air;
        double hgt_low, hgt_mid, hgt_high;
        double amt_low, amt_mid, amt_high;
        double want_ir;              // W/m2, to two decimals
        double want_mid, want_high;  // effective covers
    };
    constexpr ir_case cases[] = {
        {"no cloud", 45.0, 20.0, flag, flag, flag, 0.0, 0.0, 0.0, 327.22, 0.0, 0.0},
        {"given heights", 45.0, 20.0, 1.0, 3.0, 8.0, 0.5, 0.5, 0.5, 396.42, 0.25, 0.125},
        // Heights from the climatology of the site latitude on day 200:
        // 0.643, 4.343, 6.288 km at 45N, 0.516, 4.099, 6.398 km at 30S.
        {"missing heights, 45N", 45.0, 20.0, flag, flag, flag, 0.5, 0.5, 0.5, 396.75, 0.25, 0.125},
        {"missing heights, 30S", -30.0, 20.0, flag, flag, flag, 0.5, 0.5, 0.5, 397.39, 0.25, 0.125},
        // Low overcast hides the layers above it.
        {"low overcast", 45.0, 20.0, 1.0, 3.0, 8.0, 1.0, 0.5, 0.5, 327.22 + 88.2, 0.0, 0.0},
        // At absolute zero only the cloud term remains: 94 - 5.8 * 1.
        {"absolute zero", 45.0, -273.15, 1.0, flag, flag, 1.0, 0.0, 0.0, 88.2, 0.0, 0.0},
        {"below absolute zero", 45.0, -300.0, 1.0, flag, flag, 1.0, 0.0, 0.0, 88.2, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const zarbet::position_site site =
            zarbet::with_cloud_climate({.lat = c.lat, .mflag = flag});
        // The emissivity of 20 degrees Celsius and 50 %, as the callers chain it.
        const double emis = emissivity(20.0, 50.0);
        const zarbet::downwelling_infrared got =
            zarbet::dnirflx(emis, c.t_air, 200.0, {c.hgt_low, c.hgt_mid, c.hgt_high},
                            {c.amt_low, c.amt_mid, c.amt_high}, site);
        EXPECT_NEAR(got.ir_down, c.want_ir, 0.005);
        EXPECT_EQ(got.effective[0], c.amt_low);
        EXPECT_EQ(got.effective[1], c.want_mid);
        EXPECT_EQ(got.effective[2], c.want_high);
    }
}

}  // namespace
