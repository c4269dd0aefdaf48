// The records synthesised between an earlier block and the new records:
// interpolation and diurnal repeat, precipitation type, radiation, their
// clock across days and years, and the gap notice.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "continuation_fixture.hpp"

using namespace continuation_test;

namespace {

// The gap runs from the last earlier record at 19:00 to the first new one at 23:00. That is four
// steps, so gap record j lies j/4 of the way between the two, and the expected values below are
// these fractions of each column's rise.
TEST(GapRecords, ShortGapInterpolatesAndTakesTheEarlierHeader)
{
    const zarbet::met_config run = run_config(1.0);
    temp_dir dir;
    // Earlier: 2004 day 10, 14:00 to 19:00, without ground temperature.
    met_table old = series(6, 2004, 10, 14, 0, 1);
    // Only the last of these records is an end of the ramp: its temperature is 10 + 6 - 1 = 15.
    // The ground temperature holds the flag throughout, so that column has no valid earlier end.
    for (int r = 1; r <= 6; ++r) {
        old(r, met_col::temperature) = 10.0 + r - 1;
        old(r, met_col::low_type) = 6;
        old(r, met_col::ground_temp) = old_flag;
    }
    // The earlier block goes through a file, so its values reach the run as formatted text and not
    // as the doubles of the table.
    write_earlier(run, dir / "old.met", {{100, &old}});
    // New: from 23:00 on, with the run's own missing flag in two columns.
    met_table now = series(3, 2004, 10, 23, 0, 1);
    // Wind direction, upward infrared and visibility are missing at the new end, while ground
    // temperature is missing only at the earlier end. Both sides of the flag rule are thus
    // covered.
    for (int r = 1; r <= 3; ++r) {
        now(r, met_col::temperature) = 19.0;
        now(r, met_col::humidity) = 70.0;
        now(r, met_col::wind_speed) = 6.0;
        now(r, met_col::wind_direction) = run_flag;
        now(r, met_col::precip) = 0.4;
        now(r, met_col::precip2) = 0.2;
        now(r, met_col::low_type) = 3;
        now(r, met_col::ir_up) = run_flag;
        now(r, met_col::ground_temp) = 274.0;
        now(r, met_col::visibility) = run_flag;
        now(r, met_col::aerosol) = 5;
    }
    const run_output out = run_initmet(run, dir, dir / "old.met", {{100, &now}});
    // The size checks are ASSERTs because the references below would be invalid for an empty
    // vector.
    ASSERT_EQ(out.blocks.size(), 1u);
    const block& b = out.blocks[0];
    ASSERT_EQ(out.sunk.size(), 1u);
    const sunk_block& s = out.sunk[0];
    ASSERT_EQ(s.count, 6 + 3 + 3);
    ASSERT_EQ(s.records.size(), 12u);
    EXPECT_EQ(s.npos, 5);

    // Header: the earlier block's site, flag, height and position count.
    EXPECT_EQ(b.header.substr(11),
              std::string(" 41.000  -104.000  1500.000        100      5   7.00 ") +
                  " 1.00 -9999.00   10.000");

    // The earlier records come back unchanged, as kept values.
    const std::vector<std::string> kept = earlier_records(dir / "old.met");
    ASSERT_EQ(b.records.size(), 12u);
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(b.records[r], kept[r]);
        EXPECT_EQ(s.records[r].codes, zarbet::kept_codes) << r;
    }

