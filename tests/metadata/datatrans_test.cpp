// The metadata file: value forms and line format of the file and site keys,
// the year lines, and the checks made at the end.
#include <gtest/gtest.h>

#include <string>

#include "datatrans_fixture.hpp"

namespace {

using namespace datatrans_test;

// ---------------------------------------------------------------------------

TEST_F(Datatrans, ValueFormsOfFileAndSiteKeys)
{
    const state_case cases[] = {
        // int(w): the first w characters; a short value is padded with blanks.
        {"NHRD_LINES 123\nNSUBHRD_LINES 1\n", "nhrd_lines=12 nsubhrd_lines=1"},
        {"NHRD_LINES 12x\nNSUBHRD_LINES +7\n", "nhrd_lines=12 nsubhrd_lines=7"},
        {"NO_OBSERVATIONS 123456789\n", "nlines=12345678"},
        {"NO_OBSERVATIONS 8760\n", "nlines=8760"},
        {"NO_DATA_COLUMNS 123456\n", "mxcol=1234"},
        {"NO_POSITIONS 1234567\n", "ndatpos=12345"},
        {"NO_POSITIONS -3\n", "ndatpos=-3"},
        {"EDCS_AC_AVERAGING_PERIOD 17\n", "ave_period=17"},
        {"EDCS_AC_WIND_SPEED 123456\n", "ws_col=1234"},
        // fixed: two implied decimals without a point, as written with one.
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 38\n", "lat=0.38"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 38.0\n", "lat=38"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 3855\n", "lat=38.55"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 5\n", "lat=0.05"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE -5\n", "lat=-0.05"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE +12.5\n", "lat=12.5"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE .5\n", "lat=0.5"},
        {"EDCS_AC_SPATIAL_GEODETIC_LONGITUDE -105.12345\n", "mlong=-105.123"},
        {"EDCS_AC_SPATIAL_GEODETIC_LONGITUDE -10512345\n", "mlong=-10512.34"},
        // An exponent scales the mantissa after its implied decimals.
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 38E1\n", "lat=3.8"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 3.85D1\n", "lat=38.5"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 385e-1\n", "lat=0.385"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 1.5+1\n", "lat=15"},
        {"EDCS_CC_TERRAIN_ELEVATION 1000.0 EDCS_UNITS_FOOT\n", "elev=304.8"},
        {"EDCS_CC_TERRAIN_ELEVATION 1000.0 EDCS_UNITS_METER\n", "elev=1000"},
        {"EDCS_CC_TERRAIN_ELEVATION 1000\n", "elev=10"},
        // free: the first number in the 10 characters.
        {"GMT-LOCAL_TIME 5\n", "timeoffset=5"},
        {"GMT-LOCAL_TIME -7.5\n", "timeoffset=-7.5"},
        {"GMT-LOCAL_TIME 2,5\n", "timeoffset=2"},
        {"TIME_STEP 30 EDCS_UNITS_MINUTE\n", "timstep=0.5"},
        {"TIME_STEP 30\n", "timstep=30"},
        {"TIME_STEP 1 EDCS_UNITS_HOUR\n", "timstep=1"},
        {"MISSING_FLAG -999.0\n", "mflag=-999"},
        {"MISSING_FLAG -9.99D2\n", "mflag=-999"},
        {"MISSING_FLAG 1e-3\n", "mflag=0.001"},
        {"INSTRUMENT_HEIGHT 10 EDCS_UNITS_FOOT\n", "iheight=3.048"},
        {"INSTRUMENT_HEIGHT 2.5\n", "iheight=2.5"},
    };
    expect_cases(cases);
}

TEST_F(Datatrans, KeysMatchWholeWordsWithinTheFirst120Characters)
{
    const std::string past_120 = "TIME_STEP 30" + std::string(108, ' ') + " EDCS_UNITS_MINUTE\n";
    const state_case cases[] = {
        // A key must start in the first character and match exactly.
        {" NO_POSITIONS 3\n", "ndatpos=0"},
        {"\tNO_POSITIONS 3\n", "ndatpos=0"},
        {"no_positions 3\n", "ndatpos=0"},
        {"NO_POSITIONS_X 3\nUNKNOWN_KEY abc\n", "ndatpos=0"},
        // Empty and blank lines are skipped; a carriage return is dropped.
        {"\n   \nNO_POSITIONS 3\r\n\r\n", "ndatpos=3"},
        {"NO_POSITIONS 3", "ndatpos=3"},
        // A repeated key replaces the earlier value.
        {"NO_POSITIONS 3\nNO_POSITIONS 4\n", "ndatpos=4"},
        // Only the first 120 characters are read: the unit is lost.
        {past_120, "timstep=30"},
        // Words after the third are ignored.
        {"TIME_STEP 30 EDCS_UNITS_MINUTE EDCS_UNITS_HOUR\n", "timstep=0.5"},
    };
    expect_cases(cases);
}

