// Initmet mode: an earlier output file, written by met_out itself, is
// continued; the gap between its records and the new ones is synthesised.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/run_stop.hpp"
#include "output_helpers.hpp"

using namespace output_test;
using zarbet_test::read_file;
using zarbet_test::temp_dir;
using zarbet_test::write_file;
using zarbet_test::fs::path;

namespace {

constexpr double run_flag = -999.0;   // missing flag of the new run
constexpr double old_flag = -9999.0;  // missing flag of the earlier file

void set_run(double timstep)
{
    auto& g = met_global;
    g.infer_test = 1;
    g.lat = 40.0;
    g.mlong = -105.0;
    g.elev = 1600.0;
    g.timeoffset = 7.0;
    g.timstep = timstep;
    g.mflag = run_flag;
    g.iheight = 2.0;
    g.ncols = 36;
    g.ndatpos = 2;
    g.vitd_index = 100;
}

// count records from (year, day, hour, minute), every step hours, within one
// year, with plain values and no cloud.
met_table series(int count, double year, double day, double hour, double minute, double step)
{
    met_table met(count);
    for (int r = 1; r <= count; ++r) {
        const double t = hour * 60.0 + minute + (r - 1) * step * 60.0;
        const double d = std::floor(t / 1440.0);
        const double h = std::floor((t - 1440.0 * d) / 60.0);
        const double v[36] = {year, day + d, h,   t - 1440.0 * d - 60.0 * h,
                              1000, 10,      50,  2,
                              180,  0,       1,   0,
                              1,    0,       1,   0,
                              0,    3,       0,   0,
                              7,    0,       0,   0,
                              0,    0,       250, 300,
                              100,  0,       0,   270,
                              20,   1,       0.1, 1};
        for (int c = 1; c <= zarbet::met_ncol; ++c) met(r, met_col_at(c)) = v[c - 1];
    }
    return met;
}

struct earlier_block {
    int station;
    const met_table* met;
};

// Writes an earlier output file with site values that differ from the run's.
void write_earlier(const path& p, const std::vector<earlier_block>& blocks)
{
    const zarbet::met_global_block saved = met_global;
    auto& g = met_global;
    g.infer_test = 0;
    g.lat = 41.0;
    g.mlong = -104.0;
    g.elev = 1500.0;
    g.mflag = old_flag;
    g.iheight = 10.0;
    g.ndatpos = 5;
    zarbet::text_writer out("output file", p.string());
    ASSERT_EQ(out.open(), 0);
    zarbet::run_files files;
    files.out = &out;
    for (const earlier_block& b : blocks) {
        g.vitd_index = b.station;
        zarbet::met_out(b.met->rows(), *b.met, files);
    }
    out.close();
    met_global = saved;
}

struct position {
    int station;
    const met_table* met;
};

struct run_output {
    std::vector<block> blocks;
    std::string log;
    std::string console;
};

// Runs met_out in initmet mode for each position, restoring the run's site
// values before each one as the driver does.
run_output run_initmet(const temp_dir& dir, const path& earlier, const std::vector<position>& pos)
{
    zarbet::text_reader in("initmet file", earlier.string());
    EXPECT_EQ(in.open(), 0);
    zarbet::text_writer out("output file", (dir / "new.met").string());
    zarbet::text_writer log("log file", (dir / "met_inferred.out").string());
    EXPECT_EQ(out.open(), 0);
    EXPECT_EQ(log.open(), 0);
    zarbet::run_files files;
    files.out = &out;
    files.log = &log;
    files.initmet = &in;
    const zarbet::met_global_block start = met_global;
    run_output r;
    testing::internal::CaptureStdout();
    try {
        for (const position& p : pos) {
            met_global.lat = start.lat;
            met_global.mlong = start.mlong;
            met_global.elev = start.elev;
            met_global.mflag = start.mflag;
            met_global.iheight = start.iheight;
            met_global.vitd_index = p.station;
            zarbet::met_out(p.met->rows(), *p.met, files);
        }
    } catch (...) {
        r.console = testing::internal::GetCapturedStdout();
        ADD_FAILURE() << "the run stopped; standard output: " << r.console;
        return r;
    }
    r.console = testing::internal::GetCapturedStdout();
    out.close();
    log.close();
    r.blocks = blocks_of(read_file(dir / "new.met"));
    r.log = read_file(dir / "met_inferred.out");
    return r;
}

// Station 100 continuing the earlier block old with the new records now.
run_output continue_block(const met_table& old, const met_table& now)
{
    temp_dir dir;
    write_earlier(dir / "old.met", {{100, &old}});
    return run_initmet(dir, dir / "old.met", {{100, &now}});
}

std::vector<std::string> earlier_records(const path& p)
{
    const std::vector<block> b = blocks_of(read_file(p));
    return b.empty() ? std::vector<std::string>{} : b.front().records;
}

std::string header_line(int n, int ncol, int station)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "%6d %3d %7.3f %9.3f %9.3f %10d %6d %6.2f %5.2f %8.2f %8.3f", n,
                  ncol, 41.0, -104.0, 1500.0, station, 5, 7.0, 1.0, old_flag, 10.0);
    return buf;
}

