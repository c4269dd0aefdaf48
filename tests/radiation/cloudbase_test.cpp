// Climatological cloud base heights: season and latitude band, season
// boundaries, and which given heights pass through.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "common/met_config.hpp"
#include "radiation/module_radiation.hpp"

namespace {

using bases = std::array<double, 3>;  // low, middle, high

constexpr double flag = -99.0;

// cloudbase at a site of the given latitude whose missing flag is mflag.
bases base(double day, double latitude, bases hgt, bases amt, double mflag = flag)
{
    const zarbet::position_site site =
        zarbet::with_cloud_climate({.lat = latitude, .mflag = mflag});
    return zarbet::cloudbase(day, latitude, hgt, amt, site);
}

class CloudBase : public ::testing::Test {
protected:
    static constexpr bases all_missing{flag, flag, flag};
    static constexpr bases half{0.5, 0.5, 0.5};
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
        const bases got = base(200.0, 45.0, {c.hgt, c.hgt, c.hgt}, {c.amt, c.amt, c.amt}, c.mflag);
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

// The band is the one where (x - flag) * 100000 truncates to 0, to the last
// bit at both edges, and holds neither NaN nor an infinity.
TEST(NearMissingFlag, BandOfTheTruncation)
{
    const auto by_trunc = [](double x, double f) { return std::trunc((x - f) * 100000.0) == 0.0; };
    for (const double f : {-9999.0, -999.0, -99.0, -1.0, 0.0, 0.3, 999.0}) {
        SCOPED_TRACE(f);
        int inside = 0, outside = 0;
        for (const double edge : {f + 0.00001, f - 0.00001}) {
            double x = edge;
            for (int i = 0; i < 8; ++i) x = std::nextafter(x, f);
            for (int i = 0; i < 16; ++i, x = std::nextafter(x, 2.0 * edge - f)) {
                const bool want = by_trunc(x, f);
                EXPECT_EQ(zarbet::near_missing_flag(x, f), want) << x;
                (want ? inside : outside) += 1;
            }
        }
        // Both sides of each edge were tried.
        EXPECT_GT(inside, 0);
        EXPECT_GT(outside, 0);
        EXPECT_TRUE(zarbet::near_missing_flag(f, f));
        EXPECT_FALSE(zarbet::near_missing_flag(std::nan(""), f));
        EXPECT_FALSE(zarbet::near_missing_flag(INFINITY, f));
        EXPECT_FALSE(zarbet::near_missing_flag(-INFINITY, f));
    }
}

}  // namespace

namespace {

// A missing height is taken from the site's table, in the column of the
// record's season and latitude band (winter or summer, below or from 25
// degrees); heights given or without cloud do not look at it.
TEST_F(CloudBase, MissingHeightsComeFromTheSiteTable)
{
    struct column_case {
        const char* what;
        double day, latitude;
        int column;  // season + 2 band, both from 0
    };
    constexpr column_case cases[] = {
        {"low latitude north, winter", 20.0, 10.0, 0},
        {"low latitude north, summer", 200.0, 10.0, 1},
        {"high latitude north, winter", 331.0, 45.0, 2},
        {"high latitude north, summer", 65.0, 45.0, 3},
        {"south, winter", 200.0, -30.0, 0},
        {"south, summer", 20.0, -30.0, 1},
        {"25 degrees is the upper band", 20.0, 25.0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zarbet::position_site site{.lat = c.latitude, .mflag = flag};
        for (int level = 0; level < 3; ++level) {
            for (int column = 0; column < 4; ++column) {
                site.cloud_climate[level][column] = 10.0 * (level + 1) + column;
            }
        }
        EXPECT_EQ(zarbet::cloudbase(c.day, c.latitude, {flag, 3.0, flag}, {0.5, 0.5, 0.0}, site),
                  (bases{10.0 + c.column, 3.0, 0.0}));
        EXPECT_EQ(zarbet::cloudbase(c.day, c.latitude, {flag, flag, flag}, {0.5, 0.5, 0.5}, site),
                  (bases{10.0 + c.column, 20.0 + c.column, 30.0 + c.column}));
    }
}

}  // namespace