TEST_F(Datatrans, FirstYearLineGivesTheYearLaterOnesTheColumn)
{
    const state_case cases[] = {
        {"EDCS_AC_YEAR_COMMON_ERA 2005\n", "year0=2005 y_col=-901 ncols=-901"},
        {"EDCS_AC_YEAR_COMMON_ERA 2005\nEDCS_AC_YEAR_COMMON_ERA 1\n", "year0=2005 y_col=1"},
        {"EDCS_AC_YEAR_COMMON_ERA 2005\nEDCS_AC_YEAR_COMMON_ERA 1\nEDCS_AC_YEAR_COMMON_ERA 2\n",
         "year0=2005 y_col=2"},
        {"EDCS_AC_HOUR_OF_DAY 3\nEDCS_AC_YEAR_COMMON_ERA 2005\n", "year0=2005 y_col=-901"},
    };
    expect_cases(cases);
}

// Each quantity key sets its own column and no other; ncols takes every
// column but minimum and maximum temperature, dew point and its depression.
TEST_F(Datatrans, ColumnCountBelowNcolsIsReportedAndTheRunGoesOn)
{
    const std::string head =
        "Calculated number of columns does not agree with the maximum number of columns in the "
        "mta file.\n";
    const state_case cases[] = {
        {"NO_DATA_COLUMNS 10\nEDCS_AC_WIND_SPEED 12\n",
         head + " calculated           12 mta file           10\n"},
        {"EDCS_AC_WIND_SPEED 12\nNO_DATA_COLUMNS 12\n", ""},
        {"EDCS_AC_YEAR_COMMON_ERA 2005\nEDCS_AC_YEAR_COMMON_ERA 15\nNO_DATA_COLUMNS 14\n"
         "EDCS_AC_HOUR_OF_DAY 3\n",
         head + " calculated           15 mta file           14\n"},
        // Columns outside the record are stored and only show here.
        {"NO_DATA_COLUMNS 10\nEDCS_AC_WIND_SPEED 0\nVISIBILITY_TYPE 9999\n",
         head + " calculated         9999 mta file           10\n"},
        // Columns that do not count toward ncols.
        {"NO_DATA_COLUMNS 5\nEDCS_AC_AIR_TEMPERATURE_MINIMUM 9\nEDCS_AC_AIR_TEMPERATURE_MAXIMUM "
         "9\nEDCS_AC_DEWPOINT_TEMPERATURE 9\nEDCS_AC_DEWPOINT_DEPRESSION 9\n",
         ""},
        {"NO_DATA_COLUMNS -999\n", head + " calculated         -901 mta file         -999\n"},
    };
    for (const state_case& c : cases) {
        SCOPED_TRACE(c.file);
        const translation t = translate(c.file);
        ASSERT_FALSE(t.stop) << t.stop->what();
        EXPECT_EQ(t.out, c.expect);
    }
    // The run goes on: the values read stay.
    const translation t = translate("NO_DATA_COLUMNS 10\nEDCS_AC_WIND_SPEED 12\nNHRD_LINES 3\n");
    expect_state(t, "ws_col=12 mxcol=10 ncols=12 nhrd_lines=3");
}

TEST_F(Datatrans, LongitudeMustAgreeWithGmtOffset)
{
    struct lon_case {
        std::string lon, offset;
        bool stops;
        std::string hint = {};  // the values and the offset they imply, on standard error
    };
    const lon_case cases[] = {
        {"-77.0", "5", false},
        {"12.5", "1", true,
         "12.5 and GMT-LOCAL_TIME 1 have the same sign; GMT-LOCAL_TIME is GMT "
         "minus local time, about -1 hours"},
        {"12.5", "-1", false},
        {"-77.0", "-5", true,
         "-77 and GMT-LOCAL_TIME -5 have the same sign; GMT-LOCAL_TIME is "
         "GMT minus local time, about 5 hours"},
        {"-172.6", "-11.5", true,
         "-172.6 and GMT-LOCAL_TIME -11.5 have the same sign; "
         "GMT-LOCAL_TIME is GMT minus local time, about 12 hours"},
        {"0.0", "5", false},
        {"-77.0", "0", false},
        {"-.01", "0.5", false},  // fixed form: -0.01
    };
    for (const lon_case& c : cases) {
        const std::string file =
            "EDCS_AC_SPATIAL_GEODETIC_LONGITUDE " + c.lon + "\nGMT-LOCAL_TIME " + c.offset + "\n";
        SCOPED_TRACE(file);
        const translation t = translate(file);
        if (c.stops) {
            ASSERT_TRUE(t.stop);
            EXPECT_EQ(t.stop->stdout_text(), " longitude does not agree with the gmt offset\n");
            const std::string& err = t.stop->stderr_text();
            EXPECT_TRUE(err.starts_with("zarbet: hint: metadata file '")) << err;
            EXPECT_TRUE(err.ends_with("site.mta': EDCS_AC_SPATIAL_GEODETIC_LONGITUDE " + c.hint +
                                      " at that longitude"))
                << err;
        } else {
            EXPECT_FALSE(t.stop);
        }
        EXPECT_EQ(t.out, "");
    }
    // Both checks fail: the column message comes first, then the stop.
    const translation t = translate(
        "NO_DATA_COLUMNS 1\nEDCS_AC_WIND_SPEED 2\nEDCS_AC_SPATIAL_GEODETIC_LONGITUDE 12.5\n"
        "GMT-LOCAL_TIME 1\n");
    ASSERT_TRUE(t.stop);
    EXPECT_NE(t.out.find("mta file            1\n"), std::string::npos) << t.out;
}

