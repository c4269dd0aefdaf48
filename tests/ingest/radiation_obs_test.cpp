// Observed shortwave and infrared fluxes and solar angles: nothing is
// defaulted, lacking or implausible values become missing and are logged.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ingest_fixture.hpp"

namespace zarbet_test {
namespace {

using zarbet::absent_col;

// Runs the radiation step alone on records held in memory. A test adds records, points config at
// raw columns and calls run, which resolves the units at that moment, so columns may be set before
// or after the records. log_text comes last, because it closes the log.
class RadiationStep : public StepFixture {
protected:
    // A record at day 100, hour 12.
    raw_rec& add() { return add_record(100.0, 12.0); }
    void run() { run_step(zarbet::ingest_radiation); }

    // Gives every column after the shortwave ones a valid value, so that only
    // the shortwave columns can write to the log.
    void quiet_others()
    {
        config.col(zarbet::quantity::sw_up) = 4;
        config.col(zarbet::quantity::ir_down) = 5;
        config.col(zarbet::quantity::ir_up) = 6;
        config.col(zarbet::quantity::zenith) = 7;
        config.col(zarbet::quantity::azimuth) = 8;
        // Only records already in raws are filled, so call this after the last add(). Raw columns
        // count from 1 and the array from 0: column 4 is r[3].
        for (raw_rec& r : raws) {
            r[3] = 50.0;
            r[4] = 300.0;
            r[5] = 350.0;
            r[6] = 60.0;
            r[7] = 180.0;
        }
    }
};

// These are whole lines with station number and line end, because most tests compare the complete
// log rather than search in it.
const std::string total_msg = "2     model calculated total solar radiation, met_id = " + id(19);
const std::string diffuse_msg =
    "2     model calculated diffuse solar radiation, met_id = " + id(17);
const std::string direct_msg = "2     model calculated direct solar radiation, met_id = " + id(18);

// A four-line block for a record of day 100, hour 12.
std::string block(const std::string& head, int head_width, const std::string& limits,
                  const std::string& value, const std::string& action, int action_width)
{
    // The value comes as finished text with its padding: ten characters, with three decimals for
    // fluxes and four for angles. The station number appears twice, each time in a field of its
    // own width.
    return head + id(head_width) + limits + value + "\n   On day   100 hour  12\n" + action +
           id(action_width);
}

std::string total_block(const char* value)
{
    return block(" Incoming shortwave radiation out of range, met_id = ", 21,
                 "   0 < incoming < 1355 W/m^2, your value is:                    ", value,
                 "   model calculated total solar radiation, met_id = ", 22);
}

std::string direct_block(const char* value)
{
    return block(" Direct shortwave radiation out of range, met_id = ", 23,
                 "   0 < direct < 1355 W/m^2, your value is:                      ", value,
                 "   model calculated direct solar radiation, met_id = ", 21);
}

// A missing or absent total is the sum of direct and diffuse, 300 + 100 = 400, if both are usable.
// A negative total or direct flux becomes missing with just the plain message, while one above
// 1355 gets a block instead of that message. The limits 0 and 1355 themselves are accepted.
TEST_F(RadiationStep, ShortwaveColumnsAreCompletedCheckedAndLogged)
{
    // Differs from miss, which leaves the column present but its value missing. The number is
    // still stored in the record, but no column points to it.
    constexpr double none = -1.0e30;  // marks an absent column
    struct case_t {
        const char* name;
        double total, direct, diffuse;        // raw values
        double e_total, e_direct, e_diffuse;  // table values
        std::string log;
    };
    const case_t cases[] = {
        {"total from its parts", miss, 300.0, 100.0, 400.0, 300.0, 100.0, ""},
        {"total from parts, no total column", none, 300.0, 100.0, 400.0, 300.0, 100.0, ""},
        {"night-time negative total", -2.0, none, none, miss, miss, miss,
         total_msg + diffuse_msg + direct_msg},
        {"negative parts give no total", miss, -1.0, 100.0, miss, miss, 100.0,
         total_msg + direct_msg},
        {"limits are valid", 1355.0, 0.0, 1355.0, 1355.0, 0.0, 1355.0, ""},
        // The derived total is checked too; blocks in the order total, direct.
        {"too large", none, 1400.0, 100.0, miss, miss, 100.0,
         total_block("  1500.000") + direct_block("  1400.000")},
        {"messages before blocks", 1355.001, miss, none, miss, miss, miss,
         diffuse_msg + direct_msg + total_block("  1355.001")},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // A reference into raws: another add() could move the records, so r must be filled before
        // one is added.
        raw_rec& r = add();
        r[0] = c.total;
        r[1] = c.direct;
        r[2] = c.diffuse;
        // restart does not reset config, so all three columns are set in every case, absent ones
        // included.
        config.col(zarbet::quantity::sw_total) = c.total == none ? absent_col : 1;
        config.col(zarbet::quantity::sw_direct) = c.direct == none ? absent_col : 2;
        config.col(zarbet::quantity::sw_diffuse) = c.diffuse == none ? absent_col : 3;
        quiet_others();
        run();
        EXPECT_EQ(at(0, met_col::sw_total), c.e_total);
        EXPECT_EQ(at(0, met_col::sw_direct), c.e_direct);
        EXPECT_EQ(at(0, met_col::sw_diffuse), c.e_diffuse);
        // Comparing the whole text also fixes the order: plain messages come first, then the
        // blocks, even where the block is for the total and the messages are for diffuse and
        // direct.
        EXPECT_EQ(log_text(), c.log);
    }
}

TEST_F(RadiationStep, ShortwaveMissingAfterTheFirstRecordIsNotLoggedNorCarried)
{
    config.col(zarbet::quantity::sw_total) = 1;
    add()[0] = 500.0;
    // Column 1 keeps the missing flag that add_record puts in every raw value.
    add();
    quiet_others();
    run();
    // The 500 of record 1 is not carried over, unlike the reflected and infrared fluxes in
    // FluxesAreCarriedForwardAnglesAreNot.
    EXPECT_EQ(at(1, met_col::sw_total), miss);
    const std::string t = log_text();
    // The total had a value in record 1, so its gap in record 2 writes nothing. Direct and diffuse
    // have no column and are logged once for the two records.
    EXPECT_EQ(t, diffuse_msg + direct_msg);
}

TEST_F(RadiationStep, OutOfRangeValuesGetTheirBlockAndBecomeMissing)
{
    struct case_t {
        met_col col;
        double value;
        std::string block;  // empty: accepted
    };
    const case_t cases[] = {
        {met_col::ir_down, 2000.0,
         block(" Downwelling IR radiation out of range, met_id = ", 25,
               "   0 < Downwelling IR < 1355 W/m^2, your value is:              ", "  2000.000",
               "   model calculated downwelling IR, met_id = ", 29)},
        {met_col::ir_down, 1355.0, ""},
        {met_col::sw_up, -0.5,
         block(" Reflected shortwave radiation out of range, met_id = ", 20,
               "   0 < reflected < 1355 W/m^2, your value is: ", "    -0.500",
               "   TALMO will calculate reflected solar radiation, met_id = ", 14)},
        {met_col::ir_up, 1400.0,
         block(" Upwelling IR radiation out of range, met_id = ", 27,
               "   0 < upwelling IR < 1355 W/m^2, your value is:                ", "  1400.000",
               "   TALMO will calculate upwelling IR, met_id = ", 27)},
        {met_col::zenith, 181.0,
         block(" Solar Zenith angle out of range, vitd_index = ", 27,
               "   0 < solar zenith < 180, your value is:                       ", "  181.0000",
               "   model calculated solar zenith angle, met_id = ", 25)},
        {met_col::zenith, 180.0, ""},
        {met_col::zenith, 0.0, ""},
        {met_col::azimuth, 360.0, ""},
        {met_col::azimuth, 360.25,
         block(" Solar Azimuth angle out of range, vitd_index = ", 26,
               "   0 < solar azimuth < 360, your value is:                      ", "  360.2500",
               "   model calculated solar azimuth angle, met_id = ", 24)},
    };
    config.col(zarbet::quantity::sw_total) = 1;
    config.col(zarbet::quantity::sw_direct) = 2;
    config.col(zarbet::quantity::sw_diffuse) = 3;
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "column " << zarbet::number(c.col) << " value " << c.value);
        restart();
        // The total equals its parts, 300 + 200, and all three are within limits, so the shortwave
        // columns add nothing to the log.
        add() = raw_rec{500.0, 300.0, 200.0};
        quiet_others();
        // Raw columns follow the order of the table columns from sw_total on, so the distance from
        // it is the raw index: reflected is index 3, and zenith, three columns later, index 6.
        // This must follow quiet_others, which would overwrite the value.
        raws[0]
            [static_cast<std::size_t>(zarbet::number(c.col) - zarbet::number(met_col::sw_total))] =
                c.value;
        run();
        // An empty block means the value is kept as it is. That holds for the limits too: 1355,
        // 180, 360 and a zenith of 0 are in range, although the logged text writes them with "<".
        EXPECT_EQ(at(0, c.col), c.block.empty() ? c.value : miss);
        EXPECT_EQ(log_text(), c.block);
    }
}

