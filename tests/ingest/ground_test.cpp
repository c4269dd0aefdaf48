// Ground surface temperature, density, snow depth, visibility, aerosol code
// and particle diameter.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "ingest_fixture.hpp"

namespace zarbet_test {
namespace {

using zarbet::absent_col;

const std::string tsoil_msg =
    "2     TALMO will calculate soil surface temperature, met_id = " + id(12);
const std::string snow_msg = "2     TALMO will calculate snow depth, met_id = " + id(26);

// Precipitation goes into the table rows rather than the raw records, because the snow and
// particle diameter rules read it from there. A test that passes nothing to add() therefore runs
// dry.
class GroundStep : public StepFixture {
protected:
    // A record at day 150, hour 6, with the precipitation columns as the
    // precipitation step left them.
    raw_rec& add(double p = 0.0, double p2 = 0.0)
    {
        raw_rec& r = add_record(150.0, 6.0);
        // The row just added is the last one, so the values belong to this record only.
        row(rows.size() - 1)[met_col::precip] = p;
        row(rows.size() - 1)[met_col::precip2] = p2;
        return r;
    }
    void run() { run_step(zarbet::ingest_ground); }
};

TEST_F(GroundStep, GroundTemperatureIsConvertedToKelvinAndChecked)
{
    struct case_t {
        const char* unit;
        double raw;
        double expected;  // miss: out of range
    };
    // Both 15 C and 59 F give 288.15 K, as (59 - 32) * 5 / 9 = 15. The limits 173.15 and 373.15
    // themselves are accepted. The check follows the conversion: -101 C is 172.15 K, just below
    // the lower limit, and ends as missing.
    const case_t cases[] = {
        {"tc", 15.0, 288.15},   {"tf", 59.0, 288.15}, {"tk", 280.0, 280.0}, {"tk", 373.15, 373.15},
        {"tk", 173.15, 173.15}, {"tc", -101.0, miss}, {"tk", 400.0, miss},
    };
    config.col(zarbet::quantity::ground_temperature) = 1;
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.raw);
        restart();
        config.stflag.set(c.unit);
        add()[0] = c.raw;
        run();
        EXPECT_DOUBLE_EQ(at(0, met_col::ground_temp), c.expected);
        const std::string t = log_text();
        // Comparing the two conditions tests both directions: the message must appear for a
        // rejected value and must be absent for an accepted one.
        EXPECT_EQ(t.find(" Surface temperautres out of range") != std::string::npos,
                  c.expected == miss)
            << t;
    }
}

TEST_F(GroundStep, GroundTemperatureBlockText)
{
    config.col(zarbet::quantity::ground_temperature) = 1;
    config.stflag.set("tk");
    config.col(zarbet::quantity::snow_depth) = 2;  // keeps the snow message out of the log
    add() = raw_rec{400.0, 0.0};
    run();
    // The whole log is compared, padding included, so this also shows that the separate
    // missing-temperature message is not added when a value is rejected. Day 150 and hour 6 come
    // from add().
    EXPECT_EQ(log_text(), " Surface temperautres out of range, vitd_index = " + id(25) +
                              "   173.15 < surface temp < 373.15 K, your value  is:            "
                              "   400.000\n"
                              "   On day   150 hour   6\n"
                              "   TALMO will calculate soil surface temperature, met_id = " +
                              id(15));
}

// Record 0 has nothing before it, so it stays missing and is logged. Record 2 takes 290.0 from
// record 1 without a second message.
TEST_F(GroundStep, GroundTemperatureMissingIsCarriedAfterTheFirstRecord)
{
    config.col(zarbet::quantity::ground_temperature) = 1;
    config.col(zarbet::quantity::snow_depth) = 2;
    add() = raw_rec{miss, 0.0};
    add() = raw_rec{290.0, 0.0};
    add() = raw_rec{miss, 0.0};
    run();
    EXPECT_EQ(at(0, met_col::ground_temp), miss);
    EXPECT_EQ(at(1, met_col::ground_temp), 290.0);
    EXPECT_EQ(at(2, met_col::ground_temp), 290.0);
    EXPECT_EQ(log_text(), tsoil_msg);
}

