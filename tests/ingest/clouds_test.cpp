// Cloud amount, base height and type of the three layers, and the base
// heights that cloudbase fills in.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ingest_fixture.hpp"

namespace zarbet_test {
namespace {

using zarbet::absent_col;

// Each test sets column numbers in config, adds raw records, calls run() and then reads the
// results through at() and log_text().
class CloudStep : public StepFixture {
protected:
    void SetUp() override
    {
        // The site is built on top of the base set-up. Its latitude of 45 is what the
        // climatological heights expected below (4.343 and 3.797) depend on.
        StepFixture::SetUp();
        site = zarbet::with_cloud_climate({.lat = 45.0, .station = station, .mflag = miss});
    }
    // A record at day 200, hour 12.
    raw_rec& add(int precip_present = 0)
    {
        raw_rec& r = add_record(200.0, 12.0);
        // add_record has to append the matching entry to precip first, since back() must be this
        // record's flag and not the previous one's.
        precip.back() = precip_present;
        return r;
    }
    void run() { run_step(zarbet::ingest_clouds); }
};

const std::string low_amount_msg =
    "1     used default low cloud amount of 0.5 (no precipitation)\n"
    "        or 1.0 (precipitation), met_id = " +
    id(33);
// The text stops before the id because its field width depends on the case: id(15) follows when
// there is no type column, id(10) when the column exists but the first record's type is
// code-missing.
const std::string mid_type_line1 =
    "1     used default middle cloud type of 3, altocumulus\n"
    "        translucidus, 1 level, if clouds present, met_id = ";

TEST_F(CloudStep, NoCloudColumnsGiveTheDefaultsAndLogEachOnceAtTheFirstRecord)
{
    struct case_t {
        int precip_present;
        double amt[3];
        double type[3];
    };
    // Without precipitation only the low layer gets cloud (0.5), so the other two have type 0.
    // With precipitation each layer is overcast at 1.0 and takes its own default type: 6, 3 and 5.
    const case_t cases[] = {
        {0, {0.5, 0.0, 0.0}, {6.0, 0.0, 0.0}},
        {1, {1.0, 1.0, 1.0}, {6.0, 3.0, 5.0}},
    };
    // The order is fixed: low, middle, then high, and within a layer amount, height, type. Both
    // cases must give this same text, so the middle and high height and type messages appear even
    // when the amount is 0.
    const std::string expected_log =
        low_amount_msg + "2     model calculated low cloud height, met_id = " + id(24) +
        "1     used default low cloud type of 6, stratus nebulosus\n"
        "        and/or startus fractus, if clouds present, met_id = " +
        id(14) +
        "1     used default middle cloud amount of 0.0 (no precipitation)\n"
        "        or 1.0 (precipitation), met_id = " +
        id(33) + "2     model calculated middle cloud height, met_id = " + id(21) + mid_type_line1 +
        id(15) +
        "1     used default high cloud amount of 0.0 (no precipitation)\n"
        "        or 1.0 (precipitation), met_id = " +
        id(33) + "2     model calculated high cloud height, met_id = " + id(23) +
        "1     used default high cloud type of 5, cirrus and/or \n"
        "        cirrostratus < 45 above horiz., if clouds present, met_id = " +
        id(6);

    for (const case_t& c : cases) {
        SCOPED_TRACE(c.precip_present);
        restart();
        for (int i = 0; i < 3; ++i) add(c.precip_present);
        run();
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t k = 0; k < 3; ++k) {
                const zarbet::cloud_layer_cols& L = zarbet::cloud_layers[k];
                EXPECT_EQ(at(i, L.amount), c.amt[k]) << "record " << i << " layer " << k;
                EXPECT_EQ(at(i, L.type), c.type[k]) << "record " << i << " layer " << k;
                // A layer with cloud gets a climatological base, one without
                // comes back 0 under a negative missing flag.
                if (c.amt[k] > 0.0) {
                    // Only a lower bound is checked here, which holds for each layer; exact middle
                    // heights are pinned in the height tests below.
                    EXPECT_GT(at(i, L.height), 0.5);
                } else {
                    EXPECT_EQ(at(i, L.height), 0.0);
                }
            }
        }
        EXPECT_EQ(log_text(), expected_log);
    }
}

// What counts is the previous raw value, not the previous result. In the first case record 1 takes
// 0.4 from record 0, but record 2 finds a missing raw value before it and falls to 0.0, although
// record 1 ended at 0.4. The second case shows that precipitation beats carrying: the amount
// becomes 1.0.
TEST_F(CloudStep, MissingAmountFollowsThePreviousRecordOnlyWhenItsRawValueWasGiven)
{
    struct case_t {
        double raw[3];
        int precip[3];
        double expected[3];
    };
    const case_t cases[] = {
        {{0.4, miss, miss}, {0, 0, 0}, {0.4, 0.4, 0.0}},
        {{0.4, miss, miss}, {0, 1, 1}, {0.4, 1.0, 1.0}},
        // A first-record default is not carried: the low layer drops to 0.
        {{miss, miss, 0.7}, {0, 0, 0}, {0.5, 0.0, 0.7}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.raw[0]);
        restart();
        // Column numbers count from 1 while raw records are indexed from 0, so column 3 is element
        // [2] below.
        config.col(zarbet::quantity::low_amount) = 3;
        for (int i = 0; i < 3; ++i) add(c.precip[i])[2] = c.raw[i];
        run();
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(at(i, met_col::low_amount), c.expected[i]) << "record " << i;
    }
}

