// The calendar rule: every year divisible by 4 is a leap year, with no
// century rule, and the day count that measures gaps between records.
#include <gtest/gtest.h>

#include "common/calendar.hpp"
#include "output/met_out.hpp"

namespace {

TEST(Calendar, LeapYears)
{
    struct year_case {
        double year;
        bool leap;
        int met_date_days;  // the decimal year's length of that year
    };
    constexpr year_case cases[] = {
        {2004, true, 366},
        {2001, false, 365},
        {1900, true, 366},
        {2100, true, 366},
        {2000, true, 366},
        {0, true, 366},
        {-4, true, 366},
        // The decimal year keeps the sign of the remainder: every negative
        // year is leap there.
        {-1, false, 366},
        {-3, false, 366},
    };
    for (const year_case& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(zarbet::is_leap_year(c.year), c.leap);
        EXPECT_EQ(zarbet::year_length(c.year), c.leap ? 366.0 : 365.0);
        int ndays = 0;
        double t = 0.0;
        zarbet::met_date(ndays, c.year, 1, 0, 0, t);
        EXPECT_EQ(ndays, c.met_date_days);
    }
}

TEST(Calendar, DayNumbersCountLeapDays)
{
    // 365 y + (leap years 0, 4, ... before y) + day.
    struct day_case {
        double year, day, number;
    };
    constexpr day_case cases[] = {
        {0, 1, 1},
        {1, 1, 365 + 1 + 1},
        {4, 1, 4 * 365 + 1 + 1},
        {5, 1, 5 * 365 + 2 + 1},
        {2004, 60, 2004 * 365 + 501 + 60},
        {2005, 1, 2005 * 365 + 502 + 1},
    };
    for (const day_case& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(zarbet::day_number(c.year, c.day), c.number);
    }
    // Across the end of a leap year and of a common year: one day each.
    EXPECT_EQ(zarbet::day_number(2005, 1) - zarbet::day_number(2004, 366), 1.0);
    EXPECT_EQ(zarbet::day_number(2006, 1) - zarbet::day_number(2005, 365), 1.0);
}

}  // namespace