void expect_time(const std::string& rec, double year, double day, double hour, double minute)
{
    EXPECT_EQ(value(rec, met_col::year), year) << rec.substr(0, 16);
    EXPECT_EQ(value(rec, met_col::day), day) << rec.substr(0, 16);
    EXPECT_EQ(value(rec, met_col::hour), hour) << rec.substr(0, 16);
    EXPECT_EQ(value(rec, met_col::minute), minute) << rec.substr(0, 16);
}

TEST(Initmet, ShortGapInterpolatesAndTakesTheEarlierHeader)
{
    global_guard guard;
    set_run(1.0);
    temp_dir dir;
    // Earlier: 2004 day 10, 14:00 to 19:00, without ground temperature.
    met_table old = series(6, 2004, 10, 14, 0, 1);
    for (int r = 1; r <= 6; ++r) {
        old(r, met_col::temperature) = 10.0 + r - 1;
        old(r, met_col::low_type) = 6;
        old(r, met_col::ground_temp) = old_flag;
    }
    write_earlier(dir / "old.met", {{100, &old}});
    // New: from 23:00 on, with the run's own missing flag in two columns.
    met_table now = series(3, 2004, 10, 23, 0, 1);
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
    const run_output out = run_initmet(dir, dir / "old.met", {{100, &now}});
    ASSERT_EQ(out.blocks.size(), 1u);
    const block& b = out.blocks[0];
    ASSERT_EQ(b.count(), 6 + 3 + 3);
    ASSERT_EQ(b.records.size(), 12u);

    // Header: the earlier block's site, flag, height and position count.
    EXPECT_EQ(b.header.substr(11),
              std::string(" 41.000  -104.000  1500.000        100      5   7.00 ") +
                  " 1.00 -9999.00   10.000");
    EXPECT_EQ(met_global.lat, 41.0);
    EXPECT_EQ(met_global.mflag, old_flag);
    EXPECT_EQ(met_global.iheight, 10.0);

    // The earlier records come back unchanged.
    const std::vector<std::string> kept = earlier_records(dir / "old.met");
    for (int r = 0; r < 6; ++r) EXPECT_EQ(b.records[r], kept[r]);

    for (int j = 1; j <= 3; ++j) {
        SCOPED_TRACE(j);
        const std::string& rec = b.records[5 + j];
        expect_time(rec, 2004, 10, 19 + j, 0);
        EXPECT_NEAR(value(rec, met_col::temperature), 15.0 + j, 1e-9);     // 15 -> 19 in four steps
        EXPECT_NEAR(value(rec, met_col::humidity), 50.0 + 5.0 * j, 1e-9);  // 50 -> 70
        EXPECT_NEAR(value(rec, met_col::wind_speed), 2.0 + j, 1e-9);       // 2 -> 6
        EXPECT_NEAR(value(rec, met_col::precip), 0.1 * j, 1e-9);
        EXPECT_EQ(value(rec, met_col::precip_type), 2);  // rain above 0 C
        EXPECT_NEAR(value(rec, met_col::precip2), 0.05 * j, 1e-9);
        EXPECT_EQ(value(rec, met_col::precip2_type), 3);  // second precipitation is snow
        EXPECT_EQ(value(rec, met_col::low_type), 6);      // low cloud type of the last record
        EXPECT_EQ(value(rec, met_col::aerosol), 1.0 + j);
        // A flag at either end gives the flag, not a ramp.
        EXPECT_EQ(field(rec, met_col::wind_direction), "-9999.00");
        EXPECT_EQ(field(rec, met_col::ir_up), "-9999.00");
        EXPECT_EQ(field(rec, met_col::ground_temp), "-9999.00");
        EXPECT_EQ(field(rec, met_col::visibility), " -9999.00");
        EXPECT_EQ(field(rec, met_col::snow_depth), "  -9999.000");  // snow is left to the model
        // Winter night: no short-wave; the infrared is modelled.
        EXPECT_GT(value(rec, met_col::zenith), 90.0);
        for (const met_col c :
             {met_col::sw_total, met_col::sw_direct, met_col::sw_diffuse, met_col::sw_up}) {
            EXPECT_EQ(value(rec, c), 0.0) << title(c);
        }
        EXPECT_GT(value(rec, met_col::ir_down), 100.0);
        EXPECT_LT(value(rec, met_col::ir_down), 500.0);
    }
    // The new records carry the earlier block's flag; their times stay.
    for (int r = 0; r < 3; ++r) {
        const std::string& rec = b.records[9 + r];
        EXPECT_EQ(field(rec, met_col::wind_direction), "-9999.00");
        EXPECT_EQ(field(rec, met_col::visibility), " -9999.00");
        EXPECT_EQ(value(rec, met_col::temperature), 19.0);
    }
    expect_time(b.records[9], 2004, 10, 23, 0);
    EXPECT_TRUE(out.console.empty());
    EXPECT_TRUE(out.log.empty());
}