    for (int j = 1; j <= 3; ++j) {
        SCOPED_TRACE(j);
        // The six earlier records take indices 0 to 5, so gap record j is at 5 + j.
        const sunk_record& rec = s.records[5 + j];
        expect_time(rec, 2004, 10, 19 + j, 0);
        EXPECT_NEAR(rec[met_col::temperature], 15.0 + j, 1e-9);     // 15 -> 19 in four steps
        EXPECT_NEAR(rec[met_col::humidity], 50.0 + 5.0 * j, 1e-9);  // 50 -> 70
        EXPECT_NEAR(rec[met_col::wind_speed], 2.0 + j, 1e-9);       // 2 -> 6
        EXPECT_NEAR(rec[met_col::precip], 0.1 * j, 1e-9);
        // The interpolated temperatures are 16, 17 and 18, well above freezing, which makes the
        // main precipitation rain whatever the type at either end.
        EXPECT_EQ(rec[met_col::precip_type], 2);  // rain above 0 C
        EXPECT_NEAR(rec[met_col::precip2], 0.05 * j, 1e-9);
        EXPECT_EQ(rec[met_col::precip2_type], 3);  // second precipitation is snow
        EXPECT_EQ(rec[met_col::low_type], 6);      // low cloud type of the last record
        EXPECT_EQ(rec[met_col::aerosol], 1.0 + j);
        EXPECT_EQ(rec.code(met_col::temperature), zarbet::prov::gap);
        // A flag at either end gives the flag, not a ramp.
        for (const met_col c : {met_col::wind_direction, met_col::ir_up, met_col::ground_temp,
                                met_col::visibility, met_col::snow_depth}) {
            EXPECT_EQ(rec[c], old_flag) << title(c);  // snow is left to the model
            EXPECT_EQ(rec.code(c), zarbet::prov::missing) << title(c);
        }
        // Winter night: no short-wave; the infrared is modelled.
        EXPECT_GT(rec[met_col::zenith], 90.0);
        for (const met_col c :
             {met_col::sw_total, met_col::sw_direct, met_col::sw_diffuse, met_col::sw_up}) {
            EXPECT_EQ(rec[c], 0.0) << title(c);
        }
        // The value comes from a model, so only a plausible range is checked.
        EXPECT_GT(rec[met_col::ir_down], 100.0);
        EXPECT_LT(rec[met_col::ir_down], 500.0);
    }
    // The new records carry the earlier block's flag; their times stay.
    for (int r = 0; r < 3; ++r) {
        // The new records follow six kept and three synthesised ones. A missing value arrives here
        // as the run's flag and has to leave as the earlier block's, because one header with one
        // flag covers the whole block.
        const sunk_record& rec = s.records[9 + r];
        EXPECT_EQ(rec[met_col::wind_direction], old_flag);
        EXPECT_EQ(rec[met_col::visibility], old_flag);
        EXPECT_EQ(rec[met_col::temperature], 19.0);
    }
    expect_time(s.records[9], 2004, 10, 23, 0);
    // Three missing hours are too few for the gap notice, on the console or in the log.
    EXPECT_TRUE(out.console.empty());
    EXPECT_TRUE(out.log.empty());
}

// A raw file of a few columns (its highest column index is 5) still gives
// gap records whose every quantity is interpolated or repeated.

TEST(GapRecords, NarrowRawFileGapIsFilledInEveryColumn)
{
    zarbet::met_config run = run_config(1.0);
    run.ncols = 5;
    // The earlier records cover 08:00 to 11:00 and the new ones start at 14:00, so 12:00 and 13:00
    // are synthesised. Temperature rises from 10 to 20 in three steps, through 13.33 and 16.67.
    met_table old = series(4, 2004, 172, 8, 0, 1);
    met_table now = series(2, 2004, 172, 14, 0, 1);
    for (int r = 1; r <= 2; ++r) now(r, met_col::temperature) = 20.0;
    const run_output out = continue_block(run, old, now);
    ASSERT_EQ(out.sunk.size(), 1u);
    const sunk_block& s = out.sunk[0];
    ASSERT_EQ(s.records.size(), 4u + 2u + 2u);
    for (int j = 1; j <= 2; ++j) {
        SCOPED_TRACE(j);
        // Four earlier records come first, so gap record j is at 3 + j.
        const sunk_record& rec = s.records[3 + j];
        expect_time(rec, 2004, 172, 11 + j, 0);
        EXPECT_NEAR(rec[met_col::temperature], 10.0 + 10.0 * j / 3.0, 0.005);
        EXPECT_NEAR(rec[met_col::humidity], 50.0, 1e-9);
        EXPECT_NEAR(rec[met_col::wind_speed], 2.0, 1e-9);
        EXPECT_EQ(rec[met_col::precip_type], 1);  // no precipitation
        // Midsummer midday: short-wave and infrared are modelled.
        EXPECT_LT(rec[met_col::zenith], 90.0);
        EXPECT_GT(rec[met_col::sw_total], 100.0);
        EXPECT_GT(rec[met_col::ir_down], 100.0);
        EXPECT_LT(rec[met_col::ir_down], 500.0);
    }
}

