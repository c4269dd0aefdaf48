// Decimal year of a record time and the length of its year.
#include <gtest/gtest.h>

#include <vector>

#include "output/met_out.hpp"

namespace {

double dec(double year, double day, double hour, double minute, int* ndays = nullptr)
{
    int nd = 0;
    double t = 0.0;
    zarbet::met_date(nd, year, day, hour, minute, t);
    if (ndays != nullptr) *ndays = nd;
    return t;
}

TEST(MetDate, YearLengthAndValue)
{
    struct date_case {
        double year, day, hour, minute;
        int ndays;
    };
    const std::vector<date_case> cases = {
        {2004, 1, 0, 0, 366},   {2001, 1, 0, 0, 365},     {2100, 1, 0, 0, 366},
        {1900, 200, 6, 0, 366}, {2003, 365, 23, 59, 365}, {2004, 366, 12, 30, 366},
    };
    for (const date_case& c : cases) {
        SCOPED_TRACE(c.year);
        int nd = 0;
        const double t = dec(c.year, c.day, c.hour, c.minute, &nd);
        EXPECT_EQ(nd, c.ndays);
        const double n = c.ndays;
        const double want = c.year + c.day / n + c.hour / (24.0 * n) + c.minute / (1440.0 * n);
        EXPECT_NEAR(t, want, 1e-12);
    }
    EXPECT_DOUBLE_EQ(dec(2004, 1, 0, 0), 2004.0 + 1.0 / 366.0);
    EXPECT_DOUBLE_EQ(dec(2001, 1, 0, 0), 2001.0 + 1.0 / 365.0);
}

TEST(MetDate, DifferencesOfTimes)
{
    const double b_common = 0.00011415525114155251;
    const double b_leap = 0.00011384335154826958;
    EXPECT_NEAR(dec(2003, 100, 13, 0) - dec(2003, 100, 12, 0), b_common, 1e-12);
    EXPECT_NEAR(dec(2004, 100, 13, 0) - dec(2004, 100, 12, 0), b_leap, 1e-12);
    // Common year into common year: one hour as well.
    EXPECT_NEAR(dec(2002, 1, 0, 0) - dec(2001, 365, 23, 0), b_common, 1e-12);
    // Leap year into a common year: 1/365 - 23 b of the leap year, about 1.06 h.
    const double d = dec(2005, 1, 0, 0) - dec(2004, 366, 23, 0);
    EXPECT_NEAR(d, 1.0 / 365.0 - 23.0 * b_leap, 1e-12);
    EXPECT_NEAR(d * 8760.0, 1.0628, 1e-4);
    // Fractional hours and minutes are used unchanged.
    EXPECT_NEAR(dec(2003, 50, 12.5, 0), dec(2003, 50, 12, 30), 1e-12);
    // Day 365 at 24:00 of a common year meets 1 January 00:00 of the next.
    EXPECT_NEAR(dec(2001, 365, 24, 0), dec(2002, 1, 0, 0), 1e-12);
}

}  // namespace