TEST_F(GroundStep, SnowDepthFromDepthOrWaterEquivalent)
{
    struct case_t {
        const char* kind;  // sdflag1
        const char* unit;  // sdflag2
        double raw;
        const char* dunit;  // dflag
        double density;     // raw density
        double expected;
    };
    // Kind "2" is a water equivalent, divided by density: 0.1 / 0.25 = 0.4. With the density
    // missing it is multiplied by 3 instead. In the third case both inputs need converting first:
    // 10 cm is 0.1 and 250 becomes 0.25, again giving 0.4, whereas the raw density would give
    // 0.0004. Kind "1" is a depth and only changes unit, for example 10 inches to 0.254 m, and a
    // negative depth ends at 0.
    const case_t cases[] = {
        {"2", "a", 0.1, "0", 0.25, 0.4},    {"2", "a", 0.1, "0", miss, 0.1 * 3.0},
        {"2", "c", 10.0, "k", 250.0, 0.4},  // density converted before it is used
        {"1", "c", 25.0, "0", 0.25, 0.25},  // a depth ignores the density
        {"1", "i", 10.0, "0", miss, 0.254}, {"1", "f", 2.0, "0", miss, 0.6096},
        {"1", "m", 150.0, "0", miss, 0.15}, {"1", "a", -0.01, "0", miss, 0.0},
    };
    config.col(zarbet::quantity::snow_depth) = 1;
    config.col(zarbet::quantity::density) = 2;
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << c.unit << " " << c.raw);
        restart();
        config.sdflag1.set(c.kind);
        config.sdflag2.set(c.unit);
        config.dflag.set(c.dunit);
        add() = raw_rec{c.raw, c.density};
        run();
        EXPECT_DOUBLE_EQ(at(0, met_col::snow_depth), c.expected);
    }
}

TEST_F(GroundStep, SnowDoesNotGrowWithoutPrecipitation)
{
    struct case_t {
        double depth[2];
        double precip;
        double expected;
    };
    // Without precipitation the previous depth is an upper limit, so 0.25 after 0.20 is cut back
    // to 0.20, while a fall to 0.15 is accepted. The test for precipitation looks at the distance
    // from zero: -0.5 permits growth just as 0.5 does.
    const case_t cases[] = {
        {{0.20, 0.25}, 0.0, 0.20}, {{0.20, 0.25}, 1e-17, 0.20},  // within eps of no precipitation
        {{0.20, 0.25}, 0.5, 0.25}, {{0.20, 0.25}, -0.5, 0.25},  {{0.20, 0.15}, 0.0, 0.15},
    };
    config.col(zarbet::quantity::snow_depth) = 1;
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth[1] << " precip " << c.precip);
        restart();
        add(c.precip)[0] = c.depth[0];
        add(c.precip)[0] = c.depth[1];
        run();
        EXPECT_EQ(at(0, met_col::snow_depth), c.depth[0]);
        EXPECT_EQ(at(1, met_col::snow_depth), c.expected);
    }
}

// With a column and flag -999, record 0 becomes 0, which then caps the 0.3 of record 1 at 0. With
// flag 999, record 0 keeps the flag, record 1 keeps its 0.3 and record 2 ends at 0.3. The message
// appears once in each case, with or without a column.
TEST_F(GroundStep, MissingSnowDepth)
{
    struct case_t {
        double mflag;
        bool column;
        double expected[3];
    };
    // Records: missing, 0.3, missing.
    const case_t cases[] = {
        // Without a column the flag stays, even a negative one.
        {-999.0, false, {-999.0, -999.0, -999.0}},
        {999.0, false, {999.0, 999.0, 999.0}},
        // With a column a negative flag stored in it becomes 0, and snow
        // cannot grow from that 0 without precipitation.
        {-999.0, true, {0.0, 0.0, 0.0}},
        // A positive flag stays and is no limit for the next record.
        {999.0, true, {999.0, 0.3, 0.3}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mflag << (c.column ? " column" : " no column"));
        restart();
        config.mflag = c.mflag;
        config.col(zarbet::quantity::snow_depth) = c.column ? 1 : absent_col;
        // A valid ground temperature of 280 keeps its own message out, so the log can be compared
        // with the snow message alone.
        config.col(zarbet::quantity::ground_temperature) = 2;
        for (double v : {c.mflag, 0.3, c.mflag}) add() = raw_rec{v, 280.0};
        // The rows are created with miss in them, so they must be switched to this case's flag
        // before the step runs; otherwise the table and config.mflag would disagree on what
        // missing means.
        for (table_row& m : rows) std::replace(m.begin(), m.end(), miss, c.mflag);
        run();
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(at(i, met_col::snow_depth), c.expected[i]) << i;
        EXPECT_EQ(log_text(), snow_msg);
    }
}