// A raw file of a few columns (its highest column index is 5) still gives
// gap records whose every quantity is interpolated or repeated.
TEST(Initmet, NarrowRawFileGapIsFilledInEveryColumn)
{
    global_guard guard;
    set_run(1.0);
    met_global.ncols = 5;
    met_table old = series(4, 2004, 172, 8, 0, 1);
    met_table now = series(2, 2004, 172, 14, 0, 1);
    for (int r = 1; r <= 2; ++r) now(r, met_col::temperature) = 20.0;
    const run_output out = continue_block(old, now);
    ASSERT_EQ(out.blocks.size(), 1u);
    const block& b = out.blocks[0];
    ASSERT_EQ(b.records.size(), 4u + 2u + 2u);
    for (int j = 1; j <= 2; ++j) {
        SCOPED_TRACE(j);
        const std::string& rec = b.records[3 + j];
        expect_time(rec, 2004, 172, 11 + j, 0);
        EXPECT_NEAR(value(rec, met_col::temperature), 10.0 + 10.0 * j / 3.0, 0.005);
        EXPECT_NEAR(value(rec, met_col::humidity), 50.0, 1e-9);
        EXPECT_NEAR(value(rec, met_col::wind_speed), 2.0, 1e-9);
        EXPECT_EQ(value(rec, met_col::precip_type), 1);  // no precipitation
        // Midsummer midday: short-wave and infrared are modelled.
        EXPECT_LT(value(rec, met_col::zenith), 90.0);
        EXPECT_GT(value(rec, met_col::sw_total), 100.0);
        EXPECT_GT(value(rec, met_col::ir_down), 100.0);
        EXPECT_LT(value(rec, met_col::ir_down), 500.0);
    }
}