TEST_F(RadiationStep, FluxesAreCarriedForwardAnglesAreNot)
{
    // Reflected (26), downwelling (27), upwelling IR (28) carry the previous
    // record's value; zenith (29) and azimuth (30) do not.
    const met_col carried[] = {met_col::sw_up, met_col::ir_down, met_col::ir_up};
    const met_col not_carried[] = {met_col::zenith, met_col::azimuth};
    config.col(zarbet::quantity::sw_up) = 1;
    config.col(zarbet::quantity::ir_down) = 2;
    config.col(zarbet::quantity::ir_up) = 3;
    config.col(zarbet::quantity::zenith) = 4;
    config.col(zarbet::quantity::azimuth) = 5;
    add();
    for (int i = 2; i <= 4; ++i) {
        // Records 2 to 4 hold 20, 30 and 40, so the value found in record 5 tells which record it
        // was carried from.
        const double v = 10.0 * i;
        add() = raw_rec{v, v, v, v, v};
    }
    // Record 5 is all missing: the fluxes must take 40 from record 4 and the angles stay missing.
    add();
    run();
    // Record 1: everything missing; the reflected column writes nothing.
    for (met_col col : carried) EXPECT_EQ(at(0, col), miss) << zarbet::number(col);
    for (met_col col : not_carried) EXPECT_EQ(at(0, col), miss) << zarbet::number(col);
    for (met_col col : carried) EXPECT_EQ(at(4, col), 40.0) << zarbet::number(col);
    for (met_col col : not_carried) EXPECT_EQ(at(4, col), miss) << zarbet::number(col);
    const std::string t = log_text();
    // The reflected column is present here and only its value is missing, which writes no line; an
    // absent column does, as the next test shows.
    EXPECT_EQ(t.find("reflected"), std::string::npos) << t;
    EXPECT_NE(t.find("2     model calculated downwelling IR, met_id = " + id(26)),
              std::string::npos);
    EXPECT_NE(t.find("2     TALMO will calculate upwelling IR, met_id = " + id(24)),
              std::string::npos);
}

TEST_F(RadiationStep, AbsentColumnsAreMissingAndLoggedOnceInColumnOrder)
{
    // The raw values are filled in but no column is set, so none of them may reach the table.
    add() = raw_rec{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0};
    add() = raw_rec{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0};
    run();
    for (std::size_t i = 0; i < 2; ++i) {
        for (int n = zarbet::number(met_col::sw_total); n <= zarbet::number(met_col::azimuth);
             ++n) {
            EXPECT_EQ(at(i, zarbet::met_col_at(n)), miss) << n;
        }
    }
    // Two records lack all eight values, yet each line appears once; the diffuse line comes before
    // the direct one.
    EXPECT_EQ(log_text(), total_msg + diffuse_msg + direct_msg +
                              "2     TALMO will calculate reflected solar radiation, met_id = " +
                              id(11) + "2     model calculated downwelling IR, met_id = " + id(26) +
                              "2     TALMO will calculate upwelling IR, met_id = " + id(24) +
                              "2     model calculated solar zenith angle, met_id = " + id(22) +
                              "2     model calculated solar azimuth angle, met_id = " + id(21));
}

}  // namespace
}  // namespace zarbet_test
