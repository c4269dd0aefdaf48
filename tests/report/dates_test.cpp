// Calendar dates of the report: the month and day of a day of the year,
// every fourth year a leap year (negative years too), and the dates written.
#include <gtest/gtest.h>

#include <string_view>

#include "report/dates.hpp"

using namespace zarbet;

namespace {

// Checks the calendar helpers against tables of fixed cases. The first test turns a year and a day
// of the year into month and day. The second writes record times through put_date and
// put_date_time, each into its own html_out, and compares the texts.
TEST(ReportCalendar, MonthAndDayOfTheYear)
{
    struct day_case {
        int year, day, month, dom;
    };
    // December 1 is day 335 of a common year, and days past the year's end run on in December: day
    // 367 of 2019 is 367 - 334 = 33.
    const day_case cases[] = {
        {2019, 1, 1, 1},     {2019, 31, 1, 31}, {2019, 32, 2, 1},    {2019, 59, 2, 28},
        {2019, 60, 3, 1},    {2020, 60, 2, 29}, {2020, 61, 3, 1},    {2019, 365, 12, 31},
        {2020, 366, 12, 31}, {1900, 60, 2, 29}, {2019, 367, 12, 33}, {0, 60, 2, 29},
        {-4, 60, 2, 29},     {-1, 60, 3, 1},    {-3, 366, 12, 32},
    };
    for (const day_case& c : cases) {
        int month = 0, dom = 0;
        month_and_day(c.year, c.day, month, dom);
        EXPECT_EQ(month, c.month) << c.year << " " << c.day;
        EXPECT_EQ(dom, c.dom) << c.year << " " << c.day;
    }
}

TEST(ReportCalendar, DatesAreWrittenWithLeadingZeros)
{
    struct date_case {
        record_time t;
        std::string_view date, date_time;
    };
    // The year is not padded: 987 stays three digits.
    const date_case cases[] = {
        {{2006, 121, 0, 0}, "2006-05-01", "2006-05-01 00:00"},
        {{2020, 60, 9, 5}, "2020-02-29", "2020-02-29 09:05"},
        {{2019, 365, 23, 59}, "2019-12-31", "2019-12-31 23:59"},
        {{987, 32, 12, 30}, "987-02-01", "987-02-01 12:30"},
    };
    for (const date_case& c : cases) {
        html_out d, dt;
        page_parts::put_date(d, c.t);
        page_parts::put_date_time(dt, c.t);
        EXPECT_EQ(d.str(), c.date) << c.date;
        EXPECT_EQ(dt.str(), c.date_time) << c.date;
    }
}

}  // namespace
