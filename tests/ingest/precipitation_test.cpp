// Precipitation and its type, the second (snow) precipitation and its type,
// and the precipitation flag of the record.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ingest/ingest_steps.hpp"
#include "ingest/ingest_units.hpp"
#include "ingest_fixture.hpp"

namespace zarbet_test {
namespace {

using zarbet::met_config;

// The messages stop before the station number, so a test can append id() to get the full log line
// or count the bare text, as NegativeRateIsZero does.
const std::string rain_msg = "1     used default precipitation rate of 0 mm/step, met_id = ";
const std::string snow_msg = "1     used default snow precipitation rate of 0 mm/step, met_id = ";
// The wording differs from snow_msg and is compared letter by letter. Cases without a second
// precipitation column expect this text; cases whose second column holds only missing values
// expect snow_msg.
const std::string snow_none_msg =
    "1     used default snow precipition rate of 0 mm/step, met_id = ";

// Turns a short list of values into a raw file text that ReadMet::run can read, so a case states
// only what stands in raw columns 4 and 5. The tests set the columns and codes in config first,
// run the text, then check the table and, where it matters, log_text.
class Precipitation : public ReadMet {
protected:
    // Records "100 hour 5.0 v4 v5" for the given values of raw columns 4
    // and 5; values not given are 0.
    static std::string records(const std::vector<std::vector<double>>& values)
    {
        std::string text = site_line;
        int hour = 1;
        for (const auto& v : values) {
            // An inner list may be short: {} gives 0 in both columns, {0.1} gives 0.1 and 0. The
            // hour goes up by one per record while the day stays 100. record_line prints six
            // decimals, so a case value finer than 0.000001 would be lost in the file.
            text += record_line({100.0, static_cast<double>(hour++), 5.0, v.size() > 0 ? v[0] : 0.0,
                                 v.size() > 1 ? v[1] : 0.0});
        }
        return text;
    }
};

// Each amount is compared with the last one actually read, not with the previous record, and an
// amount below that counts in full. For 50, missing, 2, 2.5 the results are 0 for the first, 0 for
// the missing one, 2 because 2 is below 50, and 2.5 - 2 = 0.5.
TEST_F(Precipitation, AccumulatedAmountsGiveIncreases)
{
    struct acc_case {
        const char* name;
        // A function rather than a set of values, because it has to act on config after SetUp has
        // cleared it for the case.
        std::function<void()> set;
        std::vector<std::vector<double>> raw;  // columns 4 and 5
        std::vector<double> prec, prec2;       // table columns 10 and 12
    };
    // Common start of the cases: the first precipitation as an accumulated amount in raw column 4,
    // with kind code 3. Cases that need more call it and then add their own settings.
    auto first = [&] {
        config.col(zarbet::quantity::precip_amount) = 4;
        config.prcp_flag.set("3");
    };
    const acc_case cases[] = {
        {"first amount is the total before the period",
         first,
         {{254.0, 0}, {254.5, 0}},
         {0.0, 0.5},
         {0, 0}},
        {"drop counts as a new amount",
         first,
         {{0.0, 0}, {0.2, 0}, {0.5, 0}, {0.5, 0}, {0.1, 0}},
         {0.0, 0.2, 0.3, 0.0, 0.1},
         {0, 0, 0, 0, 0}},
        {"amounts in inches",
         [&] {
             first();
             // The conversion applies to the increase: (1.0 - 0.5) * 25.4 = 12.7.
             config.paflag.set("i");
         },
         {{0.5, 0}, {1.0, 0}},
         {0.0, 12.7},
         {0, 0}},
        {"missing amount counts 0 and the next is taken against the last read",
         first,
         {{100.0, 0}, {101.0, 0}, {-999, 0}, {-999, 0}, {102.5, 0}},
         {0.0, 1.0, 0.0, 0.0, 1.5},
         {0, 0, 0, 0, 0}},
        {"missing first amounts: the first amount read counts 0",
         first,
         {{-999, 0}, {-999, 0}, {40.0, 0}, {41.0, 0}},
         {0.0, 0.0, 0.0, 1.0},
         {0, 0, 0, 0}},
        {"reset after a missing amount counts the new amount in full",
         first,
         {{50.0, 0}, {-999, 0}, {2.0, 0}, {2.5, 0}},
         {0.0, 0.0, 2.0, 0.5},
         {0, 0, 0, 0}},
        {"each series against its own previous amount",
         [&] {
             // In the last record the first series falls from 3 to 2 and so counts 2, while the
             // second rises from 6 to 7 and counts 1. A shared previous amount would give other
             // numbers.
             first();
             config.col(zarbet::quantity::precip2_amount) = 5;
             config.prcp2_flag.set("3");
         },
         {{1, 5}, {2, 5}, {3, 6}, {2, 7}},
         {0, 1, 1, 2},
         {0, 0, 1, 1}},
        {"each series keeps its own last amount over a missing one",
         [&] {
             // The gaps fall in different records: the first series takes 3 - 1 = 2 in record 3,
             // the second 8 - 6 = 2 in record 4.
             first();
             config.col(zarbet::quantity::precip2_amount) = 5;
             config.prcp2_flag.set("3");
         },
         {{1, 5}, {-999, 6}, {3, -999}, {4, 8}},
         {0, 0, 2, 1},
         {0, 1, 0, 2}},
    };
    for (const acc_case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest calls SetUp once per test, so the loop calls it again to drop the columns and
        // codes of the previous case. It has to come before mxcol and c.set(), whose settings it
        // would otherwise wipe out. The files need no reset, since run writes the raw text and
        // opens new readers and writers.
        SetUp();
        config.mxcol = 5;
        c.set();
        const int n = static_cast<int>(c.raw.size());
        const zarbet::met_table met = run(records(c.raw), n);
        for (int row = 1; row <= n; ++row) {
            // Table rows count from 1 and the expected vectors from 0. The comparison allows for
            // rounding, since differences such as 0.5 - 0.2 need not equal the decimal literal to
            // the last bit.
            EXPECT_DOUBLE_EQ(met(row, met_col::precip), c.prec[row - 1]) << row;
            EXPECT_DOUBLE_EQ(met(row, met_col::precip2), c.prec2[row - 1]) << row;
        }
    }
}

// One record pair per unit code, with hourly records, so a rate and an amount of the same size
// give the same depth: 0.1 inches per hour gives 0.1 * 25.4 = 2.54, and 0.1 feet per hour gives
// 0.1 * 304.8 = 30.48.
TEST_F(Precipitation, RatesAndAmountsAreConvertedToMillimetres)
{
    struct unit_case {
        const char* name;
        bool second;  // column 12 instead of 10
        bool rate;    // a rate column, else an accumulated amount
        const char* code;
        double raw, want;
    };
    const unit_case cases[] = {
        {"inches per hour", false, true, "iph", 0.1, 2.54},
        {"feet per hour", false, true, "fph", 0.1, 30.48},
        {"metres per hour", false, true, "mph", 0.001, 1.0},
        {"millimetres per hour", false, true, "mmh", 2.0, 2.0},
        {"inches", false, false, "i", 1.0, 25.4},
        {"feet", false, false, "f", 1.0, 304.8},
        {"metres", false, false, "a", 0.001, 1.0},
        {"centimetres", false, false, "c", 1.0, 10.0},
        {"millimetres", false, false, "m", 3.0, 3.0},
        {"second rate in inches per hour", true, true, "iph", 0.1, 2.54},
        {"second amount in feet", true, false, "f", 1.0, 304.8},
    };
    for (const unit_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        config.mxcol = 4;
        // A column is used only together with its kind code, 1 for a rate and 3 for an accumulated
        // amount, so both are set here. Rates and amounts also keep their unit codes in separate
        // fields, for the first and the second precipitation alike.
        if (c.rate) {
            (c.second ? config.col(zarbet::quantity::precip2_rate)
                      : config.col(zarbet::quantity::precip_rate)) = 4;
            (c.second ? config.prcp2_flag : config.prcp_flag).set("1");
            (c.second ? config.p2flag : config.pflag).set(c.code);
        } else {
            (c.second ? config.col(zarbet::quantity::precip2_amount)
                      : config.col(zarbet::quantity::precip_amount)) = 4;
            (c.second ? config.prcp2_flag : config.prcp_flag).set("3");
            (c.second ? config.pa2flag : config.paflag).set(c.code);
        }
        // An accumulated amount counts from the second record on.
        const zarbet::met_table met = run(records({{0.0}, {c.raw}}), 2);
        const met_col given = c.second ? met_col::precip2 : met_col::precip;
        const met_col other = c.second ? met_col::precip : met_col::precip2;
        // The first record holds 0, so the increase in record 2 is the raw value itself and rates
        // and amounts can share this check.
        EXPECT_DOUBLE_EQ(met(2, given), c.want);
        // The other precipitation has no column here, so it must be the default of exactly 0; a
        // value written to the wrong table column would show up.
        EXPECT_EQ(met(2, other), 0.0);
    }
}

TEST_F(Precipitation, LackingPrecipitationIsZeroAndLoggedOnce)
{
    struct msg_case {
        const char* name;
        std::function<void()> set;
        std::vector<std::vector<double>> raw;
        std::vector<std::string> lines;  // each written once
    };
    const msg_case cases[] = {
        {"no precipitation columns",
         [] {},
         {{}, {}, {}},
         {rain_msg + id(13), snow_none_msg + id(10)}},
        {"rates missing",
         [&] {
             config.col(zarbet::quantity::precip_rate) = 4;
             config.prcp_flag.set("1");
             config.col(zarbet::quantity::precip2_rate) = 5;
             config.prcp2_flag.set("1");
         },
         {{-999, -999}, {-999, -999}, {-999, -999}},
         {rain_msg + id(13), snow_msg + id(10)}},
        {"amounts missing",
         [&] {
             config.col(zarbet::quantity::precip_amount) = 4;
             config.prcp_flag.set("3");
             config.col(zarbet::quantity::precip2_amount) = 5;
             config.prcp2_flag.set("3");
         },
         {{-999, -999}, {-999, -999}, {-999, -999}},
         {rain_msg + id(13), snow_msg + id(10)}},
        // A rate column without the rate kind code is not read.
        {"rate column of another kind",
         [&] {
             // Code 3 asks for an amount, but no amount column is set. The 2.0 in the file would
             // appear as precipitation if the rate column were read all the same.
             config.col(zarbet::quantity::precip_rate) = 4;
             config.prcp_flag.set("3");
         },
         {{2.0, 0}, {2.0, 0}, {2.0, 0}},
         {rain_msg + id(13), snow_none_msg + id(10)}},
    };
    for (const msg_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        config.mxcol = 5;
        c.set();
        const zarbet::met_table met = run(records(c.raw), 3);
        // All three records are checked, because the default applies to each one although its
        // message is written just once.
        for (int row = 1; row <= 3; ++row) {
            EXPECT_EQ(met(row, met_col::precip), 0.0) << row;
            EXPECT_EQ(met(row, met_col::precip_type), 1.0) << row;
            EXPECT_EQ(met(row, met_col::precip2), 0.0) << row;
            EXPECT_EQ(met(row, met_col::precip2_type), 1.0) << row;
        }
        // The lines include the padding of the station number, so the field width is tested too:
        // id(13) is 12 blanks, the 7 and a line end.
        for (const std::string& line : c.lines) EXPECT_EQ(count_of(log_text, line), 1) << line;
        // Two messages in total, one per precipitation, so a stray extra line, such as the other
        // snow wording, fails the test.
        EXPECT_EQ(count_of(log_text, "mm/step"), 2) << log_text;
    }
}

// A negative rate is a value that was read, not a missing one: it becomes 0 without the default
// message, and the 1.5 after it is unaffected.
TEST_F(Precipitation, NegativeRateIsZero)
{
    config.col(zarbet::quantity::precip_rate) = 4;
    config.prcp_flag.set("1");
    config.mxcol = 4;
    const zarbet::met_table met = run(records({{-0.5}, {1.5}}), 2);
    EXPECT_EQ(met(1, met_col::precip), 0.0);
    EXPECT_EQ(met(2, met_col::precip), 1.5);
    EXPECT_EQ(count_of(log_text, rain_msg), 0);
}

// The type of each precipitation from raw columns: 4 the precipitation
// rate, 5 its type (when the type column is present).
struct type_case {
    const char* name;
    // When false, type_raw still stands in the file as column 5, but config does not point to it,
    // so it must have no effect.
    bool type_col;
    double type_raw;
    double prec;
    // Air temperature in the file and the threshold handed to read_met, both compared only when
    // the type has to be worked out.
    double t, t_rain_snow;
    // Type in the table: 1 for no precipitation, 2 for rain, 3 for snow; other whole numbers from
    // the file pass through.
    double want;
};

class PrecipitationType : public Precipitation {
protected:
    // One record: raw column 4 the rate of the first or second
    // precipitation, 5 its type; the other precipitation is none.
    void expect_type(const type_case& c, bool second)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        (second ? config.col(zarbet::quantity::precip2_rate)
                : config.col(zarbet::quantity::precip_rate)) = 4;
        (second ? config.prcp2_flag : config.prcp_flag).set("1");
        config.mxcol = 5;
        if (c.type_col)
            (second ? config.col(zarbet::quantity::precip2_type)
                    : config.col(zarbet::quantity::precip_type)) = 5;
        const std::string text = site_line + record_line({100, 12, c.t, c.prec, c.type_raw});
        const zarbet::met_table met = run(text, 1, 1, c.t_rain_snow);
        EXPECT_EQ(met(1, second ? met_col::precip2_type : met_col::precip_type), c.want);
        // The other precipitation has no column, so its amount is 0 and its type must be 1.
        EXPECT_EQ(met(1, second ? met_col::precip_type : met_col::precip2_type), 1.0);
    }
};

TEST_F(PrecipitationType, FromTheFileOrFromTheThreshold)
{
    const type_case cases[] = {
        {"no type column, no precipitation", false, 0, 0.0, 5.0, 0.5, 1},
        {"no type column, above the threshold", false, 0, 1.5, 0.6, 0.5, 2},
        {"no type column, at the threshold", false, 0, 1.5, 0.5, 0.5, 3},
        {"no type column, below the threshold", false, 0, 1.5, -3.0, 0.5, 3},
        {"type cut to a whole number", true, 2.7, 1.5, 5.0, 0.5, 2},
        {"other whole numbers pass", true, 7.0, 1.5, 5.0, 0.5, 7},
        {"type 0 without precipitation", true, 0.0, 0.0, 5.0, 0.5, 1},
        {"type 0 with precipitation", true, 0.0, 1.5, 5.0, 0.5, 0},
        {"missing type, rain", true, -999.0, 1.5, 5.0, 0.5, 2},
        {"missing type by its whole part, snow", true, -999.4, 1.5, 0.0, 0.5, 3},
        {"missing type, no precipitation", true, -999.0, 0.0, 0.0, 0.5, 1},
    };
    for (const type_case& c : cases) expect_type(c, false);
}

// The second precipitation never looks at the threshold: without a usable type it is snow even at
// 20 degrees.
TEST_F(PrecipitationType, SecondFromTheFileOrSnow)
{
    const type_case cases[] = {
        {"no type column, no precipitation", false, 0, 0.0, 5.0, 0.5, 1},
        {"no type column, precipitation is snow at any temperature", false, 0, 1.5, 20.0, 0.5, 3},
        {"type cut to a whole number", true, 2.7, 1.5, 5.0, 0.5, 2},
        {"type 0 without precipitation", true, 0.0, 0.0, 5.0, 0.5, 1},
        {"type 0 with precipitation", true, 0.0, 1.5, 5.0, 0.5, 0},
        {"missing type with precipitation", true, -999.0, 1.5, 20.0, 0.5, 3},
        {"missing type without precipitation", true, -999.0, 0.0, 20.0, 0.5, 1},
    };
    for (const type_case& c : cases) expect_type(c, true);
}

// The flag is read by the cloud step only, so the step is run on its own.
TEST_F(Precipitation, FlagIsSetByAnyTypeButNone)
{
    struct flag_case {
        double type_raw, type2_raw;  // no precipitation: type 0 becomes 1
        int want;
    };
    // The flag looks at the finished types: 1.5 and 1.9 are both cut to 1, and 0 becomes 1 since
    // no amount is read, so both pairs give 0.
    const flag_case cases[] = {{1, 1, 0}, {2, 1, 1}, {1, 3, 1}, {0, 1, 0}, {1.5, 1.9, 0}};
    config.col(zarbet::quantity::precip_type) = 1;
    config.col(zarbet::quantity::precip2_type) = 2;
    config.mxcol = 2;
    zarbet::ingest_units units;
    zarbet::resolve_units(units, config);
    zarbet::text_writer log("inference log", (dir / "log.txt").string());
    ASSERT_EQ(log.open(), 0);
    zarbet::station_log station_log{log, station};
    for (const flag_case& c : cases) {
        const double in[2] = {c.type_raw, c.type2_raw};
        double values[zarbet::met_ncol] = {};
        const zarbet::met_row row(values);
        row[met_col::temperature] = 5.0;
        std::array<zarbet::prov, zarbet::prov_ncol> codes{};
        zarbet::ingest_record r;
        r.in = in;
        r.row = row;
        r.code = zarbet::prov_row(codes.data());
        r.units = &units;
        r.config = &config;
        r.mflag = config.mflag;
        // Neither 0 nor 1, so a step that left the flag untouched would fail the check.
        r.precip_present = -1;
        zarbet::ingest_precipitation(r, station_log);
        EXPECT_EQ(r.precip_present, c.want) << c.type_raw << " " << c.type2_raw;
    }
    log.close();
}

}  // namespace
}  // namespace zarbet_test