TEST(Initmet, HourlyGapRepeatsTheLastDay)
{
    global_guard guard;
    set_run(1.0);
    met_table old = series(48, 2004, 100, 0, 0, 1);  // day 100 00:00 to day 101 23:00
    for (int r = 1; r <= 48; ++r) {
        const int hour = (r - 1) % 24;
        old(r, met_col::temperature) = -5.0 + hour;
        old(r, met_col::wind_speed) = 1.0 + 0.01 * (r - 1);
        old(r, met_col::precip) = hour % 2 == 1 ? 0.1 : 0.0;
    }
    const met_table now = series(2, 2004, 103, 6, 0, 1);
    const run_output out = continue_block(old, now);
    ASSERT_EQ(out.blocks.size(), 1u);
    const block& b = out.blocks[0];
    ASSERT_EQ(b.count(), 48 + 30 + 2);
    ASSERT_EQ(b.records.size(), 80u);
    for (int j = 1; j <= 30; ++j) {
        SCOPED_TRACE(j);
        const std::string& rec = b.records[47 + j];
        const int hour = (j - 1) % 24;
        expect_time(rec, 2004, 102 + (j - 1) / 24, hour, 0);
        // The record of the same time of day on day 101.
        EXPECT_NEAR(value(rec, met_col::wind_speed), 1.0 + 0.01 * (24 + hour), 1e-9);
        EXPECT_NEAR(value(rec, met_col::temperature), -5.0 + hour, 1e-9);
        const double pt = hour % 2 == 0 ? 1 : (-5.0 + hour <= 0.0 ? 3 : 2);
        EXPECT_EQ(value(rec, met_col::precip_type), pt);  // at exactly 0 C (05:00) snow
    }
    expect_time(b.records[78], 2004, 103, 6, 0);
    EXPECT_TRUE(out.console.empty());
}

TEST(Initmet, DailyGapRepeatsTheLastRecordAndIsReported)
{
    global_guard guard;
    set_run(24.0);
    met_table old = series(5, 2003, 1, 12, 0, 24);
    for (int r = 1; r <= 5; ++r) old(r, met_col::wind_speed) = r;
    const met_table now = series(1, 2003, 9, 12, 0, 24);
    const run_output out = continue_block(old, now);
    const block& b = out.blocks.at(0);
    ASSERT_EQ(b.count(), 5 + 3 + 1);
    for (int j = 1; j <= 3; ++j) {
        expect_time(b.records[4 + j], 2003, 5 + j, 12, 0);
        EXPECT_EQ(value(b.records[4 + j], met_col::wind_speed), 5.0);
    }
    EXPECT_NE(out.console.find(" Time 1: Year  2003, DOY    5, Hour  12, Minute   0\n"),
              std::string::npos);
}

TEST(Initmet, GapMessageAfterTwoDays)
{
    struct threshold_case {
        double new_hour;
        int ngap;
        bool message;
    };
    const std::vector<threshold_case> cases = {{0, 48, false}, {1, 49, true}};
    const std::string head =
        "Missing met data over 2 days apart. Filled in parameters except solar and IR are "
        "dubious. Persistance assumed.\n Time 1: Year  2004, DOY   50, Hour  23, Minute   0\n";
    for (const threshold_case& c : cases) {
        SCOPED_TRACE(c.ngap);
        global_guard guard;
        set_run(1.0);
        const met_table old = series(3, 2004, 50, 21, 0, 1);
        const met_table now = series(1, 2004, 53, c.new_hour, 0, 1);
        const run_output out = continue_block(old, now);
        EXPECT_EQ(out.blocks.at(0).count(), 3 + c.ngap + 1);
        const std::string tail =
            ", Hour   " + std::to_string(static_cast<int>(c.new_hour)) + ", Minute   0\n\n";
        if (c.message) {
            EXPECT_EQ(out.console, head + " Time 2: Year  2004,       DOY   53" + tail);
            EXPECT_EQ(out.log, head + " Time 2: Year  2004, DOY   53" + tail);
        } else {
            EXPECT_TRUE(out.console.empty());
            EXPECT_TRUE(out.log.empty());
        }
    }
}

