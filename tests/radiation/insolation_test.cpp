// Short-wave flux under three cloud layers: modelled and observed totals,
// the precipitation default, the cloud classes, the overcast and agreement
// thresholds, and cloud type codes outside the code tables.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>

#include "common/met_config.hpp"
#include "radiation/module_radiation.hpp"

namespace {

constexpr double missing = -99.0;

struct sky {
    std::array<int, 3> type{0, 0, 0};  // low, middle, high
    std::array<double, 3> amt{0.0, 0.0, 0.0};
    std::array<double, 3> hgt{missing, missing, missing};
};

struct flux {
    double total = 0.0;
    double direct = 0.0;
    double diffuse = 0.0;
};

class Insolation : public ::testing::Test {
protected:
    // The site at 45 N whose missing flag marks an observed total as absent,
    // ground albedo 0.2.
    static constexpr zarbet::position_site site{.lat = 45.0, .mflag = missing, .albedo = 0.2};

    // solflx on day 172; the sky becomes the one the model used, as the
    // callers store it back.
    static flux run(sky& s, double zenith, double precip = 0.0, double observed = missing)
    {
        const zarbet::insolation m =
            zarbet::solflx({s.type, s.amt, s.hgt}, zenith, 172.0, precip, observed, site);
        s = {m.sky.type, m.sky.amount, m.sky.height};
        return {m.flux.total, m.flux.direct, m.flux.diffuse};
    }
    static flux run_copy(sky s, double zenith, double precip = 0.0, double observed = missing)
    {
        return run(s, zenith, precip, observed);
    }
};

void expect_flux(const flux& got, const flux& want, double tol)
{
    EXPECT_NEAR(got.total, want.total, tol);
    EXPECT_NEAR(got.direct, want.direct, tol);
    EXPECT_NEAR(got.diffuse, want.diffuse, tol);
}

void expect_same(const flux& a, const flux& b)
{
    EXPECT_EQ(a.total, b.total);
    EXPECT_EQ(a.direct, b.direct);
    EXPECT_EQ(a.diffuse, b.diffuse);
}

TEST_F(Insolation, ModelledAndObservedTotals)
{
    struct flux_case {
        const char* what;
        sky s;
        double zenith, precip, observed;
        flux want;  // to two decimals
    };
    const flux_case cases[] = {
        {"clear, sun overhead", {}, 0.0, 0.0, missing, {1042.28, 911.55, 130.73}},
        {"clear, zenith 30", {}, 30.0, 0.0, missing, {918.50, 808.02, 110.48}},
        // Not overcast: the diffuse part is rescaled, direct takes the rest.
        {"clear, observed 800", {}, 30.0, 0.0, 800.0, {800.0, 703.77, 96.23}},
        {"precipitation, no cloud given", {}, 30.0, 2.0, missing, {256.88, 0.0, 256.88}},
        // Precipitation covers every layer whatever the given types and amounts.
        {"precipitation, some cloud given",
         {{1, 0, 0}, {0.0, 0.2, 0.0}, {missing, missing, missing}},
         30.0,
         2.0,
         missing,
         {256.88, 0.0, 256.88}},
        {"sun below horizon, nothing observed", {}, 95.0, 0.0, missing, {0.0, 0.0, 0.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_flux(run_copy(c.s, c.zenith, c.precip, c.observed), c.want, 0.005);
    }
}

TEST_F(Insolation, PrecipitationDefaultOnlyWhenNoCloudGiven)
{
    sky none;
    run(none, 30.0, 2.0);
    EXPECT_EQ(none.type, (std::array<int, 3>{6, 3, 5}));
    EXPECT_EQ(none.amt, (std::array<double, 3>{1.0, 1.0, 1.0}));
    EXPECT_EQ(none.hgt, (std::array<double, 3>{1.5, 4.0, 8.0}));

    // Any one amount above machine epsilon keeps the caller's description.
    for (const std::array<double, 3> amt :
         {std::array<double, 3>{0.2, 0.0, 0.0}, {0.0, 0.2, 0.0}, {0.0, 0.0, 1e-15}}) {
        const sky given{{1, 0, 2}, amt, {missing, 3.0, missing}};
        sky s = given;
        run(s, 30.0, 2.0);
        EXPECT_EQ(s.type, given.type);
        EXPECT_EQ(s.amt, given.amt);
        EXPECT_EQ(s.hgt, given.hgt);
    }
    // Amounts within machine epsilon of 0 count as no cloud.
    sky faint{{0, 0, 0}, {1e-17, 0.0, -1e-17}};
    run(faint, 30.0, 2.0);
    EXPECT_EQ(faint.type, (std::array<int, 3>{6, 3, 5}));

    // 0.001 * precip must exceed machine epsilon.
    sky dry;
    const flux f = run(dry, 30.0, 1e-14);
    EXPECT_EQ(dry.type, (std::array<int, 3>{0, 0, 0}));
    EXPECT_NEAR(f.total, 918.50, 0.005);
}

// A high cloud of type 3 under a low cloud (type 1): class 3 without low
// cloud, class 1 up to a low amount of 0.4, class 2 above. Reference values from an independent
// calculation.
TEST_F(Insolation, HighLayerClassFollowsLowAmount)
{
    struct class_case {
        double low_amt;
        flux want;
    };
    constexpr class_case cases[] = {
        {0.0, {825.67, 615.44, 210.22}}, {0.3, {852.63, 666.90, 185.73}},
        {0.4, {836.94, 633.79, 203.15}}, {0.45, {807.30, 574.92, 232.39}},
        {0.5, {795.09, 550.13, 244.95}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.low_amt);
        expect_flux(run_copy({{1, 0, 3}, {c.low_amt, 0.0, 0.5}}, 30.0), c.want, 0.005);
    }
}

// Codes that share a class give identical fluxes, including codes outside
// the tables: a negative high class is clear, classes above 4 are class 4,
// and any non-zero low or middle code is cloud.
TEST_F(Insolation, TypeCodesMapOntoClasses)
{
    struct same_case {
        const char* what;
        std::array<int, 3> type, same_as;
        double low_amt;
    };
    const same_case cases[] = {
        {"high 5 is class 1", {1, 0, 5}, {1, 0, 1}, 0.0},
        {"high 7 is class 2", {1, 0, 7}, {1, 0, 2}, 0.0},
        {"high 6 is class 4", {1, 0, 6}, {1, 0, 4}, 0.0},
        {"high 8 is class 4", {1, 0, 8}, {1, 0, 4}, 0.0},
        {"high 9 is class 4", {1, 0, 9}, {1, 0, 4}, 0.0},
        {"huge high code", {1, 0, INT_MAX}, {1, 0, 4}, 0.0},
        {"negative high code", {1, 0, -3}, {1, 0, 0}, 0.0},
        {"most negative high code", {1, 0, INT_MIN}, {1, 0, 0}, 0.0},
        {"high 7 under thin low cloud", {1, 0, 7}, {1, 0, 1}, 0.3},
        {"high 3 under low amount 0.4", {1, 0, 3}, {1, 0, 1}, 0.4},
        {"high 3 just above low amount 0.4", {1, 0, 3}, {1, 0, 2}, std::nextafter(0.4, 1.0)},
        {"negative high under thin low cloud", {1, 0, -3}, {1, 0, 1}, 0.3},
        {"high 5 under thick low cloud", {1, 0, 5}, {1, 0, 2}, 0.5},
        {"huge high under thick low cloud", {1, 0, INT_MAX}, {1, 0, 2}, 0.5},
        {"negative low and middle codes", {-7, INT_MIN, 0}, {1, 1, 0}, 0.3},
        {"huge low and middle codes", {INT_MAX, 99, 0}, {1, 1, 0}, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::array<double, 3> amt{c.low_amt, 0.4, 0.5};
        const flux got = run_copy({c.type, amt}, 30.0);
        ASSERT_TRUE(std::isfinite(got.total));
        expect_same(got, run_copy({c.same_as, amt}, 30.0));
    }
    // A class does matter: class 3 differs from class 4.
    const std::array<double, 3> amt{0.0, 0.0, 0.5};
    EXPECT_NE(run_copy({{0, 0, 3}, amt}, 30.0).total, run_copy({{0, 0, 4}, amt}, 30.0).total);
}

TEST_F(Insolation, CloudTypeWithoutAmountIsClear)
{
    const flux clear = run_copy({}, 30.0);
    expect_same(run_copy({{1, 0, 0}, {0.0, 0.0, 0.0}}, 30.0), clear);
    expect_same(run_copy({{0, 4, 0}, {0.0, 0.0, 0.0}}, 30.0), clear);
    expect_same(run_copy({{5, 4, 0}, {0.0, 0.0, 0.0}}, 30.0), clear);
}

// With no modelled flux (sun below the horizon) an observed total goes
// wholly to the diffuse part under overcast, an amount strictly above 0.5
// at any level, and wholly to the direct part otherwise.
TEST_F(Insolation, OvercastDecidesWhereUnmodelledTotalGoes)
{
    const std::array<int, 3> types{1, 1, 1};
    struct overcast_case {
        std::array<double, 3> amt;
        bool overcast;
    };
    const overcast_case cases[] = {
        {{0.0, 0.0, 0.0}, false},
        {{0.5, 0.5, 0.5}, false},
        {{std::nextafter(0.5, 1.0), 0.0, 0.0}, true},
        {{0.0, std::nextafter(0.5, 1.0), 0.0}, true},
        {{0.5, 0.5, std::nextafter(0.5, 1.0)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.amt[0] << " " << c.amt[1] << " " << c.amt[2]);
        const flux got = run_copy({types, c.amt}, 95.0, 0.0, 300.0);
        EXPECT_EQ(got.total, 300.0);
        EXPECT_EQ(got.direct, c.overcast ? 0.0 : 300.0);
        EXPECT_EQ(got.diffuse, c.overcast ? 300.0 : 0.0);
    }
    // Overcast with a rescaled diffuse part below machine epsilon: the
    // direct part takes the whole observed total.
    const flux tiny = run_copy({types, {0.9, 0.0, 0.0}}, 30.0, 0.0, 1e-17);
    ASSERT_GT(tiny.diffuse, 0.0);
    EXPECT_EQ(tiny.direct, 1e-17);
}

// An observed total within 0.001 W/m2 of the modelled sum, the bound
// included, keeps the modelled split; beyond it the split is rescaled.
TEST_F(Insolation, AgreementToleranceKeepsModelledSplit)
{
    // Near the horizon the modelled sum is small enough (0.001 to 0.002) for
    // a difference of exactly 0.001 to be representable.
    const double low_sun = 89.99985;
    const flux small = run_copy({}, low_sun);
    const double small_sum = small.direct + small.diffuse;
    ASSERT_GT(small_sum, 0.001);
    ASSERT_LT(small_sum, 0.002);
    ASSERT_GT(small.direct, 0.0);
    const double exact = small_sum - 0.001;
    ASSERT_EQ(small_sum - exact, 0.001);
    const flux at_bound = run_copy({}, low_sun, 0.0, exact);
    EXPECT_EQ(at_bound.direct, small.direct);
    EXPECT_EQ(at_bound.diffuse, small.diffuse);

    const flux model = run_copy({}, 30.0);
    const double sum = model.direct + model.diffuse;
    for (double observed : {sum - 0.0009, sum + 0.0009}) {
        const flux got = run_copy({}, 30.0, 0.0, observed);
        EXPECT_EQ(got.direct, model.direct);
        EXPECT_EQ(got.diffuse, model.diffuse);
    }
    const double beyond = sum + 0.0011;
    const flux past = run_copy({}, 30.0, 0.0, beyond);
    EXPECT_NE(past.diffuse, model.diffuse);
    EXPECT_NEAR(past.direct + past.diffuse, beyond, 1e-9);
}

// The observed total counts as missing within 0.00001 of the flag.
TEST_F(Insolation, ObservedTotalNearFlagIsMissing)
{
    const flux model = run_copy({}, 30.0);
    EXPECT_EQ(run_copy({}, 30.0, 0.0, missing + 0.000009).total, model.total);
    EXPECT_EQ(run_copy({}, 30.0, 0.0, missing - 0.000009).total, model.total);
    // Just outside: a (nonsense) negative total is taken as observed.
    EXPECT_EQ(run_copy({}, 30.0, 0.0, missing + 0.00002).total, missing + 0.00002);
}

}  // namespace