TEST_F(Datatrans, UnreadableValueStopsWithReadError)
{
    struct error_case {
        std::string file;
        std::string message;  // after "zarbet: metadata file '<path>', "
    };
    const error_case cases[] = {
        {"NO_OBSERVATIONS abc\n", "line 1: NO_OBSERVATIONS: expected a whole number, found 'abc'"},
        {"NO_OBSERVATIONS 12.5\n",
         "line 1: NO_OBSERVATIONS: expected a whole number, found '12.5'"},
        // A key without a value reads its own last character.
        {"NHRD_LINES 2\n\n   \nNO_POSITIONS\n",
         "line 4: NO_POSITIONS: expected a whole number, found 'S'"},
        {"NHRD_LINES 1x\n", "line 1: NHRD_LINES: expected a whole number, found '1x'"},
        {"EDCS_AC_WIND_SPEED 8a EDCS_UNITS_FEET_PER_SECOND\n",
         "line 1: EDCS_AC_WIND_SPEED: expected a whole number, found '8a'"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE abc\n",
         "line 1: EDCS_AC_SPATIAL_GEODETIC_LATITUDE: expected a number, found 'abc'"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 1.2.3\n",
         "line 1: EDCS_AC_SPATIAL_GEODETIC_LATITUDE: expected a number, found '1.2.3'"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 38E\n",
         "line 1: EDCS_AC_SPATIAL_GEODETIC_LATITUDE: expected a number, found '38E'"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE -\n",
         "line 1: EDCS_AC_SPATIAL_GEODETIC_LATITUDE: expected a number, found '-'"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE\n",
         "line 1: EDCS_AC_SPATIAL_GEODETIC_LATITUDE: expected a number, found 'E'"},
        {"GMT-LOCAL_TIME x5\n", "line 1: GMT-LOCAL_TIME: expected a number, found 'x5'"},
        {"MISSING_FLAG nan\n", "line 1: MISSING_FLAG: expected a number, found 'nan'"},
        {"TIME_STEP 1e999\n", "line 1: TIME_STEP: expected a number, found '1e999'"},
        // A period line is always read, even with no column to apply to.
        {"EDCS_AC_AIR_TEMPERATURE_MAXIMUM_PERIOD 24h EDCS_UNITS_HOUR\n",
         "line 1: EDCS_AC_AIR_TEMPERATURE_MAXIMUM_PERIOD: expected a number, found '24h'"},
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.file);
        const translation t = translate(c.file);
        ASSERT_TRUE(t.stop);
        EXPECT_EQ(t.stop->stderr_text(),
                  "zarbet: metadata file '" + path().string() + "', " + c.message);
        EXPECT_EQ(t.stop->stdout_text(), "");
    }
}

TEST_F(Datatrans, EmptyFileLeavesEveryVariableAtItsResetValue)
{
    for (const std::string file : {"", "\n", "   \n\n \r\n"}) {
        SCOPED_TRACE("file '" + file + "'");
        const translation t = translate(file);
        ASSERT_FALSE(t.stop);
        EXPECT_EQ(t.out, "");
        expect_state(t,
                     "nhrd_lines=0 nsubhrd_lines=0 ncols=-901 nlines=0 ndatpos=0 mxcol=0 "
                     "ave_period=0 year0=0 lat=0 mlong=0 elev=0 iheight=0 timeoffset=0 "
                     "timstep=0 mflag=0 ttflag=0 prcp_flag=0 prcp2_flag=0 sdflag1=0 pdflag=0 "
                     "vdflag=0 dflag=0 tflag=none wsflag=none apflag=none");
        for (const zarbet::metadata_keys::quantity_row& q : zarbet::metadata_keys::quantities) {
            EXPECT_EQ(show(t.config.col(q.id)), "-901") << "for " << q.key;
        }
    }
}

}  // namespace