TEST(Initmet, NewDataInsideOrBeforeTheEarlierBlock)
{
    struct overlap_case {
        const char* name;
        double day, hour;
        int nkeep;
    };
    const std::vector<overlap_case> cases = {
        {"inside: earlier records from 05:00 on dropped", 10, 5, 5},
        {"at the first earlier record", 10, 0, 0},
        {"before the earlier block", 9, 20, 0},
    };
    for (const overlap_case& c : cases) {
        SCOPED_TRACE(c.name);
        global_guard guard;
        set_run(1.0);
        temp_dir dir;
        const met_table old = series(10, 2004, 10, 0, 0, 1);
        write_earlier(dir / "old.met", {{100, &old}});
        met_table now = series(2, 2004, c.day, c.hour, 0, 1);
        now(1, met_col::wind_direction) = run_flag;
        const run_output out = run_initmet(dir, dir / "old.met", {{100, &now}});
        const block& b = out.blocks.at(0);
        ASSERT_EQ(b.count(), c.nkeep + 2);
        const std::vector<std::string> kept = earlier_records(dir / "old.met");
        for (int r = 0; r < c.nkeep; ++r) EXPECT_EQ(b.records[r], kept[r]);
        expect_time(b.records[c.nkeep], 2004, c.day, c.hour, 0);
        // Under the earlier block's header, with its flag.
        EXPECT_EQ(b.header_value(12, 18), 41.0);
        EXPECT_EQ(b.header_value(71, 78), old_flag);
        EXPECT_EQ(field(b.records[c.nkeep], met_col::wind_direction), "-9999.00");
    }
}

TEST(Initmet, SynthesisedRecordsContinueIntoTheNextYear)
{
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
        global_guard guard;
        set_run(c.timstep);
        temp_dir dir;
        const met_table old = series(1, c.last.year, c.last.day, c.last.hour, 0, c.timstep);
        write_earlier(dir / "old.met", {{100, &old}});
        const met_table now =
            series(1, c.first_new.year, c.first_new.day, c.first_new.hour, 0, c.timstep);
        const run_output out = run_initmet(dir, dir / "old.met", {{100, &now}});
        const block& b = out.blocks.at(0);
        ASSERT_EQ(b.count(), static_cast<int>(1 + c.synth.size() + 1));
        for (std::size_t j = 0; j < c.synth.size(); ++j) {
            expect_time(b.records[1 + j], c.synth[j].year, c.synth[j].day, c.synth[j].hour, 0);
        }
    }

    // Daily steps over more than a year: a day past two year ends.
    global_guard guard;
    set_run(24.0);
    temp_dir dir;
    const met_table old = series(1, 2003, 365, 12, 0, 24);
    write_earlier(dir / "old.met", {{100, &old}});
    const met_table now = series(1, 2005, 3, 12, 0, 24);
    const run_output out = run_initmet(dir, dir / "old.met", {{100, &now}});
    const block& b = out.blocks.at(0);
    ASSERT_EQ(b.count(), 1 + 368 + 1);
    expect_time(b.records[366], 2004, 366, 12, 0);
    expect_time(b.records[367], 2005, 1, 12, 0);
    expect_time(b.records[368], 2005, 2, 12, 0);
    EXPECT_FALSE(out.console.empty());
}

TEST(Initmet, PositionsWithoutAnEarlierBlockAreWrittenWhole)
{
    global_guard guard;
    set_run(1.0);
    temp_dir dir;
    const met_table old300 = series(4, 2004, 10, 0, 0, 1);
    const met_table old200 = series(3, 2004, 10, 0, 0, 1);
    write_earlier(dir / "old.met", {{300, &old300}, {200, &old200}});
    met_table now = series(2, 2004, 10, 5, 0, 1);
    now(1, met_col::wind_direction) = run_flag;
    // Station 100 meets the block of station 300, station 200 its own
    // block, station 400 the end of the file.
    const run_output out =
        run_initmet(dir, dir / "old.met", {{100, &now}, {200, &now}, {400, &now}});
    ASSERT_EQ(out.blocks.size(), 3u);
    for (const int k : {0, 2}) {
        SCOPED_TRACE(k);
        const block& b = out.blocks[k];
        ASSERT_EQ(b.count(), 2);
        // The run's own site, flag, height and position count.
        EXPECT_EQ(b.header.substr(11), std::string(" 40.000  -105.000  1600.000        ") +
                                           (k == 0 ? "100" : "400") +
                                           "      2   7.00  1.00  -999.00    2.000");
        EXPECT_EQ(field(b.records[0], met_col::wind_direction), " -999.00");
        expect_time(b.records[0], 2004, 10, 5, 0);
    }
    const block& b = out.blocks[1];
    ASSERT_EQ(b.count(), 3 + 2 + 2);  // earlier 0..2, gap 3..4, new 5..6
    EXPECT_EQ(b.header_value(40, 49), 200);
    EXPECT_EQ(b.header_value(51, 56), 5);
    expect_time(b.records[3], 2004, 10, 3, 0);
    expect_time(b.records[5], 2004, 10, 5, 0);
    EXPECT_EQ(field(b.records[5], met_col::wind_direction), "-9999.00");
}