TEST_F(GroundStep, ParticleDiameter)
{
    struct case_t {
        bool column;
        const char* unit;
        double raw;
        double p, p2;
        double expected;
    };
    // Without a column the diameter is 0 unless both P and P2 exceed eps; only then is it really
    // unknown and set to missing. With a column, precipitation plays no part: a given value is
    // converted to millimetres (0.002 m is 2.0, 0.1 inch is 2.54), and a missing one stays missing
    // even when it is dry.
    const case_t cases[] = {
        {false, "0", 0.0, 0.0, 0.0, 0.0},  {false, "0", 0.0, 1.0, 0.0, 0.0},
        {false, "0", 0.0, 0.0, 2.0, 0.0},  {false, "0", 0.0, 1e-17, 2.0, 0.0},
        {false, "0", 0.0, 1.0, 2.0, miss}, {true, "m", 0.002, 1.0, 2.0, 2.0},
        {true, "c", 0.2, 0.0, 0.0, 2.0},   {true, "f", 0.01, 0.0, 0.0, 3.048},
        {true, "i", 0.1, 0.0, 0.0, 2.54},  {true, "0", 1.5, 0.0, 0.0, 1.5},
        {true, "c", miss, 0.0, 0.0, miss},  // the flag is not converted
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.unit << " " << c.raw << " P " << c.p << " P2 " << c.p2);
        restart();
        config.col(zarbet::quantity::particle_diameter) = c.column ? 1 : absent_col;
        config.pdflag.set(c.unit);
        add(c.p, c.p2)[0] = c.raw;
        run();
        EXPECT_DOUBLE_EQ(at(0, met_col::particle_diameter), c.expected);
    }
}

TEST_F(GroundStep, VisibilityDensityAndAerosolCode)
{
    struct case_t {
        const char* vunit;
        const char* dunit;
        double vis, density, aerosol;
        double e_vis, e_density, e_aerosol;
    };
    // Visibility unit "m" multiplies by 1.609344, density unit "p" by 0.01602, and density unit
    // "k" divides by 1000, so 250 becomes 0.25. Missing values pass through unconverted in the
    // last two rows. An aerosol code keeps its fraction (3.7), but -999.3 counts as missing
    // because its whole-number part is the flag.
    const case_t cases[] = {
        {"m", "p", 10.0, 10.0, 3.7, 16.09344, 0.1602, 3.7},
        {"0", "k", 10.0, 250.0, -999.3, 10.0, 0.25, miss},  // code-missing aerosol
        {"m", "0", miss, 0.9, 2.0, miss, 0.9, 2.0},
        {"0", "p", 5.0, miss, miss, 5.0, miss, miss},
    };
    config.col(zarbet::quantity::visibility) = 1;
    config.col(zarbet::quantity::density) = 2;
    config.col(zarbet::quantity::visibility_type) = 3;
    // Each case has a single record, so there is no earlier value that could stand in for a
    // missing one.
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vis << " " << c.density << " " << c.aerosol);
        restart();
        config.vdflag.set(c.vunit);
        config.dflag.set(c.dunit);
        add() = raw_rec{c.vis, c.density, c.aerosol};
        run();
        EXPECT_DOUBLE_EQ(at(0, met_col::visibility), c.e_vis);
        EXPECT_DOUBLE_EQ(at(0, met_col::snow_density), c.e_density);
        EXPECT_DOUBLE_EQ(at(0, met_col::aerosol), c.e_aerosol);
    }
}

TEST_F(GroundStep, AbsentColumnsAreMissingAndOnlyGroundAndSnowAreLogged)
{
    // The raw records do hold numbers, but no column is assigned, so none of them may reach the
    // results.
    add() = raw_rec{1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
    add() = raw_rec{1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
    run();
    for (std::size_t i = 0; i < 2; ++i) {
        for (met_col col : {met_col::snow_depth, met_col::ground_temp, met_col::visibility,
                            met_col::aerosol, met_col::snow_density}) {
            EXPECT_EQ(at(i, col), miss) << zarbet::number(col);
        }
        // The diameter is 0 and not missing because add() left both P and P2 at 0.
        EXPECT_EQ(at(i, met_col::particle_diameter), 0.0);
    }
    // Two records lack the same values, yet each message appears once, ground temperature before
    // snow depth.
    EXPECT_EQ(log_text(), tsoil_msg + snow_msg);
}

}  // namespace
}  // namespace zarbet_test