// Thirty records are missing, from day 102 00:00 to day 103 05:00. With two full days to draw on,
// each takes the values of the same hour on day 101 instead of a ramp between the ends, and the
// source day is used again once its 24 hours run out.
TEST(GapRecords, HourlyGapRepeatsTheLastDay)
{
    const zarbet::met_config run = run_config(1.0);
    met_table old = series(48, 2004, 100, 0, 0, 1);  // day 100 00:00 to day 101 23:00
    for (int r = 1; r <= 48; ++r) {
        const int hour = (r - 1) % 24;
        old(r, met_col::temperature) = -5.0 + hour;
        // The wind speed differs in each earlier record, so it shows which one was repeated.
        // Temperature and precipitation are the same on both days and could not tell day 100 from
        // day 101.
        old(r, met_col::wind_speed) = 1.0 + 0.01 * (r - 1);
        old(r, met_col::precip) = hour % 2 == 1 ? 0.1 : 0.0;
    }
    const met_table now = series(2, 2004, 103, 6, 0, 1);
    const run_output out = continue_block(run, old, now);
    ASSERT_EQ(out.sunk.size(), 1u);
    const sunk_block& s = out.sunk[0];
    ASSERT_EQ(s.count, 48 + 30 + 2);
    ASSERT_EQ(s.records.size(), 80u);
    for (int j = 1; j <= 30; ++j) {
        SCOPED_TRACE(j);
        const sunk_record& rec = s.records[47 + j];
        const int hour = (j - 1) % 24;
        // Integer division moves the day on after 24 records: j = 24 is day 102 at 23:00 and j =
        // 25 is day 103 at 00:00.
        expect_time(rec, 2004, 102 + (j - 1) / 24, hour, 0);
        // The record of the same time of day on day 101.
        EXPECT_NEAR(rec[met_col::wind_speed], 1.0 + 0.01 * (24 + hour), 1e-9);
        EXPECT_NEAR(rec[met_col::temperature], -5.0 + hour, 1e-9);
        // Even hours are dry and give type 1. Odd hours have precipitation: 01:00, 03:00 and 05:00
        // are at -4, -2 and 0 C and give snow, and from 07:00 on it is rain.
        const double pt = hour % 2 == 0 ? 1 : (-5.0 + hour <= 0.0 ? 3 : 2);
        EXPECT_EQ(rec[met_col::precip_type], pt);  // at exactly 0 C (05:00) snow
    }
    expect_time(s.records[78], 2004, 103, 6, 0);
    EXPECT_TRUE(out.console.empty());
}

// Days 6, 7 and 8 are missing. At a step of 24 hours the last record is itself the whole last day,
// so it is repeated even though the gap has only three records.
TEST(GapRecords, DailyGapRepeatsTheLastRecordAndIsReported)
{
    const zarbet::met_config run = run_config(24.0);
    met_table old = series(5, 2003, 1, 12, 0, 24);
    // The last wind speed is 5 and the new record has the table's default of 2. Interpolation
    // would give 4.25 on the first missing day, so a constant 5.0 proves the repeat.
    for (int r = 1; r <= 5; ++r) old(r, met_col::wind_speed) = r;
    const met_table now = series(1, 2003, 9, 12, 0, 24);
    const run_output out = continue_block(run, old, now);
    const sunk_block& s = out.sunk.at(0);
    ASSERT_EQ(s.count, 5 + 3 + 1);
    ASSERT_EQ(s.records.size(), 9u);
    for (int j = 1; j <= 3; ++j) {
        expect_time(s.records[4 + j], 2003, 5 + j, 12, 0);
        EXPECT_EQ(s.records[4 + j][met_col::wind_speed], 5.0);
    }
    // Time 1 is the last earlier record, not the first missing one.
    EXPECT_NE(out.console.find(" Time 1: Year  2003, DOY    5, Hour  12, Minute   0\n"),
              std::string::npos);
}

