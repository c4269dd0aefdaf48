// Solar zenith and azimuth: reference positions, hour 24, the leap-year rule,
// the hemisphere convention and degenerate geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "common/met_config.hpp"
#include "radiation/module_radiation.hpp"

namespace {

// The site of the sun's position and its clock.
zarbet::position_site set_site(double lat, double mlong, double timeoffset)
{
    return {.lat = lat, .mlong = mlong, .timeoffset = timeoffset};
}

using angles = zarbet::solar_angles;

angles sun(const zarbet::position_site& site, double year, double day, double hour, double minute)
{
    return zarbet::sol_zen(year, day, hour, minute, site);
}

struct position_case {
    const char* what;
    double lat, mlong, timeoffset, year, day, hour, minute;
    double zenith, azimuth;  // degrees, to two decimals
};

constexpr position_case position_cases[] = {
    {"45N noon", 45.0, 0.0, 0.0, 2001.0, 172.0, 12.0, 0.0, 21.55, 179.17},
    {"45N morning", 45.0, 0.0, 0.0, 2001.0, 172.0, 9.0, 0.0, 42.48, 104.99},
    {"45N afternoon", 45.0, 0.0, 0.0, 2001.0, 172.0, 15.0, 30.0, 47.21, 260.86},
    // Southern morning: reported as the bearing's supplement, south-east.
    {"35S morning", -35.0, 0.0, 0.0, 2001.0, 172.0, 9.0, 0.0, 72.54, 136.85},
    // Southern afternoon: 360 - A (from an independent calculation).
    {"35S afternoon", -35.0, 0.0, 0.0, 2001.0, 172.0, 15.0, 30.0, 76.54, 228.15},
    // Night: a zenith above 90 comes back as computed.
    {"40N midnight hour 0", 40.0, -105.0, 7.0, 2004.0, 1.0, 0.0, 0.0, 163.09, 2.12},
    {"40N midnight hour 24", 40.0, -105.0, 7.0, 2004.0, 1.0, 24.0, 0.0, 163.09, 2.12},
};

TEST(SolZen, ReferencePositions)
{
    for (const auto& c : position_cases) {
        SCOPED_TRACE(c.what);
        const zarbet::position_site site = set_site(c.lat, c.mlong, c.timeoffset);
        const angles a = sun(site, c.year, c.day, c.hour, c.minute);
        EXPECT_NEAR(a.zenith, c.zenith, 0.005);
        EXPECT_NEAR(a.azimuth, c.azimuth, 0.005);
    }
}

TEST(SolZen, Hour24IsHourZeroOfTheSameDay)
{
    struct hour_case {
        double lat, mlong, timeoffset, year, day, minute;
    };
    constexpr hour_case cases[] = {
        {40.0, -105.0, 7.0, 2004.0, 1.0, 0.0},
        {45.0, 0.0, 0.0, 2001.0, 172.0, 0.0},
        {-35.0, 150.0, -10.0, 2003.0, 300.0, 30.0},  // minutes still count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        const zarbet::position_site site = set_site(c.lat, c.mlong, c.timeoffset);
        const angles h24 = sun(site, c.year, c.day, 24.0, c.minute);
        const angles h0 = sun(site, c.year, c.day, 0.0, c.minute);
        const angles next = sun(site, c.year, c.day + 1.0, 0.0, c.minute);
        EXPECT_EQ(h24.zenith, h0.zenith);
        EXPECT_EQ(h24.azimuth, h0.azimuth);
        EXPECT_NE(h24.zenith, next.zenith);
    }
}

TEST(SolZen, EveryFourthYearIsLeapWithoutCenturyRule)
{
    const zarbet::position_site site = set_site(45.0, 0.0, 0.0);
    const angles leap = sun(site, 2000.0, 300.0, 10.0, 0.0);
    const angles common = sun(site, 2001.0, 300.0, 10.0, 0.0);
    ASSERT_NE(leap.zenith, common.zenith);
    for (double year : {1900.0, 2004.0, 2100.0}) {
        SCOPED_TRACE(year);
        const angles a = sun(site, year, 300.0, 10.0, 0.0);
        EXPECT_EQ(a.zenith, leap.zenith);
        EXPECT_EQ(a.azimuth, leap.azimuth);
    }
    for (double year : {1901.0, 2002.0, 2099.0}) {
        SCOPED_TRACE(year);
        EXPECT_EQ(sun(site, year, 300.0, 10.0, 0.0).zenith, common.zenith);
    }
}

// Geometry where the azimuth is undefined or rounding leaves the arccos
// arguments just outside [-1, 1]: both angles stay numbers in range.
TEST(SolZen, DegenerateGeometryGivesNoNaN)
{
    struct degenerate_case {
        const char* what;
        double lat, mlong, day, hour;
    };
    // On day 105 of 2001 the sun stands over latitude 9.4807705, longitude
    // 0.0601 at 12:00; cos Z rounds to exactly 1 there, and a few hundredths
    // of a degree off it the azimuth cosine rounds below -1. On day 14 at
    // the second site cos Z rounds to one ulp above 1.
    constexpr degenerate_case cases[] = {
        {"sun at the zenith", 9.4807705, 0.0601, 105.0, 12.0},
        {"near the zenith", 9.4764, 0.0601, 105.0, 12.0},
        {"cos Z rounds above 1", -21.4470340, 2.0669769, 14.0, 12.0},
        {"north pole noon", 90.0, 0.0, 172.0, 12.0},
        {"north pole morning", 90.0, 0.0, 172.0, 6.0},
        {"north pole evening", 90.0, 0.0, 172.0, 21.0},
        {"south pole noon", -90.0, 0.0, 172.0, 12.0},
        {"south pole morning", -90.0, 0.0, 355.0, 3.0},
        {"south pole evening", -90.0, 0.0, 355.0, 18.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const zarbet::position_site site = set_site(c.lat, c.mlong, 0.0);
        const angles a = sun(site, 2001.0, c.day, c.hour, 0.0);
        ASSERT_TRUE(std::isfinite(a.zenith));
        ASSERT_TRUE(std::isfinite(a.azimuth));
        EXPECT_GE(a.zenith, 0.0);
        EXPECT_LE(a.zenith, 180.0);
        EXPECT_GE(a.azimuth, 0.0);
        EXPECT_LE(a.azimuth, 360.0);
    }
    // The sun at the zenith has no azimuth; it is reported as due south.
    const zarbet::position_site site = set_site(9.4807705, 0.0601, 0.0);
    const angles overhead = sun(site, 2001.0, 105.0, 12.0, 0.0);
    EXPECT_LT(overhead.zenith, 1e-5);
    EXPECT_EQ(overhead.azimuth, 180.0);
}

}  // namespace
