// Air pressure, air temperature, relative humidity and wind: conversions,
// defaults, carrying the previous value, range checks and their log lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ingest_fixture.hpp"

namespace zarbet_test {
namespace {

using zarbet::rh;

// Runs small met files through the reader and compares the resulting table and log with expected
// values. A test sets columns and unit flags in config, builds the text from site_line and its
// records, and calls run, whose table is indexed by row from 1 and by column; the log is then
// searched in log_text. The cases separate three fates of a value: converted and accepted, missing
// and filled by a default or the previous value, or out of range and replaced with a logged block.
// Config must be set before run.
const std::string pressure_msg = "1     used default air pressure of 1000.0 mbar, met_id = ";
const std::string humidity_msg = "1     used default relative humidity of 60 %, met_id = ";
const std::string wind_msg = "1     used default wind speed of 1.2 m/s, met_id = ";

// Adds two helpers to the ReadMet fixture for tests that need one more quantity beside the
// temperature. fourth_column says what raw column 4 means, and records writes the matching text,
// so the two are normally used together. Passing empty strings to records leaves column 4 out,
// which suits tests where the quantity has no column.
class Atmosphere : public ReadMet {
protected:
    // Raw column 4 holds the quantity; records "day hour temperature value".
    void fourth_column(zarbet::quantity col)
    {
        config.col(col) = 4;
        // Goes together with the column number: the tests that use column 5 set mxcol to 5 as
        // well.
        config.mxcol = 4;
    }
    // One record per value of column 4, day 100, hours 12, 13, ...
    static std::string records(const std::vector<std::string>& values, double t = 5.0)
    {
        std::string text = site_line;
        int hour = 12;
        for (const std::string& v : values) {
            std::string line = record_line({100.0, static_cast<double>(hour++), t});
            // Takes off the line end so that the value can be added to the same line as a fourth
            // field. The value stays text, which lets a test write "1e308" or "-999" just as a
            // file would.
            line.pop_back();
            line.append(" ").append(v).append("\n");
            text += line;
        }
        return text;
    }
};

TEST_F(Atmosphere, RawValuesAreConvertedToTableUnits)
{
    struct conversion_case {
        const char* name;
        // Run after SetUp and before the file is read; the lambdas change the fixture's config by
        // reference.
        std::function<void()> set;
        std::string record;  // day hour temperature [value]
        met_col column;
        double want;
        bool exact;  // the formula's order of operations shows in the last bit
    };
    const conversion_case cases[] = {
        {"pressure in pascal",
         [&] { config.col(zarbet::quantity::pressure) = 4, config.apflag.set("pa"); },
         "100 12 5 101325", met_col::pressure, 1013.25, false},
        {"pressure in mbar",
         [&] { config.col(zarbet::quantity::pressure) = 4, config.apflag.set("mb"); },
         "100 12 5 1013", met_col::pressure, 1013, true},
        {"Fahrenheit", [&] { config.tflag.set("tf"); }, "100 12 212", met_col::temperature, 100.0,
         false},
        {"Fahrenheit, order of operations", [&] { config.tflag.set("tf"); }, "100 12 -39.9",
         met_col::temperature, -39.94444444444444, true},
        {"kelvin", [&] { config.tflag.set("tk"); }, "100 12 250", met_col::temperature,
         250.0 - 273.15, true},
        {"Celsius", [&] { config.tflag.set("tc"); }, "100 12 5.5", met_col::temperature, 5.5, true},
        {"mean of minimum and maximum in Fahrenheit",
         [&] {
             // The direct temperature column has to be switched off so that the mean is formed
             // from the other two. Here 32 F and 68 F are 0 C and 20 C, with a mean of 10 C.
             config.col(zarbet::quantity::air_temperature) = zarbet::absent_col;
             config.col(zarbet::quantity::min_temperature) = 3;
             config.col(zarbet::quantity::max_temperature) = 4;
             config.tflag.set("tf");
         },
         "100 12 32 68", met_col::temperature, 10.0, false},
        {"wind in feet per second",
         [&] { config.col(zarbet::quantity::wind_speed) = 4, config.wsflag.set("fps"); },
         "100 12 5 10", met_col::wind_speed, 3.048, false},
        {"dew point in Fahrenheit",
         [&] { config.col(zarbet::quantity::dew_point) = 4, config.dtflag.set("tf"); },
         "100 12 10 50", met_col::humidity, 100.0, false},
        // A depression is a temperature difference: a kelvin is a degree
        // Celsius and a degree Fahrenheit five ninths of one.
        {"depression in kelvin",
         [&] { config.col(zarbet::quantity::dew_point_depression) = 4, config.ddflag.set("tk"); },
         "100 12 10 0", met_col::humidity, 100.0, true},
        // 9 F is 5 C below 10 C: dew point 5 C, humidity 100 rh(5) / rh(10)
        // with rh(t) = exp(22.452 t / (t + 272.55)): 100 exp(112.26 / 277.55)
        // / exp(224.52 / 282.55) = 100 * 1.4985045790 / 2.2136006014.
        {"depression in Fahrenheit",
         [&] { config.col(zarbet::quantity::dew_point_depression) = 4, config.ddflag.set("tf"); },
         "100 12 10 9", met_col::humidity, 67.695345675968697, false},
    };
    for (const conversion_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called again by hand because the cases of one loop share a single fixture object.
        // Without it, a column or flag set by one case could still be in force in the next.
        SetUp();
        config.mxcol = 4;
        c.set();
        // The added 0 gives the records with only three values a fourth field, as mxcol is 4 in
        // this loop. In the others it is a surplus fifth field.
        const zarbet::met_table met = run(site_line + c.record + " 0\n", 1);
        // EXPECT_DOUBLE_EQ lets a few last-place units pass, which would hide a changed order of
        // operations; the exact cases therefore compare with EXPECT_EQ.
        if (c.exact) {
            EXPECT_EQ(met(1, c.column), c.want);
        } else {
            EXPECT_DOUBLE_EQ(met(1, c.column), c.want);
        }
    }
}

TEST_F(Atmosphere, PressureWithoutColumnIsTheDefaultLoggedOnce)
{
    const zarbet::met_table met = run(records({"", "", ""}), 3);
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(met(row, met_col::pressure), 1000.0);
    EXPECT_EQ(count_of(log_text, pressure_msg + id(17)), 1);
    // The shorter text is searched too, so that a second line about air pressure in other words
    // would also fail the test.
    EXPECT_EQ(count_of(log_text, "air pressure"), 1);
}

TEST_F(Atmosphere, PressureMissingTakesDefaultThenPrevious)
{
    fourth_column(zarbet::quantity::pressure);
    // The first record has nothing before it and takes the logged default of 1000. The third
    // carries 990 from the second without a log line, so the message count stays at 1.
    const zarbet::met_table met = run(records({"-999", "990", "-999"}), 3);
    EXPECT_EQ(met(1, met_col::pressure), 1000.0);
    EXPECT_EQ(met(2, met_col::pressure), 990.0);
    EXPECT_EQ(met(3, met_col::pressure), 990.0);
    EXPECT_EQ(count_of(log_text, pressure_msg + id(10)), 1);
    EXPECT_EQ(count_of(log_text, "air pressure"), 1);
}

TEST_F(Atmosphere, PressureOutsideZeroTo1500IsReplacedByTheDefault)
{
    fourth_column(zarbet::quantity::pressure);
    // Both limits belong to the range: 0 and 1500 are kept. The value after 1500 is too high and
    // becomes the default 1000, not the previous value; carrying is for missing values.
    const zarbet::met_table met = run(records({"0", "1500", "1600", "-0.1"}), 4);
    EXPECT_EQ(met(1, met_col::pressure), 0.0);
    EXPECT_EQ(met(2, met_col::pressure), 1500.0);
    EXPECT_EQ(met(3, met_col::pressure), 1000.0);
    EXPECT_EQ(met(4, met_col::pressure), 1000.0);
    const std::string block =
        " Air pressure out of range, met_id =                                     7\n"
        "   0 < air pressure < 1500 mbar, your value is:                 1600.00000\n"
        "   On day   100, hour  14\n"
        "   used default air pressure of 1000.0 mbar, met_id =                    7\n";
    // The hour in the block is that of the offending record: records starts at hour 12, so the
    // third value, 1600, falls on hour 14.
    EXPECT_EQ(count_of(log_text, block), 1) << log_text;
    EXPECT_EQ(count_of(log_text, "your value is:                   -0.10000\n"), 1);
    EXPECT_EQ(count_of(log_text, " Air pressure out of range"), 2);
}

TEST_F(Atmosphere, TemperatureAcceptedOrCarried)
{
    struct temp_case {
        const char* name;
        std::function<void()> set;
        std::vector<std::string> records;
        std::vector<double> want;
    };
    // Shared setup for a temperature formed from two columns, with the direct column switched off.
    auto min_max = [&] {
        config.col(zarbet::quantity::air_temperature) = zarbet::absent_col;
        config.col(zarbet::quantity::min_temperature) = 3;
        config.col(zarbet::quantity::max_temperature) = 4;
        config.mxcol = 4;
    };
    // A mean needs both halves. After (2 + 5) / 2 = 3.5, a record with just one of them missing
    // carries 3.5 whole; it neither uses the half it has nor mixes it with an older one. The
    // limits -100 and 100 are themselves accepted.
    const temp_case cases[] = {
        {"limits", [] {}, {"100 12 100", "100 13 -100"}, {100.0, -100.0}},
        {"missing later", [] {}, {"100 12 5", "100 13 -999", "100 14 -999"}, {5.0, 5.0, 5.0}},
        {"mean temperature kind", [&] { config.ttflag.set("2"); }, {"100 12 7.5"}, {7.5}},
        {"mean of minimum and maximum",
         min_max,
         {"100 12 2 5", "100 13 -999 5", "100 14 4 -999"},
         {3.5, 3.5, 3.5}},
    };
    for (const temp_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.set();
        std::string text = site_line;
        for (const std::string& r : c.records) text += r + " 0\n";
        const int n = static_cast<int>(c.records.size());
        const zarbet::met_table met = run(text, n);
        for (int row = 1; row <= n; ++row)
            EXPECT_EQ(met(row, met_col::temperature), c.want[row - 1]) << row;
    }
}

TEST_F(Atmosphere, TemperatureLackingStops)
{
    struct lack_case {
        const char* name;
        std::function<void()> set;
        std::string record;
    };
    // Temperature has no default, unlike pressure, humidity and wind. A gap can be filled only
    // from an earlier record, so a gap in the first one ends the run, as does a setup that gives
    // no usable temperature: kind 0, or a minimum without a maximum.
    const lack_case cases[] = {
        {"missing at the first record", [] {}, "100 12 -999"},
        {"no temperature kind", [&] { config.ttflag.set("0"); }, "100 12 5"},
        {"minimum without maximum column",
         [&] {
             config.col(zarbet::quantity::air_temperature) = zarbet::absent_col;
             config.col(zarbet::quantity::min_temperature) = 3;
         },
         "100 12 5"},
        {"maximum missing at the first record",
         [&] {
             config.col(zarbet::quantity::air_temperature) = zarbet::absent_col;
             config.col(zarbet::quantity::min_temperature) = 3;
             config.col(zarbet::quantity::max_temperature) = 4;
             config.mxcol = 4;
         },
         "100 12 5 -999"},
    };
    for (const lack_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.set();
        // run is expected not to return here; stop_of hands back the stop so that its printed text
        // can be compared.
        const zarbet::run_stop s = stop_of([&] { run(site_line + c.record + " 0\n", 1); });
        EXPECT_EQ(s.stdout_text(), " No temperature information, STOPPING\n");
    }
}

TEST_F(Atmosphere, HumidityFractionsBecomePercentOutOfRangeBecomesSixty)
{
    struct rh_case {
        const char* raw;
        double want;
    };
    // A value up to and including 1.0 is taken as a fraction and multiplied by 100, so 0.8 becomes
    // 80. Just above that the number is already percent: 1.5 stays 1.5. Values beyond 0 to 100
    // become 60.
    const rh_case cases[] = {{"0.8", 80.0},  {"1.0", 100.0}, {"1.5", 1.5}, {"0", 0.0},
                             {"100", 100.0}, {"120", 60.0},  {"-1", 60.0}};
    for (const rh_case& c : cases) {
        SCOPED_TRACE(c.raw);
        SetUp();
        fourth_column(zarbet::quantity::humidity);
        const zarbet::met_table met = run(records({c.raw}), 1);
        EXPECT_DOUBLE_EQ(met(1, met_col::humidity), c.want);
    }
}

TEST_F(Atmosphere, HumidityOutOfRangeBlock)
{
    fourth_column(zarbet::quantity::humidity);
    run(records({"50", "120"}), 2);
    const std::string block =
        " Relative humidity out of range, met_id =                                7\n"
        "   0 < RH < 100, your value is:                                  120.00000\n"
        "   On day   100, hour  13\n"
        "   used default relative humidity of 60 %, met_id =                      7\n";
    EXPECT_EQ(count_of(log_text, block), 1) << log_text;
}

// A dew point far beyond any air temperature gives a ratio that is not a
// number or infinite: it fails the 0-100 rule like any value out of range.
TEST_F(Atmosphere, HumidityThatIsNotFiniteIsReplacedWithItsBlock)
{
    // Even after conversion from Fahrenheit, 22.452 times such a number is beyond the largest
    // double, about 1.8e308, so the exponent in rh is no longer finite. A check that merely looks
    // for values below 0 or above 100 would let a NaN pass, because both comparisons are false for
    // it.
    for (const char* dew : {"1e308", "-1e308", "1.7e308"}) {
        SCOPED_TRACE(dew);
        SetUp();
        fourth_column(zarbet::quantity::dew_point);
        config.dtflag.set("tf");
        const zarbet::met_table met = run(records({dew}), 1);
        EXPECT_EQ(met(1, met_col::humidity), 60.0);
        // Asterisks stand in the place of the number, as it has no finite form to print.
        const std::string block =
            " Relative humidity out of range, met_id =                                7\n"
            "   0 < RH < 100, your value is:                                 **********\n"
            "   On day   100, hour  12\n"
            "   used default relative humidity of 60 %, met_id =                      7\n";
        EXPECT_EQ(count_of(log_text, block), 1) << log_text;
    }
}

TEST_F(Atmosphere, HumidityMissingTakesDefaultThenPrevious)
{
    fourth_column(zarbet::quantity::humidity);
    const zarbet::met_table met = run(records({"-999", "0.5", "-999"}), 3);
    EXPECT_EQ(met(1, met_col::humidity), 60.0);
    EXPECT_EQ(met(2, met_col::humidity), 50.0);
    // The carried value is the converted 50 percent, not the raw 0.5 of the file.
    EXPECT_EQ(met(3, met_col::humidity), 50.0);
    EXPECT_EQ(count_of(log_text, humidity_msg + id(19)), 1);
}

TEST_F(Atmosphere, HumidityWithoutColumnIsSixtyLoggedOnce)
{
    const zarbet::met_table met = run(records({"", "", ""}), 3);
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(met(row, met_col::humidity), 60.0);
    EXPECT_EQ(count_of(log_text, humidity_msg + id(19)), 1);
    EXPECT_EQ(count_of(log_text, "relative humidity"), 1);
}

TEST_F(Atmosphere, HumidityFromDewPoint)
{
    struct dew_case {
        const char* name;
        zarbet::quantity col;
        std::vector<std::string> records;  // day hour temperature value
        std::vector<double> want;
    };
    // 100 rh(d) / rh(t), rh(t) = exp(22.452 t / (t + 272.55)), worked to
    // more digits than a double holds: rh(15) = 3.2258775050, rh(20) =
    // 4.6409408180, rh(22) = 5.3491864910, rh(25) = 6.5956190354.
    const double from_15_at_20 = 69.509128246759971;
    const double from_15_at_25 = 48.909397097563357;
    const double from_15_at_22 = 60.305945781601953;
    const double from_20_at_22 = 86.759749838199121;
    // What is carried over a gap is the dew point, not the humidity or the depression. With 20 C
    // and a depression of 5 the dew point is 15; the next record at 25 C lacks its value and still
    // uses 15, giving 48.9 percent. Carrying the humidity would give 69.5, and carrying the
    // depression would mean a dew point of 20.
    const dew_case cases[] = {
        {"dew point equal to the air temperature",
         zarbet::quantity::dew_point,
         {"100 12 12.5 12.5"},
         {100.0}},
        {"dew point missing: first default, later the previous dew point",
         zarbet::quantity::dew_point,
         {"100 12 20 -999", "100 13 20 15", "100 14 25 -999"},
         {60.0, from_15_at_20, from_15_at_25}},
        {"dew point above the air temperature",
         zarbet::quantity::dew_point,
         {"100 12 10 12"},
         {60.0}},
        {"depression missing: first default, later the previous dew point",
         zarbet::quantity::dew_point_depression,
         {"100 12 20 -999", "100 13 20 5", "100 14 25 -999"},
         {60.0, from_15_at_20, from_15_at_25}},
        {"no depression", zarbet::quantity::dew_point_depression, {"100 12 7 0"}, {100.0}},
        // No dew point known yet: the humidity is carried, never computed
        // from the missing flag or from a dew point nobody gave.
        {"dew point missing at the first records",
         zarbet::quantity::dew_point,
         {"100 12 20 -999", "100 13 21 -999", "100 14 22 15"},
         {60.0, 60.0, from_15_at_22}},
        {"depression missing at the first records",
         zarbet::quantity::dew_point_depression,
         {"100 12 20 -999", "100 13 21 -999", "100 14 22 2"},
         {60.0, 60.0, from_20_at_22}},
    };
    for (const dew_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        fourth_column(c.col);
        std::string text = site_line;
        for (const std::string& r : c.records) text += r + "\n";
        const int n = static_cast<int>(c.records.size());
        const zarbet::met_table met = run(text, n);
        for (int row = 1; row <= n; ++row)
            EXPECT_DOUBLE_EQ(met(row, met_col::humidity), c.want[row - 1]) << row;
        // A lacking dew point at the first record is not logged.
        EXPECT_EQ(count_of(log_text, humidity_msg), 0);
    }
}

TEST_F(Atmosphere, DewPointEqualToAirTemperatureIsSaturation)
{
    // Every temperature of a fine grid, where the product before the
    // quotient would come out a last bit above 100 for some of them.
    config.col(zarbet::quantity::dew_point) = 4;
    config.mxcol = 4;
    std::string text = site_line;
    int n = 0;
    // Steps of 0.025 from -10 to 10 C, both ends included, make 801 records. They share one day
    // and hour, since only the temperature matters here.
    for (int k = -400; k <= 400; k += 1) {
        // The same text is written for temperature and dew point, so both fields are read as the
        // same double. The six decimals of to_string are enough for steps of 0.025.
        const std::string t = std::to_string(k * 0.025);
        text += "100 12 " + t + " " + t + "\n";
        ++n;
    }
    config.nlines = n;
    const zarbet::met_table met = run(text, n);
    // A finite nonzero number divided by itself is exactly 1, so dividing first gives exactly 100.
    // The comparison must be exact: a result one bit above 100 would break the range rule and be
    // replaced by 60.
    for (int row = 1; row <= n; ++row) EXPECT_EQ(met(row, met_col::humidity), 100.0) << row;
    EXPECT_EQ(count_of(log_text, "out of range"), 0);
}

TEST_F(Atmosphere, HumidityColumnBeforeDewPoint)
{
    config.col(zarbet::quantity::humidity) = 4;
    config.col(zarbet::quantity::dew_point) = 5;
    config.mxcol = 5;
    const zarbet::met_table met = run(site_line + "100 12 20 45 20\n", 1);
    // Both columns are filled with values that disagree: a dew point of 20 at 20 C would give 100
    // percent. Getting 45 shows that the humidity column wins.
    EXPECT_EQ(met(1, met_col::humidity), 45.0);
}

TEST(Rh, SaturationRatioIsOneAtZeroAndGrowsWithTemperature)
{
    // At 0 C the exponent 22.452 t / (t + 272.55) is 0, so the result is exactly 1 and needs no
    // tolerance.
    EXPECT_EQ(rh(0.0), 1.0);
    EXPECT_NEAR(rh(20.0), 4.6409, 1e-4);  // exp(449.04 / 292.55)
    // Below 0 C the exponent turns negative: at -10 it is -224.52 / 262.55.
    EXPECT_LT(rh(-10.0), 1.0);
}

TEST_F(Atmosphere, WindWithoutColumnsIsTheDefaultSpeedAndNoDirection)
{
    const zarbet::met_table met = run(records({"", "", ""}), 3);
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(met(row, met_col::wind_speed), 1.2);
        // Without a column the direction keeps the missing flag -999. That differs from a column
        // whose first value is missing, which gives 0.
        EXPECT_EQ(met(row, met_col::wind_direction), -999.0);
    }
    EXPECT_EQ(count_of(log_text, wind_msg + id(23)), 1);
    // One line with the word in the whole log means that the lacking direction is not reported.
    EXPECT_EQ(count_of(log_text, "wind"), 1);
}

TEST_F(Atmosphere, WindMissingTakesDefaultThenPrevious)
{
    config.col(zarbet::quantity::wind_speed) = 4;
    config.col(zarbet::quantity::wind_direction) = 5;
    config.mxcol = 5;
    const zarbet::met_table met =
        run(site_line + "100 12 5 -999 -999\n100 13 5 3.5 270\n100 14 5 -999 -999\n", 3);
    const double speed[] = {1.2, 3.5, 3.5};
    // The first gap becomes 0 and later ones repeat the last direction, here 270. Only the speed
    // default leaves a log line.
    const double direction[] = {0.0, 270.0, 270.0};
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(met(row, met_col::wind_speed), speed[row - 1]) << row;
        EXPECT_EQ(met(row, met_col::wind_direction), direction[row - 1]) << row;
    }
    EXPECT_EQ(count_of(log_text, wind_msg + id(23)), 1);
    EXPECT_EQ(count_of(log_text, "wind direction"), 0);
}