// The last earlier record is day 50 at 23:00. A new record on day 53 at 00:00 leaves the 48 hours
// of days 51 and 52 missing and gives no notice; one at 01:00 leaves 49 and does.
TEST(GapRecords, GapMessageAfterTwoDays)
{
    struct threshold_case {
        double new_hour;
        int ngap;
        bool message;
    };
    const std::vector<threshold_case> cases = {{0, 48, false}, {1, 49, true}};
    // The text is compared character by character, so its spelling and spacing must match the
    // program's exactly.
    const std::string head =
        "Missing met data over 2 days apart. Filled in parameters except solar and IR are "
        "dubious. Persistance assumed.\n Time 1: Year  2004, DOY   50, Hour  23, Minute   0\n";
    for (const threshold_case& c : cases) {
        SCOPED_TRACE(c.ngap);
        const zarbet::met_config run = run_config(1.0);
        const met_table old = series(3, 2004, 50, 21, 0, 1);
        const met_table now = series(1, 2004, 53, c.new_hour, 0, 1);
        const run_output out = continue_block(run, old, now);
        EXPECT_EQ(out.sunk.at(0).count, 3 + c.ngap + 1);
        // The padding is fixed for an hour of one digit; a case with a later hour would need one
        // blank less.
        const std::string tail =
            ", Hour   " + std::to_string(static_cast<int>(c.new_hour)) + ", Minute   0\n\n";
        // Console and log differ only in the blanks before DOY on the second time line. Full
        // equality also means nothing else may be printed.
        if (c.message) {
            EXPECT_EQ(out.console, head + " Time 2: Year  2004,       DOY   53" + tail);
            EXPECT_EQ(out.log, head + " Time 2: Year  2004, DOY   53" + tail);
        } else {
            EXPECT_TRUE(out.console.empty());
            EXPECT_TRUE(out.log.empty());
        }
    }
}

TEST(GapRecords, SynthesisedRecordsContinueIntoTheNextYear)
{
    // There is no minute because each time in these cases is on the full hour.
    struct time3 {
        double year, day, hour;
    };
    struct year_case {
        const char* name;
        double timstep;
        time3 last, first_new;
        std::vector<time3> synth;
    };
    const std::vector<year_case> cases = {
        {"hourly past a common year",
         1,
         {2003, 365, 22},
         {2004, 1, 2},
         {{2003, 365, 23}, {2004, 1, 0}, {2004, 1, 1}}},
        {"hourly past a leap year",
         1,
         {2004, 366, 23},
         {2005, 1, 3},
         {{2005, 1, 0}, {2005, 1, 1}, {2005, 1, 2}}},
        {"daily past a common year",
         24,
         {2003, 364, 12},
         {2004, 3, 12},
         {{2003, 365, 12}, {2004, 1, 12}, {2004, 2, 12}}},
        {"daily through day 366", 24, {2004, 365, 0}, {2005, 2, 0}, {{2004, 366, 0}, {2005, 1, 0}}},
    };
    for (const year_case& c : cases) {
        SCOPED_TRACE(c.name);
        const zarbet::met_config run = run_config(c.timstep);
        temp_dir dir;
        // The earlier block has a single record, so index 0 is the kept record, the synthesised
        // ones start at index 1 and the new one comes last.
        const met_table old = series(1, c.last.year, c.last.day, c.last.hour, 0, c.timstep);
        write_earlier(run, dir / "old.met", {{100, &old}});
        const met_table now =
            series(1, c.first_new.year, c.first_new.day, c.first_new.hour, 0, c.timstep);
        const run_output out = run_initmet(run, dir, dir / "old.met", {{100, &now}});
        const sunk_block& s = out.sunk.at(0);
        ASSERT_EQ(s.count, static_cast<long long>(1 + c.synth.size() + 1));
        ASSERT_EQ(s.records.size(), 1 + c.synth.size() + 1);
        for (std::size_t j = 0; j < c.synth.size(); ++j) {
            expect_time(s.records[1 + j], c.synth[j].year, c.synth[j].day, c.synth[j].hour, 0);
        }
    }

    // Daily steps over more than a year: a day past two year ends.
    const zarbet::met_config run = run_config(24.0);
    temp_dir dir;
    const met_table old = series(1, 2003, 365, 12, 0, 24);
    write_earlier(run, dir / "old.met", {{100, &old}});
    const met_table now = series(1, 2005, 3, 12, 0, 24);
    const run_output out = run_initmet(run, dir, dir / "old.met", {{100, &now}});
    const sunk_block& s = out.sunk.at(0);
    // Between day 365 of 2003 and day 3 of 2005 lie the 366 days of 2004 and two days of 2005,
    // together 368. Index k is then day k of 2004 up to 366, and 367 is the first day of 2005.
    ASSERT_EQ(s.count, 1 + 368 + 1);
    ASSERT_EQ(s.records.size(), 370u);
    expect_time(s.records[366], 2004, 366, 12, 0);
    expect_time(s.records[367], 2005, 1, 12, 0);
    expect_time(s.records[368], 2005, 2, 12, 0);
    // More than a year is missing, so the notice must appear.
    EXPECT_FALSE(out.console.empty());
}

