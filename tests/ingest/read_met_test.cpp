// read_met as a whole: the header lines and the site line, the record loop,
// read errors and the stops of the run.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ingest/ingest_steps.hpp"
#include "ingest_fixture.hpp"

namespace zarbet_test {
namespace {

class SiteLine : public ReadMet {};

TEST_F(SiteLine, LabelsAndValuesSetTheSite)
{
    struct site_case {
        std::string line;
        double lat, mlong, elev;
        int id;
    };
    const std::string blanks_to_300 = std::string(300 - 21 - 1, ' ');
    const site_case cases[] = {
        {"LAT 45.5 LON -110.5 ELE 1520.0 MET 7", 45.5, -110.5, 1520.0, 7},
        // Lower case, long label words, commas and more blanks.
        {"latitude  -12.25, longitude 130 elevation 250 met_id 31", -12.25, 130.0, 250.0, 31},
        // Cut, not rounded, to ten decimals.
        {"LAT 1.23456789016 LON -1.23456789016 ELE 0.00000000009 MET 1", 1.2345678901,
         -1.2345678901, 0.0, 1},
        // A word with L followed by neither A nor O is passed over; a second
        // number after a value is ignored.
        {"LAT 45.5 LX LON -110.5 ELE 1520.0 MET 7 8", 45.5, -110.5, 1520.0, 7},
        // The station number ends in column 300 of the line.
        {"LAT 1 LON 2 ELE 3 MET" + blanks_to_300 + "9", 1.0, 2.0, 3.0, 9},
    };
    for (const site_case& c : cases) {
        SCOPED_TRACE(c.line);
        SetUp();
        const zarbet::met_table met = run(c.line + "\n100 12 5.0\n", 1);
        EXPECT_NEAR(site.lat, c.lat, 1e-13);
        EXPECT_NEAR(site.mlong, c.mlong, 1e-13);
        EXPECT_NEAR(site.elev, c.elev, 1e-13);
        EXPECT_EQ(site.station, c.id);
        EXPECT_EQ(met(1, met_col::temperature), 5.0);
    }
}

TEST_F(SiteLine, ExampleSiteValuesAreExact)
{
    config.lat = 10.0;
    config.iheight = 2.5;
    run(site_line + "100 12 5.0\n", 1);
    EXPECT_EQ(site.lat, 45.5);
    EXPECT_EQ(site.mlong, -110.5);
    EXPECT_EQ(site.elev, 1520.0);
    EXPECT_EQ(site.station, 7);
    // The flag and instrument height are the metadata's; the shared run
    // state keeps the metadata's site.
    EXPECT_EQ(site.mflag, miss);
    EXPECT_EQ(site.iheight, 2.5);
    EXPECT_EQ(config.lat, 10.0);
}

TEST_F(SiteLine, UnreadableSiteValuesAreReadErrors)
{
    struct bad_case {
        std::string line;
        std::string names;  // part of the error text
    };
    const bad_case cases[] = {
        {"LAT abc LON -110.5 ELE 1520.0 MET 7", "site latitude: expected a number, found 'abc'"},
        {"LAT 45.5 LON ELE 1520.0 MET 7", "site longitude: expected a number, found ''"},
        {"LAT 45.5 LON -110.5 ELE 1520.0 MET 7.0",
         "station number: expected a whole number, found '7.0'"},
        {"LAT 45.5 LON -110.5 ELE 1520.0 MET", "station number"},
        {"45.5 -110.5 1520.0 7", "site"},
        // Beyond column 300 the line is cut: the station number is lost.
        {"LAT 1 LON 2 ELE 3 MET" + std::string(300 - 21, ' ') + "9", "station number"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.line);
        SetUp();
        const zarbet::run_stop s = stop_of([&] { run(c.line + "\n100 12 5.0\n", 1); });
        EXPECT_TRUE(s.stdout_text().empty());
        EXPECT_NE(s.stderr_text().find("raw.txt', line 1: "), std::string::npos) << s.stderr_text();
        EXPECT_NE(s.stderr_text().find(c.names), std::string::npos) << s.stderr_text();
    }
}

TEST_F(SiteLine, OnlyTheFirstHeaderLineIsInterpreted)
{
    const zarbet::met_table met =
        run(site_line + "LAT 1 LON 2 ELE 3 MET 8\nrest of the header\n100 12 5.0\n", 1, 3);
    EXPECT_EQ(site.station, 7);
    EXPECT_EQ(met(1, met_col::day), 100.0);
}

TEST_F(SiteLine, WithoutHeaderLinesTheMetadataSiteHolds)
{
    config.lat = 10.0;
    config.mlong = 20.0;
    config.elev = 30.0;
    site.station = 4;
    const zarbet::met_table met = run("100 12 5.0\n", 1, 0);
    EXPECT_EQ(site.lat, 10.0);
    EXPECT_EQ(site.mlong, 20.0);
    EXPECT_EQ(site.elev, 30.0);
    // No site line, no station number: nothing carries over from before.
    EXPECT_EQ(site.station, 0);
    EXPECT_EQ(met(1, met_col::day), 100.0);
}

TEST_F(SiteLine, MissingHeaderLineIsAReadError)
{
    const zarbet::run_stop s = stop_of([&] { run(site_line, 1, 2); });
    EXPECT_NE(s.stderr_text().find("line 2: "), std::string::npos) << s.stderr_text();
    EXPECT_NE(s.stderr_text().find("end of the file"), std::string::npos) << s.stderr_text();
}

TEST_F(ReadMet, RecordsAreReadAsLists)
{
    // Split over two lines, commas, numbers beyond the third ignored.
    const zarbet::met_table met =
        run(site_line + "100\n  12\n5.0\n101,13,6.5,99,98\n102 14 7\n", 3);
    const double want[3][3] = {{100, 12, 5.0}, {101, 13, 6.5}, {102, 14, 7.0}};
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(met(row, met_col::day), want[row - 1][0]) << row;
        EXPECT_EQ(met(row, met_col::hour), want[row - 1][1]) << row;
        EXPECT_EQ(met(row, met_col::temperature), want[row - 1][2]) << row;
    }
}

TEST_F(ReadMet, PositionsFollowEachOther)
{
    open(site_line + "100 12 5.0\n100 13 6.0\n" +
         "LAT 50 LON 10 ELE 200 MET 8\n200 1 -3.0\n200 2 -4.0\n");
    const zarbet::met_table a = next(2);
    EXPECT_EQ(site.station, 7);
    EXPECT_EQ(site.lat, 45.5);
    const zarbet::met_table b = next(2);
    EXPECT_EQ(site.station, 8);
    EXPECT_EQ(site.lat, 50.0);
    EXPECT_EQ(a(2, met_col::temperature), 6.0);
    EXPECT_EQ(b(1, met_col::day), 200.0);
    EXPECT_EQ(b(2, met_col::temperature), -4.0);
    // Each position logs its own first-record defaults.
    const std::string log = close_log();
    EXPECT_EQ(count_of(log, "1     used default air pressure of 1000.0 mbar, met_id = " +
                                std::string(16, ' ') + "7\n"),
              1);
    EXPECT_EQ(count_of(log, "1     used default air pressure of 1000.0 mbar, met_id = " +
                                std::string(16, ' ') + "8\n"),
              1);
}

TEST_F(ReadMet, ShortOrUnreadableRecordsAreReadErrors)
{
    struct bad_case {
        std::string records;
        std::string where;  // line and record named in the error
    };
    const bad_case cases[] = {
        {"100 12 5.0\n101 13\n", "line 4: record 2 of station 7: expected a number, found the end"},
        {"100 12 5.0\n", "line 3: record 2 of station 7: expected a number, found the end"},
        {"100 12 5.0\n101 x13 6.0\n",
         "line 3: record 2 of station 7: expected a number, found 'x13'"},
        {"100 12 5.0\n101 13 6.0.1\n", "line 3: record 2 of station 7: expected a number"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.records);
        SetUp();
        const zarbet::run_stop s = stop_of([&] { run(site_line + c.records, 2); });
        EXPECT_TRUE(s.stdout_text().empty());
        EXPECT_NE(s.stderr_text().find(c.where), std::string::npos) << s.stderr_text();
    }
}

// The record number of the error counts on past the nines, where it gains
// a digit and the station moves along.
TEST_F(ReadMet, ReadErrorNamesTheRecordPastEachPowerOfTen)
{
    for (const int bad : {1, 9, 10, 11, 99, 100, 101, 1000}) {
        SCOPED_TRACE(bad);
        SetUp();
        std::string records;
        for (int k = 1; k < bad; ++k) records += "100 12 5.0\n";
        records += "100 x 5.0\n";
        const zarbet::run_stop s = stop_of([&] { run(site_line + records, bad); });
        const std::string where = "line " + std::to_string(bad + 1) + ": record " +
                                  std::to_string(bad) + " of station 7: expected a number";
        EXPECT_NE(s.stderr_text().find(where), std::string::npos) << s.stderr_text();
    }
}

// The steps that look at the previous record as read get it from the loop:
// a low cloud amount of 0.4, missing, missing gives 0.4 (the previous
// amount, its raw value being present), then 0 (both raw values missing).
TEST_F(ReadMet, PreviousRawRecordReachesTheSteps)
{
    config.col(zarbet::quantity::low_amount) = 4;
    config.mxcol = 4;
    const zarbet::met_table met =
        run(site_line + "100 12 5.0 0.4\n100 13 5.0 -999\n100 14 5.0 -999\n", 3);
    EXPECT_EQ(met(1, met_col::low_amount), 0.4);
    EXPECT_EQ(met(2, met_col::low_amount), 0.4);
    EXPECT_EQ(met(3, met_col::low_amount), 0.0);
}

TEST_F(ReadMet, ColumnOutsideTheRecordReadsAsMissing)
{
    config.col(zarbet::quantity::pressure) = 4;         // beyond mxcol
    config.col(zarbet::quantity::wind_speed) = 0;       // not a column
    config.col(zarbet::quantity::wind_direction) = -5;  // not a column
    const zarbet::met_table met = run(site_line + "100 12 5.0 1013.0\n100 13 6.0 1013.0\n", 2);
    for (int row = 1; row <= 2; ++row) {
        EXPECT_EQ(met(row, met_col::pressure), 1000.0);
        EXPECT_EQ(met(row, met_col::wind_speed), 1.2);
        EXPECT_EQ(met(row, met_col::wind_direction), 0.0);
    }
    EXPECT_EQ(count_of(log_text, "1     used default air pressure of 1000.0 mbar, met_id = " +
                                     std::string(9, ' ') + "7\n"),
              1);
    EXPECT_EQ(count_of(log_text, "1     used default wind speed of 1.2 m/s, met_id = " +
                                     std::string(22, ' ') + "7\n"),
              1);
}

TEST_F(ReadMet, LackingDayHourOrTemperatureStopsTheRun)
{
    struct stop_case {
        const char* name;
        std::function<void()> set;
        std::string records;
        std::string out;
    };
    const stop_case cases[] = {
        {"no day column", [&] { config.col(zarbet::quantity::day) = zarbet::absent_col; },
         "100 12 5.0\n", " No DOY information, STOPPING\n"},
        {"no hour column", [&] { config.col(zarbet::quantity::hour) = zarbet::absent_col; },
         "100 12 5.0\n", " No hour information, STOPPING\n"},
        {"no temperature column",
         [&] { config.col(zarbet::quantity::air_temperature) = zarbet::absent_col; },
         "100 12 5.0\n", " No temperature information, STOPPING\n"},
        {"temperature above 100", [] {}, "100 12 5.0\n100 13 100.001\n",
         " Air temperature out of range, STOPPING\n"
         " -100 < air temp < 100 C, your value is:    100.001\n"
         " On day   100 hour  13\n"},
        {"temperature below -100", [] {}, "100 12 -100.5\n",
         " Air temperature out of range, STOPPING\n"
         " -100 < air temp < 100 C, your value is:   -100.500\n"
         " On day   100 hour  12\n"},
        // No columns at all: every raw value reads as missing.
        {"no numbers per record", [&] { config.mxcol = 0; }, "100 12 5.0\n",
         " No temperature information, STOPPING\n"},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.set();
        const zarbet::run_stop s = stop_of([&] { run(site_line + c.records, 2); });
        EXPECT_EQ(s.stdout_text(), c.out);
        // A lacking temperature names the keys it is read from.
        const bool no_temperature = c.out.starts_with(" No temperature");
        EXPECT_EQ(s.stderr_text().starts_with("zarbet: hint: the air temperature is read from the "
                                              "column of EDCS_AC_AIR_TEMPERATURE or "
                                              "EDCS_AC_AIR_TEMPERATURE_MEAN, or from the mean of "
                                              "EDCS_AC_AIR_TEMPERATURE_MINIMUM and "
                                              "EDCS_AC_AIR_TEMPERATURE_MAXIMUM"),
                  no_temperature)
            << s.stderr_text();
        if (!no_temperature) {
            EXPECT_TRUE(s.stderr_text().empty());
        }
        EXPECT_EQ(log_text.find("Air temperature"), std::string::npos);
    }
}

TEST(CodeMissing, CodeIsMissingWhenItsWholeNumberPartIsTheFlags)
{
    struct code_case {
        double mflag, x;
        bool missing;
    };
    const code_case cases[] = {
        {-999.0, -999.0, true}, {-999.0, -999.7, true}, {-999.0, -998.9, false},
        {-999.0, 3.0, false},   {-999.9, -999.0, true}, {-999.9, -999.9, true},
        {99.0, 99.5, true},     {99.0, 100.0, false},
    };
    for (const code_case& c : cases) {
        EXPECT_EQ(zarbet::is_code_missing(c.x, c.mflag), c.missing) << c.mflag << " " << c.x;
    }
}

}  // namespace
}  // namespace zarbet_test