TEST_F(Atmosphere, WindOutsideItsRangeIsReplaced)
{
    config.col(zarbet::quantity::wind_speed) = 4;
    config.col(zarbet::quantity::wind_direction) = 5;
    config.mxcol = 5;
    const zarbet::met_table met = run(site_line +
                                          "100 12 5 -0.5 360\n"
                                          "100 13 5 110 361\n"
                                          "100 14 5 120 -1\n"
                                          "100 15 5 0 0\n",
                                      4);
    // A speed out of range is replaced by 2.1, not by the 1.2 used for a missing one, and not by
    // the previous speed: 120 follows a valid 110 and still gives 2.1. The limits 0 and 110 are
    // accepted.
    const double speed[] = {2.1, 110.0, 2.1, 0.0};
    // 360 is kept as it is and not folded to 0, while 361 and -1 both become 0.
    const double direction[] = {360.0, 0.0, 0.0, 0.0};
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(met(row, met_col::wind_speed), speed[row - 1]) << row;
        EXPECT_EQ(met(row, met_col::wind_direction), direction[row - 1]) << row;
    }
    const std::string speed_block =
        " Wind speeds out of range, met_id =                                      7\n"
        "   0 < WS < 110 m/s, your value is:                               -0.50000\n"
        "   On day   100, hour  12\n"
        "   used default wind speed of 2.1 m/s, met_id =                          7\n";
    // The direction is printed with three decimals, the speed above with five.
    const std::string dir_block =
        " Wind direction out of range, met_id =                                   7\n"
        "   0 < wind dir < 360, your value is:                              361.000\n"
        "   On day   100, hour  13\n"
        "   used default wind direction of 0.0, met_id =                          7\n";
    EXPECT_EQ(count_of(log_text, speed_block), 1) << log_text;
    EXPECT_EQ(count_of(log_text, dir_block), 1) << log_text;
    // Two speeds, -0.5 and 120, and two directions, 361 and -1, are out of range; the limit values
    // must add no block.
    EXPECT_EQ(count_of(log_text, " Wind speeds out of range"), 2);
    EXPECT_EQ(count_of(log_text, " Wind direction out of range"), 2);
    EXPECT_EQ(count_of(log_text, "your value is:                               -1.000\n"), 1);
}

}  // namespace
}  // namespace zarbet_test
