// Initmet mode: which earlier block a position continues, what is kept of
// it, the header of the block written and the reading of earlier records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/run_stop.hpp"
#include "continuation_fixture.hpp"

using namespace continuation_test;

namespace {

// New data take precedence: only the earlier records before the first new time are kept. With
// hourly records from 00:00 to 09:00, new data at 05:00 keep 00:00 to 04:00, and new data at or
// before 00:00 keep none. The position still counts as continued then, so the earlier header stays
// in force.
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
        const zarbet::met_config run = run_config(1.0);
        temp_dir dir;
        const met_table old = series(10, 2004, 10, 0, 0, 1);
        write_earlier(run, dir / "old.met", {{100, &old}});
        met_table now = series(2, 2004, c.day, c.hour, 0, 1);
        now(1, met_col::wind_direction) = run_flag;
        const run_output out = run_initmet(run, dir, dir / "old.met", {{100, &now}});
        const block& b = out.blocks.at(0);
        // The total is the kept records plus the two new ones: an overlap leaves no gap to fill.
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

// Each position takes the next block of the file, whether or not the station matches. Position 100
// uses up the block of station 300, which is why position 200 then finds its own; the order of
// positions must follow the order of blocks.
TEST(Initmet, PositionsWithoutAnEarlierBlockAreWrittenWhole)
{
    const zarbet::met_config run = run_config(1.0);
    temp_dir dir;
    const met_table old300 = series(4, 2004, 10, 0, 0, 1);
    const met_table old200 = series(3, 2004, 10, 0, 0, 1);
    write_earlier(run, dir / "old.met", {{300, &old300}, {200, &old200}});
    met_table now = series(2, 2004, 10, 5, 0, 1);
    now(1, met_col::wind_direction) = run_flag;
    // Station 100 meets the block of station 300, station 200 its own
    // block, station 400 the end of the file.
    const run_output out =
        run_initmet(run, dir, dir / "old.met", {{100, &now}, {200, &now}, {400, &now}});
    ASSERT_EQ(out.blocks.size(), 3u);
    // The first and last positions continue nothing, so they have neither kept nor synthesised
    // records and their missing wind direction keeps the run's flag.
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
    // Columns 40 to 49 hold the station and 51 to 56 the position count, which is the earlier
    // block's 5 and not the run's 2.
    EXPECT_EQ(b.header_value(40, 49), 200);
    EXPECT_EQ(b.header_value(51, 56), 5);
    expect_time(b.records[3], 2004, 10, 3, 0);
    expect_time(b.records[5], 2004, 10, 5, 0);
    EXPECT_EQ(field(b.records[5], met_col::wind_direction), "-9999.00");
}

TEST(Initmet, TouchingValuesAreReadByColumns)
{
    const zarbet::met_config run = run_config(1.0);
    temp_dir dir;
    met_table old = series(2, 2004, 10, 0, 0, 1);
    old(2, met_col::wind_speed) = 12.34;
    old(2, met_col::wind_direction) = old_flag;  // fills its field after the wind speed
    // With three decimals the value needs nine characters, one more than the field has, so it is
    // written as asterisks.
    old(2, met_col::precip) = -1000.0;           // asterisks
    old(2, met_col::humidity) = 55.5;
    write_earlier(run, dir / "lf.met", {{100, &old}});
    const std::vector<std::string> kept = earlier_records(dir / "lf.met");
    // Checks the premise of the test: three values stand without a blank between them, so
    // splitting the line at blanks could not separate them.
    ASSERT_NE(kept.at(1).find("   12.34-9999.00********"), std::string::npos);
    // The same file with carriage returns before the line ends.
    std::string text = read_file(dir / "lf.met");
    std::string crlf;
    for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    write_file(dir / "crlf.met", crlf);

    for (const char* name : {"lf.met", "crlf.met"}) {
        SCOPED_TRACE(name);
        // Only 02:00 is missing between 01:00 and 03:00, so the gap record is the mean of its
        // neighbours: humidity (55.5 + 65.5) / 2 = 60.5 and wind speed (12.34 + 2.34) / 2 = 7.34.
        met_table now = series(1, 2004, 10, 3, 0, 1);
        now(1, met_col::humidity) = 65.5;
        now(1, met_col::wind_speed) = 2.34;
        const run_output out = run_initmet(run, dir, dir / name, {{100, &now}});
        const block& b = out.blocks.at(0);
        ASSERT_EQ(b.count(), 2 + 1 + 1);
        // The kept record returns with its asterisks, which no number read from the field could
        // reproduce.
        EXPECT_EQ(b.records[1], kept[1]);
        const std::string& rec = b.records[2];
        expect_time(rec, 2004, 10, 2, 0);
        EXPECT_NEAR(value(rec, met_col::humidity), 60.5, 1e-9);
        EXPECT_NEAR(value(rec, met_col::wind_speed), 7.34, 1e-9);
        EXPECT_EQ(field(rec, met_col::wind_direction), "-9999.00");
        // Asterisks in the earlier record count as a missing value, so there is nothing to
        // interpolate from.
        EXPECT_EQ(field(rec, met_col::precip), "********");  // the flag, too wide for F8.3
        EXPECT_NEAR(value(rec, met_col::pressure), 1000.0, 1e-9);
        EXPECT_EQ(value(rec, met_col::aerosol), 1.0);
    }
}

// From 1990 to 2001 there are 11 * 365 + 3 = 4018 days, with leap days in 1992, 1996 and 2000.
// That is 96432 hourly steps and so 96431 missing records, the number expected in the message.
TEST(Initmet, GapOfMoreThanTenYearsStops)
{
    const zarbet::met_config run = run_config(1.0);
    temp_dir dir;
    const met_table old = series(1, 1990, 1, 0, 0, 1);
    write_earlier(run, dir / "old.met", {{100, &old}});
    const met_table now = series(1, 2001, 1, 0, 0, 1);
    zarbet::text_reader in("initmet file", (dir / "old.met").string());
    ASSERT_EQ(in.open(), 0);
    zarbet::text_writer out("output file", (dir / "new.met").string());
    ASSERT_EQ(out.open(), 0);
    zarbet::met_writer writer(out, run);
    zarbet::run_files files;
    // files holds plain pointers to the writer and the reader, so both must outlive the call of
    // met_out.
    files.blocks = &writer;
    files.initmet = &in;
    try {
        zarbet::diagnostics diag;
        zarbet::met_out(run, 1, now, files, run_site(100), diag);
        // Reached only when met_out returns normally, which would mean the gap was accepted.
        FAIL() << "no stop";
    } catch (const zarbet::run_stop& stop) {
        const std::string& err = stop.stderr_text();
        EXPECT_TRUE(stop.stdout_text().empty());
        // The message has to be a single line without a line end of its own.
        EXPECT_EQ(err.find('\n'), std::string::npos);
        EXPECT_NE(err.find("initmet file '" + (dir / "old.met").string() + "': gap of 96431 "),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find("longer than ten years"), std::string::npos) << err;
    }
}

TEST(Initmet, BlocksWrittenByHand)
{
    const zarbet::met_config run = run_config(1.0);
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
    const run_output out = run_initmet(run, dir, dir / "old.met", {{100, &now}, {200, &now}});
    ASSERT_EQ(out.blocks.size(), 2u);
    EXPECT_EQ(out.blocks[0].count(), 1);
    // The run's own position count shows that station 100 did not take over the first block's
    // header.
    EXPECT_EQ(out.blocks[0].header_value(51, 56), 2);

    const block& b = out.blocks[1];
    // Two records were really there, at 04:00 and 05:00, so the announced third is not counted.
    // The new record at 08:00 leaves 06:00 and 07:00 to fill.
    ASSERT_EQ(b.count(), 2 + 2 + 1);
    expect_time(b.records[0], 2004, 10, 4, 0);
    EXPECT_EQ(field(b.records[1], met_col::pressure), " 1000.00");
    EXPECT_EQ(field(b.records[1], met_col::temperature), "   12.50");
    EXPECT_EQ(field(b.records[1], met_col::humidity), "-9999.00");  // not in the earlier block
    for (int j = 1; j <= 2; ++j) {
        const std::string& rec = b.records[1 + j];
        expect_time(rec, 2004, 10, 5 + j, 0);
        // Pressure rises by 10 in three steps. The text has two decimals, so 1003.333 reads back
        // as 1003.33 and the tolerance is half of the last digit.
        EXPECT_NEAR(value(rec, met_col::pressure), 1000.0 + 10.0 * j / 3.0, 0.005);
        EXPECT_NEAR(value(rec, met_col::temperature), 12.5 + j, 1e-9);
        EXPECT_EQ(field(rec, met_col::humidity), "-9999.00");
    }
}

TEST(Initmet, UnreadableHeaderMeansNoFurtherBlock)
{
    const zarbet::met_config run = run_config(1.0);
    temp_dir dir;
    const met_table old = series(2, 2004, 10, 0, 0, 1);
    write_earlier(run, dir / "good.met", {{100, &old}});
    write_file(dir / "old.met", "not a header\n" + read_file(dir / "good.met"));
    const met_table now = series(1, 2004, 10, 5, 0, 1);
    // Both positions name the station of the readable block behind the bad line. If reading went
    // on after the failure, the second one would continue that block and fail the count of 1 and
    // the run's flag below.
    const run_output out = run_initmet(run, dir, dir / "old.met", {{100, &now}, {100, &now}});
    ASSERT_EQ(out.blocks.size(), 2u);
    for (const block& b : out.blocks) {
        EXPECT_EQ(b.count(), 1);
        EXPECT_EQ(b.header_value(71, 78), run_flag);
    }
}

}  // namespace
