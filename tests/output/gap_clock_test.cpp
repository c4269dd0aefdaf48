// Calendar arithmetic of a continued block: the length of a gap in time
// steps, the year rollover and the clock of the synthesised records.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/met_columns.hpp"
#include "output/gap_clock.hpp"

namespace {

using zarbet::met_col;

// The members are doubles because a record holds its time columns as doubles. A minute of 60 is
// allowed, and one clock case below starts from it.
struct when {
    double year, day, hour, minute;
};

// Writes the four time columns through a met_row view of the array's own storage and leaves the
// other columns at zero. The array is returned by value, so a caller must keep it in a named
// variable while a const_met_row points into it.
std::array<double, zarbet::met_ncol> record_at(const when& t)
{
    std::array<double, zarbet::met_ncol> v{};
    const zarbet::met_row r(v.data());
    r[met_col::year] = t.year;
    r[met_col::day] = t.day;
    r[met_col::hour] = t.hour;
    r[met_col::minute] = t.minute;
    return v;
}

// The count leaves out both ends: 19:00 to 23:00 is four hourly steps with three records between,
// and 0:20 to 3:00 is eight steps of 20 minutes with seven. EXPECT_EQ demands a whole number
// although a third of an hour has no exact double. Times that run backwards and a zero step give 0
// rather than a negative or infinite count.
TEST(GapClock, StepsStrictlyBetweenTwoRecords)
{
    struct steps_case {
        const char* name;
        when last, first;
        double timstep, steps;
    };
    const std::vector<steps_case> cases = {
        {"hourly within a day", {2004, 10, 19, 0}, {2004, 10, 23, 0}, 1, 3},
        {"next step: no gap", {2004, 10, 19, 0}, {2004, 10, 20, 0}, 1, 0},
        {"across a leap year end", {2004, 366, 23, 0}, {2005, 1, 3, 0}, 1, 3},
        {"across a common year end", {2003, 365, 22, 0}, {2004, 1, 2, 0}, 1, 3},
        {"daily", {2003, 5, 12, 0}, {2003, 9, 12, 0}, 24, 3},
        {"thirds of an hour", {2004, 10, 0, 20}, {2004, 10, 3, 0}, 1.0 / 3.0, 7},
        {"new record before the last", {2004, 10, 5, 0}, {2004, 9, 5, 0}, 1, 0},
        {"zero step: not finite", {2004, 10, 5, 0}, {2004, 10, 8, 0}, 0, 0},
    };
    for (const steps_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto last = record_at(c.last);
        const auto first = record_at(c.first);
        EXPECT_EQ(zarbet::gap_steps(zarbet::const_met_row(last.data()),
                                    zarbet::const_met_row(first.data()), c.timstep),
                  c.steps);
    }
}

// Each year passed takes off its own length: day 733 of 2003 less 365 is day 368 of 2004, and less
// 366 is day 2 of 2005. Day 366 stays in 2004 but rolls over in 2003.
TEST(GapClock, DaysPastTheYearEndRollOver)
{
    struct roll_case {
        double year, day, want_year, want_day;
    };
    constexpr roll_case cases[] = {
        {2003, 365, 2003, 365},
        {2003, 366, 2004, 1},
        {2004, 366, 2004, 366},
        {2004, 367, 2005, 1},
        // 365 + 366 days past day 2 of 2003.
        {2003, 733, 2005, 2},
        // Four whole four-year cycles of 1461 days, then day 10.
        {2000, 4 * 1461 + 10, 2016, 10},
    };
    for (const roll_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + " day " + std::to_string(c.day));
        // roll_year changes both arguments in place, so it gets copies of the constant case.
        double year = c.year, day = c.day;
        zarbet::roll_year(year, day);
        EXPECT_EQ(year, c.want_year);
        EXPECT_EQ(day, c.want_day);
    }
}

TEST(GapClock, TimesOfSynthesisedRecords)
{
    struct clock_case {
        const char* name;
        when last;
        double timstep;
        std::vector<when> times;  // records 1, 2, ...
    };
    const std::vector<clock_case> cases = {
        {"whole hours keep the minute",
         {2004, 10, 22, 30},
         1,
         {{2004, 10, 23, 30}, {2004, 11, 0, 30}}},
        {"past the year end", {2003, 365, 23, 0}, 24, {{2004, 1, 23, 0}, {2004, 2, 23, 0}}},
        // Without the rounding to 1e-6 minute the second would read 0:59.
        {"thirds of an hour", {2004, 10, 0, 20}, 1.0 / 3.0, {{2004, 10, 0, 40}, {2004, 10, 1, 0}}},
        {"an hour and a half", {2004, 10, 23, 0}, 1.5, {{2004, 11, 0, 30}, {2004, 11, 2, 0}}},
        {"a last minute of 60", {2004, 10, 5, 60}, 1, {{2004, 10, 7, 0}, {2004, 10, 8, 0}}},
    };
    for (const clock_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto last = record_at(c.last);
        // One clock serves the whole case: it starts from the last earlier record, and set_time
        // takes the number of steps after that record, counted from 1.
        const zarbet::gap_clock clock(zarbet::const_met_row(last.data()), c.timstep);
        for (std::size_t j = 0; j < c.times.size(); ++j) {
            // A fresh zeroed record per step keeps the time of the step before from standing in
            // for a column that was not written.
            std::array<double, zarbet::met_ncol> v{};
            const zarbet::met_row rec(v.data());
            clock.set_time(static_cast<long long>(j + 1), rec);
            EXPECT_EQ(rec[met_col::year], c.times[j].year) << j + 1;
            EXPECT_EQ(rec[met_col::day], c.times[j].day) << j + 1;
            EXPECT_EQ(rec[met_col::hour], c.times[j].hour) << j + 1;
            EXPECT_EQ(rec[met_col::minute], c.times[j].minute) << j + 1;
        }
    }
}

TEST(GapClock, DecimalYearOfATimeColumns)
{
    // Day 1 already adds a full 1/366. Doubles near 2004 are about 2.3e-13 apart, so the tolerance
    // leaves room for only a few rounding errors.
    const auto r = record_at({2004, 1, 12, 30});
    // 2004 + 1/366 + 12/(24 366) + 30/(1440 366).
    EXPECT_NEAR(zarbet::decimal_year(zarbet::const_met_row(r.data())),
                2004.0 + 1.0 / 366.0 + 0.5 / 366.0 + 0.5 / (24.0 * 366.0), 1e-12);
}

}  // namespace
