// Time columns of the table: year, day of the year, hour and minute.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ingest_fixture.hpp"

namespace zarbet_test {
namespace {

// Turns small raw records into tables and checks the year, day, hour and minute that come out.
// Each test appends records of day, hour and a third value 5.0 to site_line, sets column indices
// and year0 in config where it needs them, and compares table rows counted from 1. The tests that
// loop over cases call SetUp again in every pass, so their changes to config have to follow that
// call. Together the cases fix how an hour is split, when a midnight record moves to the next day,
// and when the year advances.
class TimeColumns : public ReadMet {};

// Without a minute column one number carries both parts, and its size selects the form: 24 stays
// 24:00 as decimal hours, while 25 is already hhmm and becomes 0:25.
TEST_F(TimeColumns, HourFormsWithoutMinuteColumn)
{
    struct hour_case {
        const char* raw;
        double hour, minute;
    };
    const hour_case cases[] = {
        {"12.5", 12, 30},  // decimal hours: the fraction in minutes
        {"1230", 12, 30},  // clock form hhmm
        {"15", 15, 0},     // at most 24: decimal hours, not 00:15
        {"0.25", 0, 15},  {"2359", 23, 59}, {"24", 24, 0}, {"25", 0, 25},
    };
    for (const hour_case& c : cases) {
        SCOPED_TRACE(c.raw);
        // googletest itself calls SetUp only once, before the test body, so the loop calls it by
        // hand for each case.
        SetUp();
        const zarbet::met_table met = run(site_line + "100 " + std::string(c.raw) + " 5.0\n", 1);
        EXPECT_EQ(met(1, met_col::hour), c.hour);
        EXPECT_EQ(met(1, met_col::minute), c.minute);
        // The day stays 100 even for hour 24, as no record comes before it; in the roll cases
        // below a record of the same day precedes the midnight one.
        EXPECT_EQ(met(1, met_col::day), 100.0);
    }
}

TEST_F(TimeColumns, MinuteColumnTakesBothAsRead)
{
    // Columns count from 1, so 4 is the value after 5.0, and mxcol is set to take in the added
    // column.
    config.col(zarbet::quantity::minute) = 4;
    config.mxcol = 4;
    const zarbet::met_table met = run(site_line + "100 1230 5.0 7\n", 1);
    EXPECT_EQ(met(1, met_col::hour), 1230.0);
    EXPECT_EQ(met(1, met_col::minute), 7.0);
}

// A year below 100 takes its century from year0: 5 becomes 2005 with 2004 but 1905 with 1999,
// while 100 is kept as it is. A two-digit year0 counts from 1900, so 98 gives 1998.
TEST_F(TimeColumns, YearFromColumnOrMetadata)
{
    struct year_case {
        int year0;
        const char* raw;  // nullptr: no year column
        double year;
    };
    const year_case cases[] = {
        {1999, "99", 1999},   {2004, "5", 2005},     {1999, "5", 1905},   {2000, "0", 2000},
        {1999, "2010", 2010}, {2001, nullptr, 2001}, {98, nullptr, 1998}, {2004, "100", 100},
    };
    for (const year_case& c : cases) {
        SCOPED_TRACE(c.year0);
        SetUp();
        config.year0 = c.year0;
        std::string rec = "100 12 5.0";
        if (c.raw != nullptr) {
            config.col(zarbet::quantity::year) = 4;
            config.mxcol = 4;
            rec += std::string(" ") + c.raw;
        }
        const zarbet::met_table met = run(site_line + rec + "\n", 1);
        // Several cases share a year0, so the raw text is needed as well to tell which one failed.
        EXPECT_EQ(met(1, met_col::year), c.year) << (c.raw ? c.raw : "no column");
    }
}

// Day and hour of each record, raw and as stored.
struct roll_case {
    const char* name;
    bool minute_col;
    std::vector<std::vector<double>> raw;     // day, hour [, minute]
    std::vector<std::vector<double>> stored;  // day, hour, minute
};

// A record at hour 0 or 24, minute 0, that still carries the day of the record before it is stored
// as hour 0 of the next day. A midnight already dated 101 keeps its day, and so does 0:30 on day
// 100.
TEST_F(TimeColumns, MidnightOnThePreviousDayRollsToTheNextDay)
{
    const roll_case cases[] = {
        {"hour 24 of the same day", false, {{100, 23}, {100, 24}}, {{100, 23, 0}, {101, 0, 0}}},
        {"hour 0 of the same day", false, {{100, 23}, {100, 0}}, {{100, 23, 0}, {101, 0, 0}}},
        {"hour 0 of the next day",
         false,
         {{100, 23}, {101, 0}, {101, 1}},
         {{100, 23, 0}, {101, 0, 0}, {101, 1, 0}}},
        {"hour 24 then the next day",
         false,
         {{100, 23}, {100, 24}, {101, 1}},
         {{100, 23, 0}, {101, 0, 0}, {101, 1, 0}}},
        {"half-hourly across midnight",
         false,
         {{100, 23.5}, {101, 0}, {101, 0.5}, {101, 1}},
         {{100, 23, 30}, {101, 0, 0}, {101, 0, 30}, {101, 1, 0}}},
        {"hour 0 in clock form",
         false,
         {{100, 2330}, {101, 0}, {101, 30}, {101, 100}},
         {{100, 23, 30}, {101, 0, 0}, {101, 0, 30}, {101, 1, 0}}},
        {"minute column",
         true,
         {{100, 23, 30}, {100, 0, 0}, {101, 0, 30}},
         {{100, 23, 30}, {101, 0, 0}, {101, 0, 30}}},
        {"minute column, hour 0 not at minute 0",
         true,
         {{100, 23, 30}, {100, 0, 30}},
         {{100, 23, 30}, {100, 0, 30}}},
        {"no wrap at the end of the year",
         false,
         {{365, 23}, {365, 24}},
         {{365, 23, 0}, {366, 0, 0}}},
    };
    for (const roll_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::string text = site_line;
        for (const auto& r : c.raw) {
            text += c.minute_col ? record_line({r[0], r[1], 5.0, r[2]})
                                 : record_line({r[0], r[1], 5.0});
        }
        if (c.minute_col) {
            config.col(zarbet::quantity::minute) = 4;
            config.mxcol = 4;
        }
        const int n = static_cast<int>(c.raw.size());
        const zarbet::met_table met = run(text, n);
        for (int row = 1; row <= n; ++row) {
            // Table rows count from 1, the expected vectors from 0.
            EXPECT_EQ(met(row, met_col::day), c.stored[row - 1][0]) << "row " << row;
            EXPECT_EQ(met(row, met_col::hour), c.stored[row - 1][1]) << "row " << row;
            EXPECT_EQ(met(row, met_col::minute), c.stored[row - 1][2]) << "row " << row;
        }
    }
}

TEST_F(TimeColumns, YearTurnsWithoutYearColumn)
{
    struct turn_case {
        int year0;
        std::vector<int> days;
        std::vector<double> years;
    };
    const turn_case cases[] = {
        // Three years in one position: each turn advances the year.
        {2001, {364, 365, 1, 2, 365, 1}, {2001, 2001, 2002, 2002, 2002, 2003}},
        {2003, {366, 1, 366, 1}, {2003, 2004, 2004, 2005}},
        // Only day 1 right after day 365 or 366 turns the year.
        {2001, {365, 2, 364, 1}, {2001, 2001, 2001, 2001}},
        // A two-digit metadata year turns to the next century's year.
        {99, {365, 1}, {1999, 2000}},
    };
    for (const turn_case& c : cases) {
        SetUp();
        config.year0 = c.year0;
        std::string text = site_line;
        // Hour 12 keeps the midnight roll out of this test, so only the day sequence matters.
        for (int d : c.days) text += record_line({static_cast<double>(d), 12, 5.0});
        const int n = static_cast<int>(c.days.size());
        const zarbet::met_table met = run(text, n);
        for (int row = 1; row <= n; ++row) {
            EXPECT_EQ(met(row, met_col::year), c.years[row - 1]) << c.year0 << " row " << row;
        }
        // The turns must not be written back: year0 keeps the value given, even the two-digit 99.
        EXPECT_EQ(config.year0, c.year0);
    }
}

TEST_F(TimeColumns, EveryPositionStartsFromTheMetadataYear)
{
    const std::string position = site_line + "365 12 5.0\n1 12 5.0\n";
    // Both positions come from one opened text, so the second table would start at 2002 if the
    // turn in the first carried over.
    open(position + position);
    const zarbet::met_table a = next(2);
    const zarbet::met_table b = next(2);
    for (const zarbet::met_table* met : {&a, &b}) {
        EXPECT_EQ((*met)(1, met_col::year), 2001.0);
        EXPECT_EQ((*met)(2, met_col::year), 2002.0);
    }
    EXPECT_EQ(config.year0, 2001);
}

TEST_F(TimeColumns, YearColumnDoesNotTurn)
{
    config.col(zarbet::quantity::year) = 4;
    config.mxcol = 4;
    // The same days without a year column would give 2002 in row 2.
    const zarbet::met_table met = run(site_line + "365 12 5.0 2001\n1 12 5.0 2001\n", 2);
    EXPECT_EQ(met(2, met_col::year), 2001.0);
    EXPECT_EQ(met(2, met_col::day), 1.0);
}

}  // namespace
}  // namespace zarbet_test
