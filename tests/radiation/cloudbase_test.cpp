// Climatological cloud base heights: season and latitude band, season
// boundaries, and which given heights pass through.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "common/met_global.hpp"
#include "radiation/module_radiation.hpp"

namespace {

using zarbet::met_global;

using bases = std::array<double, 3>;  // low, middle, high

bases base(double day, double latitude, bases hgt, bases amt)
{
    bases out{};
    zarbet::cloudbase(day, latitude, hgt[0], hgt[1], hgt[2], amt[0], amt[1], amt[2], out[0], out[1],
                      out[2]);
    return out;
}

class CloudBase : public ::testing::Test {
protected:
    static constexpr double flag = -99.0;
    static constexpr bases all_missing{flag, flag, flag};
    static constexpr bases half{0.5, 0.5, 0.5};

    void SetUp() override
    {
        met_global.mflag = flag;
        met_global.lat = 45.0;
    }
};

TEST_F(CloudBase, ClimatologicalHeights)
{
    struct base_case {
        const char* what;
        double day, latitude;
        bases want;  // km, to three decimals
    };
    constexpr base_case cases[] = {
        {"45N summer", 200.0, 45.0, {0.643, 4.343, 6.288}},
        {"45N winter", 20.0, 45.0, {0.543, 3.797, 6.288}},
        {"30S winter", 200.0, -30.0, {0.516, 4.099, 6.398}},
        {"30S summer", 100.0, -30.0, {0.750, 4.399, 6.398}},
        // Latitude 0: s 2 and b 1 whatever the day.
        {"equator, northern winter day", 20.0, 0.0, {1.054, 4.359, 6.172}},
        {"equator, southern winter day", 200.0, 0.0, {1.054, 4.359, 6.172}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bases got = base(c.day, c.latitude, all_missing, half);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.want[i], 0.0005) << "layer " << i;
    }
}

TEST_F(CloudBase, SeasonBoundaries)
{
    const bases north_winter = base(20.0, 45.0, all_missing, half);
    const bases north_summer = base(200.0, 45.0, all_missing, half);
    const bases south_winter = base(200.0, -30.0, all_missing, half);
    const bases south_summer = base(100.0, -30.0, all_missing, half);
    ASSERT_NE(north_winter, north_summer);
    ASSERT_NE(south_winter, south_summer);

    struct boundary_case {
        double day, latitude;
        bool winter;
    };
    constexpr boundary_case cases[] = {
        {64.0, 45.0, true},   {64.9, 45.0, true},   {65.0, 45.0, false},   {330.0, 45.0, false},
        {330.9, 45.0, false}, {331.0, 45.0, true},  {150.0, -30.0, false}, {150.5, -30.0, false},
        {151.0, -30.0, true}, {249.0, -30.0, true}, {249.9, -30.0, true},  {250.0, -30.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        const bool north = c.latitude > 0.0;
        const bases& want = north ? (c.winter ? north_winter : north_summer)
                                  : (c.winter ? south_winter : south_summer);
        EXPECT_EQ(base(c.day, c.latitude, all_missing, half), want);
    }
}

TEST_F(CloudBase, GivenOrCloudlessHeights)
{
    struct pass_case {
        const char* what;
        double mflag, hgt, amt, want;
    };
    constexpr pass_case cases[] = {
        {"missing, no cloud, negative flag", -99.0, -99.0, 0.0, 0.0},
        {"missing, no cloud, zero flag", 0.0, 0.0, 0.0, 0.0},
        {"missing, no cloud, positive flag", 999.0, 999.0, 0.0, 999.0},
        {"amount at machine epsilon is no cloud", -99.0, -99.0, 2.220446049250313e-16, 0.0},
        {"given zero", -99.0, 0.0, 0.5, 0.0},
        {"given negative", -99.0, -1.5, 0.5, 0.0},
        {"given positive", -99.0, 2.5, 0.5, 2.5},
        {"given positive, no cloud", -99.0, 2.5, 0.0, 2.5},
        // Outside the 0.00001 band of the flag a height counts as given.
        {"just off the flag", -99.0, -99.0 + 0.00002, 0.5, 0.0},
        {"positive flag, just off", 999.0, 999.0 + 0.00002, 0.0, 999.0 + 0.00002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        met_global.mflag = c.mflag;
        const bases got = base(200.0, 45.0, {c.hgt, c.hgt, c.hgt}, {c.amt, c.amt, c.amt});
        for (double h : got) EXPECT_EQ(h, c.want);
    }
}

// Within 0.00001 of the flag a height is missing and is computed.
TEST_F(CloudBase, NearFlagIsMissing)
{
    const bases want = base(200.0, 45.0, all_missing, half);
    for (double h : {flag + 0.000009, flag - 0.000009}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(base(200.0, 45.0, {h, h, h}, half), want);
    }
    // Layers are independent: only the cloudy missing layer is computed.
    const bases mixed = base(200.0, 45.0, {flag, 3.0, flag}, {0.5, 0.5, 0.0});
    EXPECT_EQ(mixed[0], want[0]);
    EXPECT_EQ(mixed[1], 3.0);
    EXPECT_EQ(mixed[2], 0.0);
}

}  // namespace

namespace {

// The heights worked out once for a position's latitude are the very values
// that cloudbase computes without them, and a table for another latitude is
// not used.
TEST_F(CloudBase, PositionTableGivesTheSameHeights)
{
    const double miss = met_global.mflag;
    for (double lat : {-60.0, -30.0, 0.0, 24.9, 25.0, 40.01, 45.0, 80.0}) {
        for (double day : {1.0, 64.0, 65.0, 151.0, 200.0, 331.0}) {
            SCOPED_TRACE(testing::Message() << lat << " " << day);
            met_global.cloud_climate_lat = std::nan("");
            bases plain{};
            zarbet::cloudbase(day, lat, miss, miss, miss, 0.5, 0.5, 0.5, plain[0], plain[1],
                              plain[2]);
            zarbet::cloud_climatology(lat, met_global.cloud_climate);
            met_global.cloud_climate_lat = lat;
            bases table{};
            zarbet::cloudbase(day, lat, miss, miss, miss, 0.5, 0.5, 0.5, table[0], table[1],
                              table[2]);
            EXPECT_EQ(table, plain);
            bases other{};
            zarbet::cloudbase(day, lat + 1.0, miss, miss, miss, 0.5, 0.5, 0.5, other[0], other[1],
                              other[2]);
            zarbet::cloud_climatology(lat + 1.0, met_global.cloud_climate);
            met_global.cloud_climate_lat = std::nan("");
            bases fresh{};
            zarbet::cloudbase(day, lat + 1.0, miss, miss, miss, 0.5, 0.5, 0.5, fresh[0], fresh[1],
                              fresh[2]);
            EXPECT_EQ(other, fresh);
        }
    }
}

}  // namespace