// No raw value is written, so column 2 must come out of add_record as missing. The message is then
// due at record 0 and must not return at records 1 and 2, which lack the amount too.
TEST_F(CloudStep, AmountMissingAtTheFirstRecordIsLoggedOnce)
{
    config.col(zarbet::quantity::mid_amount) = 2;
    for (int i = 0; i < 3; ++i) add();
    run();
    const std::string t = log_text();
    const std::string msg =
        "1     used default middle cloud amount of 0.0 (no precipitation)\n"
        "        or 1.0 (precipitation), met_id = " +
        id(33);
    const auto first = t.find(msg);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(t.find(msg, first + 1), std::string::npos);
}

TEST_F(CloudStep, AmountIsLimitedToZeroToOne)
{
    const double cases[][2] = {{1.3, 1.0}, {-0.2, 0.0}, {1.0, 1.0}, {0.0, 0.0}, {0.35, 0.35}};
    config.col(zarbet::quantity::low_amount) = 1;
    config.col(zarbet::quantity::mid_amount) = 2;
    config.col(zarbet::quantity::high_amount) = 3;
    // One raw value goes into columns 1 to 3, so each layer is tested with the same input. Values
    // already in range, such as 0.35, must come back exactly.
    for (const auto& c : cases) add() = raw_rec{c[0], c[0], c[0]};
    run();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (const zarbet::cloud_layer_cols& L : zarbet::cloud_layers) {
            EXPECT_EQ(at(i, L.amount), cases[i][1])
                << "raw " << cases[i][0] << " column " << zarbet::number(L.amount);
        }
    }
}

// Unlike an absent height column, which is logged once, a column that exists but holds the missing
// flag is logged per record: three records, three messages.
TEST_F(CloudStep, MissingHeightOfAPresentColumnIsLoggedAtEveryRecord)
{
    config.col(zarbet::quantity::mid_amount) = 1;
    config.col(zarbet::quantity::mid_height) = 2;
    for (int i = 0; i < 3; ++i) add()[0] = 0.6;
    run();
    const std::string msg = "2     model calculated middle cloud height, met_id = " + id(21);
    const std::string t = log_text();
    std::size_t n = 0;
    for (auto p = t.find(msg); p != std::string::npos; p = t.find(msg, p + 1)) ++n;
    EXPECT_EQ(n, 3u);
    // Each missing height of a cloudy layer is filled from climatology
    // (latitude 45, day 200).
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(at(i, met_col::mid_height), 4.343, 1e-3);
}

TEST_F(CloudStep, HeightsAreConvertedGivenOrFilledByCloudbase)
{
    struct case_t {
        double day;
        const char* unit;
        double raw;
        double amount;
        double expected;
        double tol;
    };
    // A given height is converted by unit: "k" leaves it alone and "m" multiplies by 1.609344, so
    // 2.0 becomes 3.218688. A negative height of -0.3 is limited to 0 and not replaced by
    // climatology, even with cloud present. A missing height is filled only when there is cloud;
    // with amount 0 it ends at 0.
    const case_t cases[] = {
        {200.0, "k", 2.5, 0.0, 2.5, 0.0},  // a given height stays, even without cloud
        {200.0, "k", 2.5, 0.6, 2.5, 0.0},     {200.0, "m", 2.0, 0.6, 2.0 * 1.609344, 0.0},
        {200.0, "m", miss, 0.6, 4.343, 1e-3},  // the missing flag is not converted
        {20.0, "m", miss, 0.6, 3.797, 1e-3},   // the record's day picks the season
        {200.0, "k", -0.3, 0.6, 0.0, 0.0},    {200.0, "k", miss, 0.0, 0.0, 0.0},
    };
    config.col(zarbet::quantity::mid_amount) = 1;
    config.col(zarbet::quantity::mid_height) = 2;
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.raw << " day " << c.day);
        // The column numbers are set once before the loop, so the cases rely on restart() leaving
        // them in place; the unit is set again for each case.
        restart();
        config.mcflag.set(c.unit);
        raw_rec& r = add();
        r[0] = c.amount;
        r[1] = c.raw;
        // add() always uses day 200, so the day is overwritten in the table row, which is where
        // the step must read it for the seasonal base height.
        row(rows.size() - 1)[met_col::day] = c.day;
        run();
        // A tolerance of 0 demands exact equality; only the two climatological values are allowed
        // 1e-3.
        EXPECT_NEAR(at(0, met_col::mid_height), c.expected, c.tol);
    }
}