TEST(Initmet, TouchingValuesAreReadByColumns)
{
    global_guard guard;
    set_run(1.0);
    temp_dir dir;
    met_table old = series(2, 2004, 10, 0, 0, 1);
    old(2, met_col::wind_speed) = 12.34;
    old(2, met_col::wind_direction) = old_flag;  // fills its field after the wind speed
    old(2, met_col::precip) = -1000.0;           // asterisks
    old(2, met_col::humidity) = 55.5;
    write_earlier(dir / "lf.met", {{100, &old}});
    const std::vector<std::string> kept = earlier_records(dir / "lf.met");
    ASSERT_NE(kept.at(1).find("   12.34-9999.00********"), std::string::npos);
    // The same file with carriage returns before the line ends.
    std::string text = read_file(dir / "lf.met");
    std::string crlf;
    for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    write_file(dir / "crlf.met", crlf);

    for (const char* name : {"lf.met", "crlf.met"}) {
        SCOPED_TRACE(name);
        met_table now = series(1, 2004, 10, 3, 0, 1);
        now(1, met_col::humidity) = 65.5;
        now(1, met_col::wind_speed) = 2.34;
        const run_output out = run_initmet(dir, dir / name, {{100, &now}});
        const block& b = out.blocks.at(0);
        ASSERT_EQ(b.count(), 2 + 1 + 1);
        EXPECT_EQ(b.records[1], kept[1]);
        const std::string& rec = b.records[2];
        expect_time(rec, 2004, 10, 2, 0);
        EXPECT_NEAR(value(rec, met_col::humidity), 60.5, 1e-9);
        EXPECT_NEAR(value(rec, met_col::wind_speed), 7.34, 1e-9);
        EXPECT_EQ(field(rec, met_col::wind_direction), "-9999.00");
        EXPECT_EQ(field(rec, met_col::precip), "********");  // the flag, too wide for F8.3
        EXPECT_NEAR(value(rec, met_col::pressure), 1000.0, 1e-9);
        EXPECT_EQ(value(rec, met_col::aerosol), 1.0);
    }
}

TEST(Initmet, StepsThatAreNotWholeHours)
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
        global_guard guard;
        set_run(c.timstep);
        const int nold = static_cast<int>(c.old_times.size());
        met_table old = series(nold, 2004, 10, 0, 0, c.timstep);
        for (int r = 1; r <= nold; ++r) {
            old(r, met_col::day) = 10;
            old(r, met_col::hour) = c.old_times[static_cast<std::size_t>(r - 1)].first;
            old(r, met_col::minute) = c.old_times[static_cast<std::size_t>(r - 1)].second;
        }
        met_table now = series(1, 2004, 10, c.new_time.first, c.new_time.second, c.timstep);
        now(1, met_col::temperature) = 10.0 + 2.0 * static_cast<double>(c.synth.size() + 1);
        const run_output out = continue_block(old, now);
        const block& b = out.blocks.at(0);
        ASSERT_EQ(b.count(), static_cast<int>(c.old_times.size() + c.synth.size() + 1));
        for (std::size_t j = 0; j < c.synth.size(); ++j) {
            const std::string& rec = b.records[c.old_times.size() + j];
            expect_time(rec, 2004, 10, c.synth[j].first, c.synth[j].second);
            EXPECT_NEAR(value(rec, met_col::temperature), 10.0 + 2.0 * static_cast<double>(j + 1),
                        1e-9);
        }
    }
}

