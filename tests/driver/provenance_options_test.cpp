// --provenance, --summary and the summary on standard error: where the
// files may go, that they are written whole or not at all, and the two
// forms of the summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "station_file.hpp"
#include "test_support.hpp"

using namespace zarbet_test;

namespace {

// Names in a directory, sorted because the iteration order is unspecified; without that, two
// listings of the same files could compare unequal.
std::vector<std::string> entries(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A closing newline adds no empty last line: "a\nb\n" gives two lines. For an unterminated last
// line, end is npos and substr cuts the oversized length down to what is left.
std::vector<std::string> split_lines(const std::string& s)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < s.size()) {
        const std::size_t end = s.find('\n', at);
        lines.push_back(s.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

// Counts newline characters, so a last line without one is not included.
std::size_t line_count(const std::string& s)
{
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

TEST(ProvenanceOptions, NamesThatReachAnotherFileStop)
{
    // Each message gives the name as typed and then the file it collides with. './site.mta' and
    // the symbolic link show that the files are compared, not the spelling of their names. In the
    // last row x.csv has not been created, so that clash must be found without an existing file.
    const struct {
        const char* args;
        const char* err;
    } cases[] = {
        {"--provenance raw.txt",
         "zarbet: the file 'raw.txt' named by --provenance is the raw met file 'raw.txt'; give "
         "--provenance another file"},
        {"--summary ./site.mta",
         "zarbet: the file './site.mta' named by --summary is the metadata file 'site.mta'; give "
         "--summary another file"},
        {"--provenance link.csv",
         "zarbet: the file 'link.csv' named by --provenance is the raw met file 'raw.txt'; give "
         "--provenance another file"},
        {"--summary weather.inp",
         "zarbet: the file 'weather.inp' named by --summary is the control file 'weather.inp'; "
         "give --summary another file"},
        {"--provenance out.met",
         "zarbet: the file 'out.met' named by --provenance is the output file 'out.met'; give "
         "--provenance another file"},
        {"--summary met_inferred.out",
         "zarbet: the file 'met_inferred.out' named by --summary is the log file "
         "'met_inferred.out'; give --summary another file"},
        {"--provenance x.csv --summary x.csv",
         "zarbet: the file 'x.csv' named by --summary is the file named by --provenance "
         "'x.csv'; give --summary another file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // A fresh directory for each row, since creating the link a second time in the same one
        // would fail.
        temp_dir dir;
        write_station_run(dir.path(), station_run{});
        // The relative target is resolved from the directory of the link, so it reaches the raw
        // file of this run.
        fs::create_symlink("raw.txt", dir / "link.csv");
        write_file(dir / "out.met", "earlier\n");
        const std::string raw = read_file(dir / "raw.txt");
        // Taken after the link and the earlier output are in place, so the comparison at the end
        // shows just what the run itself added or removed.
        const std::vector<std::string> before = entries(dir.path());
        const run_result r = run_zarbet(dir.path(), c.args);
        // A name clash ends with status 1 and a single line, unlike a usage error with its status
        // 2 and hint.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string(c.err) + "\n");
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole raw files.
        EXPECT_TRUE(read_file(dir / "raw.txt") == raw);
        EXPECT_EQ(read_file(dir / "out.met"), "earlier\n");
        EXPECT_EQ(entries(dir.path()), before);
    }
}

// A run that stops leaves earlier provenance and summary files as they
// were and no temporary file; one that completes replaces them.
TEST(ProvenanceOptions, FilesAreWrittenWholeOrNotAtAll)
{
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "stopped run" : "completed run");
        temp_dir dir;
        write_station_run(dir.path(), station_run{});
        if (damaged) {
            // A record of the last position that cannot be read.
            std::string raw = read_file(dir / "raw.txt");
            // Starting at size - 2 steps over the file's final newline, so rfind finds the one
            // before the last line and + 1 is that line's first character. In "ab\ncdef\n", of
            // size 8, the search from 6 finds 2 and the change begins at 3. Four characters
            // replace four, so the line keeps its length.
            raw.replace(raw.rfind('\n', raw.size() - 2) + 1, 4, "x.5 ");
            write_file(dir / "raw.txt", raw);
        }
        write_file(dir / "p.csv", "earlier provenance\n");
        write_file(dir / "s.csv", "earlier summary\n");
        const run_result r = run_zarbet(dir.path(), "--provenance p.csv --summary s.csv");
        EXPECT_EQ(r.status, damaged ? 1 : 0) << r.err;
        // The stopped run still leaves its log, but no met file, which accounts for the difference
        // of one.
        EXPECT_EQ(entries(dir.path()).size(), damaged ? 6U : 7U);  // inputs, csv, log[, met]
        for (const std::string& e : entries(dir.path())) {
            EXPECT_EQ(e.find(".tmp-"), std::string::npos) << e;
        }
        if (damaged) {
            EXPECT_EQ(read_file(dir / "p.csv"), "earlier provenance\n");
            EXPECT_EQ(read_file(dir / "s.csv"), "earlier summary\n");
            // Stripping the summary must change nothing, which holds if there was none to strip.
            EXPECT_EQ(without_summary(r.err), r.err) << "a stopped run prints no summary";
        } else {
            // A header and one row per record of the five positions.
            EXPECT_EQ(line_count(read_file(dir / "p.csv")), 1U + 5U * 30U);
            // The newline in the pattern makes this match the complete header line and not just
            // its beginning.
            EXPECT_EQ(read_file(dir / "s.csv").rfind("station,column,code,count\n", 0), 0U);
        }
    }
}

// Up to 20 positions a short table each, the quantities one per line; more
// than 20 one line per position. Quiet prints none; the files are still
// written.
TEST(ProvenanceOptions, SummaryFormsAndQuiet)
{
    // 20 and 21 positions stand on either side of the change from tables to single lines.
    const struct {
        int positions;
        const char* args;
        bool shown;
        bool one_line;
    } cases[] = {
        {2, "", true, false},
        {20, "", true, false},
        {21, "", true, true},
        {2, "-q", false, false},
        {2, "--quiet --provenance p.csv", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.positions) + " " + c.args);
        temp_dir dir;
        station_run s;
        s.positions = c.positions;
        // With three records per position, a quantity that has one code throughout shows a count
        // of 3, as the texts below expect.
        s.records = 3;
        write_station_run(dir.path(), s);
        const run_result r = run_zarbet(dir.path(), c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        // The summary is taken as whatever follows the text without it, which works because it
        // comes last on standard error.
        const std::string summary = r.err.substr(without_summary(r.err).size());
        if (!c.shown) {
            EXPECT_EQ(summary, "");
        }
        std::size_t stations = 0, quantities = 0;
        for (const std::string& line : split_lines(summary)) {
            if (line.rfind("station ", 0) == 0) ++stations;
            // Quantity lines of the table form are known by their two leading blanks; the one-line
            // form must have none of them.
            if (line.rfind("  ", 0) == 0) ++quantities;
        }
        if (c.shown) {
            EXPECT_EQ(summary.rfind("zarbet: summary:", 0), 0U);
            EXPECT_NE(summary.find("station 41  3 records"), std::string::npos) << summary;
            EXPECT_EQ(stations, static_cast<std::size_t>(c.positions));
            // The station fixture observes the air temperature, humidity
            // and wind: the other 26 quantities are listed.
            EXPECT_EQ(quantities, c.one_line ? 0U : 26U * c.positions) << summary;
            if (c.one_line) {
                EXPECT_NE(summary.find("3 records  APres: d 3 | Prec: d 3 | PT: d 3 |"),
                          std::string::npos);
            }
        }
        if (std::string(c.args).find("p.csv") != std::string::npos) {
            // The header and three rows for each of two positions make 7 lines, although --quiet
            // silenced the summary.
            EXPECT_EQ(line_count(read_file(dir / "p.csv")), 1U + 3U * c.positions);
        }
    }
}

TEST(ProvenanceOptions, HelpListsTheOptions)
{
    temp_dir dir;
    // The directory is empty, so help must work without a control file.
    const run_result r = run_zarbet(dir.path(), "--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--provenance FILE"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--summary FILE"), std::string::npos) << r.out;
    // A missing value is also reported before any input file is needed.
    const run_result missing = run_zarbet(dir.path(), "--provenance");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "zarbet: option --provenance needs 'FILE'\nTry 'zarbet --help' for more "
              "information.\n");
}

}  // namespace