TEST_F(CloudStep, LowAndMiddleHeightUnitsAreNotMixedUp)
{
    config.col(zarbet::quantity::low_amount) = 1;
    config.col(zarbet::quantity::low_height) = 2;
    config.col(zarbet::quantity::mid_amount) = 3;
    config.col(zarbet::quantity::mid_height) = 4;
    config.col(zarbet::quantity::high_amount) = 5;
    config.col(zarbet::quantity::high_height) = 6;
    config.lcflag.set("k");
    config.mcflag.set("m");
    config.hcflag.set("k");
    // The raw heights are all 1.0 and only the middle unit is "m", so a flag applied to the wrong
    // layer would move 1.609344 to another result.
    add() = raw_rec{0.5, 1.0, 0.5, 1.0, 0.5, 1.0};
    run();
    EXPECT_EQ(at(0, met_col::low_height), 1.0);
    EXPECT_EQ(at(0, met_col::mid_height), 1.609344);
    EXPECT_EQ(at(0, met_col::high_height), 1.0);
}

TEST_F(CloudStep, TypeWithoutColumnDependsOnTheFinalAmount)
{
    // An amount above 0 but within eps counts as cloud for the middle layer
    // only; the low layer needs an amount above eps.
    config.col(zarbet::quantity::low_amount) = 1;
    config.col(zarbet::quantity::mid_amount) = 2;
    config.col(zarbet::quantity::high_amount) = 3;
    add() = raw_rec{1e-17, 1e-17, 0.0};
    // With cloud clearly above eps each layer gets its default. The type 0 that the low layer
    // received at record 0 does not hold it back here.
    add() = raw_rec{0.3, 0.3, 0.3};
    run();
    EXPECT_EQ(at(0, met_col::low_type), 0.0);
    EXPECT_EQ(at(0, met_col::mid_type), 3.0);
    EXPECT_EQ(at(0, met_col::high_type), 0.0);
    EXPECT_EQ(at(1, met_col::low_type), 6.0);
    EXPECT_EQ(at(1, met_col::mid_type), 3.0);
    EXPECT_EQ(at(1, met_col::high_type), 5.0);
}

TEST_F(CloudStep, CodeMissingTypeTakesPreviousTypeOrDefault)
{
    // Middle layer: amount column 1, type column 2.
    config.col(zarbet::quantity::mid_amount) = 1;
    config.col(zarbet::quantity::mid_type) = 2;
    struct rec_t {
        double amount;
        double type;
        double expected;
    };
    // The rows form one sequence and cannot be reordered, because a missing type reads the result
    // before it. The 2.5 is carried through rows 1 and 2, the zero amount in row 3 resets the type
    // to 0, and row 4 finds that 0 and falls back to 3.
    const rec_t recs[] = {
        {0.6, 2.5, 2.5},     // a type from the file is kept unrounded
        {0.6, miss, 2.5},    // previous type
        {0.6, -999.7, 2.5},  // whole-number part of the flag: code-missing
        {0.0, miss, 0.0},    // no cloud, no type
        {0.6, miss, 3.0},    // previous type 0: the layer's default
        {0.6, 7.0, 7.0},
    };
    for (const rec_t& r : recs) add() = raw_rec{r.amount, r.type};
    run();
    for (std::size_t i = 0; i < std::size(recs); ++i)
        EXPECT_EQ(at(i, met_col::mid_type), recs[i].expected) << i;
    // Nothing at the first record was lacking.
    EXPECT_EQ(log_text().find("middle cloud type"), std::string::npos);
}

TEST_F(CloudStep, CodeMissingTypeAtTheFirstRecordUsesTheDefaultWithItsOwnFieldWidth)
{
    config.col(zarbet::quantity::mid_amount) = 1;
    config.col(zarbet::quantity::mid_type) = 2;
    // There is no low amount column, so the default of 0.5 without precipitation provides the
    // cloud that a low type needs.
    config.col(zarbet::quantity::low_type) = 3;
    add() = raw_rec{0.6, miss, 4.0};
    add() = raw_rec{0.6, miss, miss};
    run();
    EXPECT_EQ(at(0, met_col::mid_type), 3.0);
    EXPECT_EQ(at(0, met_col::low_type), 4.0);
    EXPECT_EQ(at(1, met_col::low_type), 4.0);  // low amount 0.5 by default, previous low type
    const std::string t = log_text();
    EXPECT_NE(t.find(mid_type_line1 + id(10)), std::string::npos) << t;
    // Record 0 supplies the low type, so carrying 4.0 into record 1 must leave no message.
    EXPECT_EQ(t.find("low cloud type"), std::string::npos) << t;
}

}  // namespace
}  // namespace zarbet_test