// Each case continues the clock from its last earlier time: 8:30 plus an hour and a half is 10:00,
// and 5:60 counts as 6:00, so the next hourly record is 7:00 with minute 0.
TEST(GapRecords, StepsThatAreNotWholeHours)
{
    using clock = std::vector<std::pair<double, double>>;  // hour, minute
    struct clock_case {
        const char* name;
        double timstep;
        clock old_times;
        std::pair<double, double> new_time;
        clock synth;
    };
    const std::vector<clock_case> cases = {
        // Without rounding, the fifth and seventh would read 1:59 and 2:39.
        {"thirds of an hour",
         1.0 / 3.0,
         {{0, 0}, {0, 20}},
         {3, 0},
         {{0, 40}, {1, 0}, {1, 20}, {1, 40}, {2, 0}, {2, 20}, {2, 40}}},
        {"an hour and a half", 1.5, {{7, 0}, {8, 30}}, {13, 0}, {{10, 0}, {11, 30}}},
        {"a last minute of 60", 1.0, {{5, 60}}, {9, 0}, {{7, 0}, {8, 0}}},
    };
    for (const clock_case& c : cases) {
        SCOPED_TRACE(c.name);
        const zarbet::met_config run = run_config(c.timstep);
        const int nold = static_cast<int>(c.old_times.size());
        met_table old = series(nold, 2004, 10, 0, 0, c.timstep);
        // The listed times replace those that series made, because the cases need exact hours and
        // minutes, including the minute of 60.
        for (int r = 1; r <= nold; ++r) {
            old(r, met_col::day) = 10;
            old(r, met_col::hour) = c.old_times[static_cast<std::size_t>(r - 1)].first;
            old(r, met_col::minute) = c.old_times[static_cast<std::size_t>(r - 1)].second;
        }
        met_table now = series(1, 2004, 10, c.new_time.first, c.new_time.second, c.timstep);
        // The new temperature is set so that the ramp rises by 2 per step in each case. Seven
        // synthesised records make eight steps, so it is 10 + 2 * 8 = 26 and record j is 10 + 2j,
        // whatever the step length.
        now(1, met_col::temperature) = 10.0 + 2.0 * static_cast<double>(c.synth.size() + 1);
        const run_output out = continue_block(run, old, now);
        const sunk_block& s = out.sunk.at(0);
        ASSERT_EQ(s.count, static_cast<long long>(c.old_times.size() + c.synth.size() + 1));
        ASSERT_EQ(s.records.size(), c.old_times.size() + c.synth.size() + 1);
        for (std::size_t j = 0; j < c.synth.size(); ++j) {
            const sunk_record& rec = s.records[c.old_times.size() + j];
            expect_time(rec, 2004, 10, c.synth[j].first, c.synth[j].second);
            EXPECT_NEAR(rec[met_col::temperature], 10.0 + 2.0 * static_cast<double>(j + 1), 1e-9);
        }
    }
}

}  // namespace