TEST(Initmet, GapOfMoreThanTenYearsStops)
{
    global_guard guard;
    set_run(1.0);
    temp_dir dir;
    const met_table old = series(1, 1990, 1, 0, 0, 1);
    write_earlier(dir / "old.met", {{100, &old}});
    const met_table now = series(1, 2001, 1, 0, 0, 1);
    zarbet::text_reader in("initmet file", (dir / "old.met").string());
    ASSERT_EQ(in.open(), 0);
    zarbet::text_writer out("output file", (dir / "new.met").string());
    ASSERT_EQ(out.open(), 0);
    zarbet::run_files files;
    files.out = &out;
    files.initmet = &in;
    try {
        zarbet::met_out(1, now, files);
        FAIL() << "no stop";
    } catch (const zarbet::run_stop& stop) {
        const std::string& err = stop.stderr_text();
        EXPECT_TRUE(stop.stdout_text().empty());
        EXPECT_EQ(err.find('\n'), std::string::npos);
        EXPECT_NE(err.find("initmet file '" + (dir / "old.met").string() + "': gap of 96431 "),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find("longer than ten years"), std::string::npos) << err;
    }
}

TEST(Initmet, BlocksWrittenByHand)
{
    global_guard guard;
    set_run(1.0);
    temp_dir dir;
    // Block 1 has no time columns; block 2 is in free format, each record
    // over two lines, and announces three records of which two are there.
    const std::string text = header_line(2, 3, 100) + "\ntitle\nunits\n1 2 3\n4,5,6\n" +
                             header_line(3, 6, 200) +
                             "\ntitle\nunits\n2004, 10, 4\n 0 1000.0 12.5\n"
                             "2004 10 5\n0 1000 12.5 rest of line\n";
    write_file(dir / "old.met", text);
    met_table now = series(1, 2004, 10, 8, 0, 1);
    now(1, met_col::pressure) = 1010.0;
    now(1, met_col::temperature) = 15.5;
    const run_output out = run_initmet(dir, dir / "old.met", {{100, &now}, {200, &now}});
    ASSERT_EQ(out.blocks.size(), 2u);
    EXPECT_EQ(out.blocks[0].count(), 1);
    EXPECT_EQ(out.blocks[0].header_value(51, 56), 2);

    const block& b = out.blocks[1];
    ASSERT_EQ(b.count(), 2 + 2 + 1);
    expect_time(b.records[0], 2004, 10, 4, 0);
    EXPECT_EQ(field(b.records[1], met_col::pressure), " 1000.00");
    EXPECT_EQ(field(b.records[1], met_col::temperature), "   12.50");
    EXPECT_EQ(field(b.records[1], met_col::humidity), "-9999.00");  // not in the earlier block
    for (int j = 1; j <= 2; ++j) {
        const std::string& rec = b.records[1 + j];
        expect_time(rec, 2004, 10, 5 + j, 0);
        EXPECT_NEAR(value(rec, met_col::pressure), 1000.0 + 10.0 * j / 3.0, 0.005);
        EXPECT_NEAR(value(rec, met_col::temperature), 12.5 + j, 1e-9);
        EXPECT_EQ(field(rec, met_col::humidity), "-9999.00");
    }
}

TEST(Initmet, UnreadableHeaderMeansNoFurtherBlock)
{
    global_guard guard;
    set_run(1.0);
    temp_dir dir;
    const met_table old = series(2, 2004, 10, 0, 0, 1);
    write_earlier(dir / "good.met", {{100, &old}});
    write_file(dir / "old.met", "not a header\n" + read_file(dir / "good.met"));
    const met_table now = series(1, 2004, 10, 5, 0, 1);
    const run_output out = run_initmet(dir, dir / "old.met", {{100, &now}, {100, &now}});
    ASSERT_EQ(out.blocks.size(), 2u);
    for (const block& b : out.blocks) {
        EXPECT_EQ(b.count(), 1);
        EXPECT_EQ(b.header_value(71, 78), run_flag);
    }
}

}  // namespace
