// Shards of one raw file: the met files, logs, standard outputs, provenance
// files and summary files of shards 1..N (or of ranges that follow one
// another) put one after another are those of the whole run, byte for byte,
// in a plain run and when an earlier met file is continued.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "station_file.hpp"
#include "test_support.hpp"

using namespace zarbet_test;

namespace {

struct run_files_text {
    std::string met, log, out, provenance, summary;
};

// Every run also writes its provenance and summary files.
const std::string csv_options = " --provenance prov.csv --summary sum.csv";

// err: the warnings the input earns on standard error.
run_files_text whole_run(const fs::path& dir, const std::string& err = "")
{
    const run_result r = run_zarbet(dir, csv_options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(without_summary(r.err), err);
    return {read_file(dir / "out.met"), read_file(dir / "met_inferred.out"), r.out,
            read_file(dir / "prov.csv"), read_file(dir / "sum.csv")};
}

// Runs each selection (the text of a --shard or --positions option) in dir
// with its own output and log, and puts the results one after another.
// Every run's standard output starts with prefix, which the merge keeps once.
// The runs use threads worker threads (0: 1, 2 and 8 in turn).
run_files_text merged_runs(const fs::path& dir, const std::vector<std::string>& selections,
                           const std::string& prefix = "", int threads = 0)
{
    run_files_text m{"", "", prefix, "", ""};
    for (std::size_t i = 0; i < selections.size(); ++i) {
        const std::string met = "part" + std::to_string(i) + ".met";
        const std::string log = "part" + std::to_string(i) + ".log";
        // The parts run on 1, 2 and 8 threads in turn.
        const std::string jobs =
            std::to_string(threads != 0 ? threads : std::array{1, 2, 8}[i % 3]);
        const run_result r = run_zarbet(
            dir, selections[i] + " -j " + jobs + " -o " + met + " --log=" + log + csv_options);
        EXPECT_EQ(r.status, 0) << selections[i] << ": " << r.err;
        EXPECT_EQ(r.out.compare(0, prefix.size(), prefix), 0) << selections[i];
        m.met += read_file(dir / met);
        m.log += read_file(dir / log);
        m.provenance += read_file(dir / "prov.csv");
        m.summary += read_file(dir / "sum.csv");
        m.out += r.out.substr(std::min(prefix.size(), r.out.size()));
        fs::remove(dir / met);
        fs::remove(dir / log);
    }
    return m;
}

// The warning of a position that continues no earlier block.
std::string not_continued(int station, const std::string& why)
{
    return "zarbet: warning: earlier.met: station " + std::to_string(station) + ": " + why +
           "; the position is written as a new block and nothing is continued\n";
}

std::vector<std::string> shards_of(int n)
{
    std::vector<std::string> s;
    for (int k = 1; k <= n; ++k)
        s.push_back("--shard " + std::to_string(k) + "/" + std::to_string(n));
    return s;
}

void expect_same(const run_files_text& merged, const run_files_text& whole)
{
    // Compared as booleans: a difference in a long file would print pages.
    EXPECT_TRUE(merged.met == whole.met) << merged.met.size() << " vs " << whole.met.size();
    EXPECT_TRUE(merged.log == whole.log) << merged.log.size() << " vs " << whole.log.size();
    EXPECT_EQ(merged.out, whole.out);
    EXPECT_TRUE(merged.provenance == whole.provenance)
        << merged.provenance.size() << " vs " << whole.provenance.size();
    EXPECT_EQ(merged.summary, whole.summary);
}

// The splits that every merge test runs: shards of 1, 2, 3 and 7, more
// shards than positions, and explicit ranges.
std::vector<std::vector<std::string>> splits(int positions)
{
    std::vector<std::vector<std::string>> all;
    for (int n : {1, 2, 3, 7, positions + 4}) all.push_back(shards_of(n));
    all.push_back({"--positions 1-2", "--positions=3",
                   "--positions " + std::to_string(4) + "-" + std::to_string(positions)});
    return all;
}

void expect_every_split_merges(const fs::path& dir, int positions, const std::string& prefix = "",
                               const std::string& err = "")
{
    const run_files_text whole = whole_run(dir, err);
    ASSERT_FALSE(whole.met.empty());
    // The whole run on worker threads is the same whole run.
    for (const int jobs : {2, 8}) {
        SCOPED_TRACE("-j " + std::to_string(jobs));
        expect_same(merged_runs(dir, {"--positions 1-" + std::to_string(positions)}, prefix, jobs),
                    whole);
    }
    for (const auto& split : splits(positions)) {
        SCOPED_TRACE(split.back());
        expect_same(merged_runs(dir, split, prefix), whole);
    }
}

TEST(Shards, MergeToTheWholeRun)
{
    temp_dir dir;
    const station_run s{};
    write_station_run(dir.path(), s);
    expect_every_split_merges(dir.path(), s.positions);
}

// Without position headers the positions follow one another under the
// metadata's site.
TEST(Shards, PositionsWithoutHeadersMerge)
{
    temp_dir dir;
    station_run s;
    s.site_lines = false;
    write_station_run(dir.path(), s);
    expect_every_split_merges(dir.path(), s.positions);
}

// Records spread over two lines are read past as they are read.
TEST(Shards, RecordsOverTwoLinesMerge)
{
    temp_dir dir;
    const station_run s{};
    write_station_run(dir.path(), s);
    std::string raw = read_file(dir / "raw.txt");
    // Every record of day 103 is split after its third number.
    for (std::size_t at = raw.find("\n103 "); at != std::string::npos;
         at = raw.find("\n103 ", at + 1)) {
        const std::size_t third = raw.find(' ', raw.find(' ', at + 5) + 1);
        raw[third] = '\n';
    }
    write_file(dir / "raw.txt", raw);
    // The first split record is reported, then the count of the position.
    expect_every_split_merges(
        dir.path(), s.positions, "",
        "zarbet: warning: raw.txt, line 58: record 25 of station 42: the line holds 3 numbers, "
        "NO_DATA_COLUMNS is 6; the record takes numbers from the next line\n"
        "zarbet: warning: raw.txt, line 58: station 42: from this line on 6 records in all hold "
        "more or fewer numbers on their line than NO_DATA_COLUMNS 6\n");
}

// A message about the metadata itself comes before any position: every
// shard prints it, and the merge holds it once.
TEST(Shards, MetadataMessageIsPrintedByEveryShard)
{
    temp_dir dir;
    const station_run s{};
    write_station_run(dir.path(), s);
    write_file(dir / "site.mta", station_metadata(s) + "EDCS_AC_ATMOSPHERIC_PRESSURE 9\n");
    const std::string message =
        "Calculated number of columns does not agree with the maximum number of columns in the "
        "mta file.\n calculated            9 mta file            6\n";
    const std::string warning =
        "zarbet: warning: site.mta, line 19: columns outside 1 to NO_DATA_COLUMNS 6: "
        "EDCS_AC_ATMOSPHERIC_PRESSURE (column 9); they are read as missing\n";
    ASSERT_EQ(whole_run(dir.path(), warning).out, message);
    expect_every_split_merges(dir.path(), s.positions, message, warning);
}

// A shard of more shards than positions has no position: its output and
// log are empty and it says so on standard error.
TEST(Shards, ShardWithoutPositionsIsEmpty)
{
    temp_dir dir;
    write_station_run(dir.path(), station_run{});
    write_file(dir / "out.met", "earlier output\n");
    const run_result r = run_zarbet(dir.path(), "--shard 1/9");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "zarbet: warning: shard 1/9 holds none of the 5 data positions; the output file is "
              "empty\n");
    EXPECT_EQ(read_file(dir / "out.met"), "");
    EXPECT_EQ(read_file(dir / "met_inferred.out"), "");
}

// Each block keeps the positions of the whole file in its header.
TEST(Shards, BlockHeaderKeepsThePositionsOfTheFile)
{
    temp_dir dir;
    write_station_run(dir.path(), station_run{});
    const run_result r = run_zarbet(dir.path(), "--positions 4-4");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string met = read_file(dir / "out.met");
    const std::string head = met.substr(0, met.find('\n'));
    // Station 44 in the station field, 5 positions in the next.
    EXPECT_NE(head.find("         44      5   7.00"), std::string::npos) << head;
}

struct bad_range_case {
    std::string args, err;
};

// The range is checked against the metadata's NO_POSITIONS before any file
// is opened for writing.
TEST(Shards, RangeBeyondThePositionsIsAUsageError)
{
    const bad_range_case cases[] = {
        {"--positions 6", "zarbet: --positions 6-6 reaches beyond the 5 data positions"},
        {"--positions 2-9", "zarbet: --positions 2-9 reaches beyond the 5 data positions"},
    };
    for (const bad_range_case& c : cases) {
        SCOPED_TRACE(c.args);
        temp_dir dir;
        write_station_run(dir.path(), station_run{});
        const run_result r = run_zarbet(dir.path(), c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_NE(r.err.find("\nTry 'zarbet --help' for more information.\n"), std::string::npos);
        EXPECT_FALSE(fs::exists(dir / "out.met"));
        EXPECT_FALSE(fs::exists(dir / "met_inferred.out"));
    }
}

// A record that cannot be read stops every shard that reads it, computed or
// read past, as it stops the whole run.
TEST(Shards, MalformedRecordBeforeTheRangeStops)
{
    temp_dir dir;
    write_station_run(dir.path(), station_run{});
    std::string raw = read_file(dir / "raw.txt");
    raw.replace(raw.find("\n104 3 "), 7, "\n104 x ");
    write_file(dir / "raw.txt", raw);
    const run_result whole = run_zarbet(dir.path());
    const run_result shard = run_zarbet(dir.path(), "--shard 3/3");
    EXPECT_EQ(whole.status, 1);
    EXPECT_EQ(shard.status, 1);
    EXPECT_EQ(shard.err, whole.err);
    EXPECT_NE(shard.err.find("record 4 of station 43"), std::string::npos) << shard.err;
}

// The earlier file of a continuation: a plain run continued once, so that
// its blocks differ in length (station p's gap grows with p).
void write_earlier_file(const fs::path& dir, int positions)
{
    temp_dir work;
    station_run a;
    a.positions = positions;
    write_station_run(work.path(), a);
    ASSERT_EQ(run_zarbet(work.path()).status, 0);
    fs::rename(work / "out.met", work / "a.met");
    station_run b = a;
    b.first_day = 103;
    b.stride = 3;
    write_station_run(work.path(), b, "a.met");
    const run_result r = run_zarbet(work.path());
    ASSERT_EQ(r.status, 0) << r.err;
    fs::copy_file(work / "out.met", dir / "earlier.met");
}

// Continuing: every station's gap is longer than two days (a message on
// standard output and in the log); station 3 is not the earlier block's, so
// its block is plain and the earlier block is read past.
TEST(Shards, ContinuationMergesToTheWholeRun)
{
    temp_dir dir;
    write_earlier_file(dir.path(), 5);
    station_run c;
    c.first_day = 110;
    c.stride = 4;
    c.odd_station = 3;
    write_station_run(dir.path(), c, "earlier.met");
    // The odd station finds the next station's block and starts anew.
    const std::string err = not_continued(1043, "its next block is of station 43");
    const run_files_text whole = whole_run(dir.path(), err);
    const std::string gap = "Missing met data over 2 days apart.";
    int messages = 0;
    for (std::size_t at = whole.out.find(gap); at != std::string::npos;
         at = whole.out.find(gap, at + 1)) {
        ++messages;
    }
    EXPECT_EQ(messages, 4);
    EXPECT_NE(whole.log.find(gap), std::string::npos);
    expect_every_split_merges(dir.path(), c.positions, "", err);
}

// Continuing in place is for a whole run: a shard's output may not replace
// the earlier file that the other shards read.
TEST(Shards, ShardMayNotContinueInPlace)
{
    temp_dir dir;
    write_earlier_file(dir.path(), 5);
    write_station_run(dir.path(), station_run{}, "earlier.met");
    const std::string earlier = read_file(dir / "earlier.met");
    for (const char* args : {"--shard 1/2 -o earlier.met", "--positions 2 -o ./earlier.met"}) {
        SCOPED_TRACE(args);
        const run_result r = run_zarbet(dir.path(), args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("is the initmet file 'earlier.met', which the other shards still "
                             "read; give each shard its own output with --output"),
                  std::string::npos)
            << r.err;
        EXPECT_TRUE(read_file(dir / "earlier.met") == earlier);
    }
    // A whole run still continues in place.
    const run_result whole = run_zarbet(dir.path(), "-o earlier.met");
    EXPECT_EQ(whole.status, 0) << whole.err;
}

// An earlier file of fewer blocks than positions: the later positions find
// its end whether or not earlier positions were computed.
TEST(Shards, ContinuationOfFewerBlocksMerges)
{
    temp_dir dir;
    write_earlier_file(dir.path(), 3);
    station_run c;
    c.first_day = 106;
    write_station_run(dir.path(), c, "earlier.met");
    const std::string end = "no further block (the file ends, or a block header cannot be read)";
    expect_every_split_merges(dir.path(), c.positions, "",
                              not_continued(44, end) + not_continued(45, end));
}

}  // namespace
