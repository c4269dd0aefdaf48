// Runs of zarbet with --report: the met file, log and standard output stay
// those of a run without it, the page has one section per block written,
// it is put in place only when the run completes and it may be none of the
// run's other files.
#include <gtest/gtest.h>

#include <string>

#include "page_check.hpp"
#include "test_support.hpp"

using namespace zarbet_test;

namespace {

std::string expected_of(const std::string& example, const std::string& file)
{
    const fs::path p = fs::path(ZARBET_EXAMPLES) / example / "expected" / file;
    return fs::exists(p) ? read_file(p) : std::string();
}

// Files of dir whose name holds part.
int files_named(const fs::path& dir, const std::string& part)
{
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().find(part) != std::string::npos) ++n;
    }
    return n;
}

struct example_case {
    const char* name;
    const char* met;
};
constexpr example_case examples[] = {
    {"hourly", "hourly.met"},
    {"daily", "daily.met"},
    {"continuation", "continued.met"},
};

TEST(ReportRun, ExamplesKeepTheirOutputsAndGetOneSectionPerBlock)
{
    for (const example_case& c : examples) {
        temp_dir dir;
        copy_example(c.name, dir.path());
        // The same run without the page, for its standard error.
        temp_dir plain;
        copy_example(c.name, plain.path());
        const run_result without = run_zarbet(plain.path(), "weather.inp");
        const run_result r = run_zarbet(dir.path(), "--report page.html weather.inp");
        ASSERT_EQ(r.status, 0) << c.name << r.err;
        const std::string met = read_file(dir / c.met);
        EXPECT_TRUE(met == expected_of(c.name, c.met)) << c.name;
        EXPECT_TRUE(read_file(dir / "met_inferred.out") == expected_of(c.name, "met_inferred.out"))
            << c.name;
        EXPECT_EQ(r.out, expected_of(c.name, "stdout")) << c.name;
        EXPECT_EQ(r.err, without.err) << c.name;

        const std::string page = read_file(dir / "page.html");
        const page_problem p = check_page(page);
        EXPECT_TRUE(p.ok) << c.name << ": " << p.what;
        EXPECT_GE(met_block_count(met), 1) << c.name;
        EXPECT_EQ(count_of(page, "<section class=\"station\""), met_block_count(met)) << c.name;
        EXPECT_EQ(files_named(dir.path(), ".tmp-"), 0) << c.name;
    }
}

// Every end-to-end fixture run with --report: the same status, standard
// output and files as without it, and a well-formed page with a section per
// block when the run completes, none when it stops.
TEST(ReportRun, FixturesKeepTheirOutputs)
{
    const fs::path root = data_path("e2e");
    int fixtures = 0;
    for (const auto& fixture : fs::directory_iterator(root)) {
        const fs::path expected = fixture.path() / "expected";
        if (!fs::exists(expected)) continue;
        ++fixtures;
        const std::string name = fixture.path().filename().string();
        SCOPED_TRACE(name);
        temp_dir dir;
        const bool stops = fs::exists(expected / "status");
        copy_run_inputs(fixture.path(), dir.path(), stops);
        const run_result r = run_zarbet(dir.path(), "--report page.html");
        const int status = stops ? std::stoi(read_file(expected / "status")) : 0;
        EXPECT_EQ(r.status, status) << r.err;
        EXPECT_TRUE(r.out == (fs::exists(expected / "stdout") ? read_file(expected / "stdout")
                                                              : std::string()));
        if (fs::exists(expected / "stderr")) {
            EXPECT_EQ(r.err, read_file(expected / "stderr"));
        }
        long long blocks = 0;
        for (const auto& e : fs::directory_iterator(expected)) {
            const std::string file = e.path().filename().string();
            if (file == "status" || file == "stdout" || file == "stderr") continue;
            ASSERT_TRUE(fs::exists(dir / file)) << file;
            EXPECT_TRUE(read_file(dir / file) == read_file(e.path())) << file;
            if (file != "met_inferred.out") blocks += met_block_count(read_file(e.path()));
        }
        EXPECT_EQ(files_named(dir.path(), ".tmp-"), 0);
        if (status != 0) {
            EXPECT_FALSE(fs::exists(dir / "page.html"));
            continue;
        }
        const std::string page = read_file(dir / "page.html");
        const page_problem p = check_page(page);
        EXPECT_TRUE(p.ok) << p.what;
        EXPECT_EQ(count_of(page, "<section class=\"station\""), blocks);
    }
    EXPECT_GT(fixtures, 0);
}

TEST(ReportRun, ContinuedBlockShowsKeptAndSynthesisedRecords)
{
    temp_dir dir;
    copy_example("continuation", dir.path());
    const run_result r = run_zarbet(dir.path(), "--report page.html weather.inp");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string met = read_file(dir / "continued.met");
    const std::string page = read_file(dir / "page.html");
    // The section counts every record line of the block.
    const std::string count = std::to_string(std::stoll(met.substr(0, 6)));
    EXPECT_NE(page.find("&middot; " + count + " records</p>"), std::string::npos) << count;
    // Kept and synthesised values are not observed: dashed and counted.
    EXPECT_NE(page.find("<path class=\"s n\""), std::string::npos);
    EXPECT_NE(page.find("<tr><td>ATemp</td>"), std::string::npos);
}

TEST(ReportRun, StationLimitOnTheCommandLine)
{
    temp_dir dir;
    copy_example("daily", dir.path());
    const run_result r =
        run_zarbet(dir.path(), "--report=page.html --report-stations 1 weather.inp");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(read_file(dir / "daily.met") == expected_of("daily", "daily.met"));
    const std::string page = read_file(dir / "page.html");
    EXPECT_EQ(count_of(page, "<section class=\"station\""), 1);
    EXPECT_NE(page.find("1 data position of the met file left out"), std::string::npos);
}

TEST(ReportRun, APartOfTheRunShowsItsOwnPositions)
{
    struct part_case {
        const char* args;
        const char* position;  // the one section's id
    };
    const part_case cases[] = {
        {"--positions 2", "position-2"},
        {"--shard 1/2", "position-1"},
        {"--shard 2/2", "position-2"},
    };
    for (const part_case& c : cases) {
        temp_dir dir;
        copy_example("daily", dir.path());
        std::string args = c.args;
        args.append(" --report page.html weather.inp");
        const run_result r = run_zarbet(dir.path(), args);
        ASSERT_EQ(r.status, 0) << c.args << r.err;
        const std::string page = read_file(dir / "page.html");
        EXPECT_EQ(count_of(page, "<section class=\"station\""), 1) << c.args;
        EXPECT_NE(page.find(std::string("<section class=\"station\" id=\"") + c.position),
                  std::string::npos)
            << c.args;
    }
}

TEST(ReportRun, NoPageWithoutTheOption)
{
    temp_dir dir;
    copy_example("hourly", dir.path());
    const run_result r = run_zarbet(dir.path(), "weather.inp");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files_named(dir.path(), ".html"), 0);
}

TEST(ReportRun, ThePageIsNoneOfTheRunsOtherFiles)
{
    struct clash_case {
        const char* name;  // the file --report names
        const char* what;  // how the message calls it
    };
    const clash_case cases[] = {
        {"weather.inp", "control file"},     {"station.mta", "metadata file"},
        {"station_raw.txt", "raw met file"}, {"met_inferred.out", "log file"},
        {"hourly.met", "output file"},       {"./hourly.met", "output file"},
    };
    for (const clash_case& c : cases) {
        temp_dir dir;
        copy_example("hourly", dir.path());
        write_file(dir / "met_inferred.out", "earlier log\n");
        const bool input = fs::exists(dir / c.name) && std::string(c.what) != "log file";
        const std::string before = input ? read_file(dir / c.name) : std::string();
        std::string args = "--report ";
        args.append(c.name).append(" weather.inp");
        const run_result r = run_zarbet(dir.path(), args);
        EXPECT_EQ(r.status, 1) << c.name;
        std::string named = "the file '";
        named.append(c.name).append("' named by --report is the ");
        EXPECT_NE(r.err.find(named), std::string::npos) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.what), std::string::npos) << c.name << ": " << r.err;
        if (input) {
            EXPECT_EQ(read_file(dir / c.name), before) << c.name;
        }
        EXPECT_EQ(read_file(dir / "met_inferred.out"), "earlier log\n") << c.name;
        EXPECT_FALSE(fs::exists(dir / "hourly.met")) << c.name;
        EXPECT_EQ(files_named(dir.path(), ".tmp-"), 0) << c.name;
    }
}

TEST(ReportRun, ThePageIsNoneOfTheOtherOptionFiles)
{
    for (const char* option : {"--provenance", "--summary"}) {
        temp_dir dir;
        copy_example("hourly", dir.path());
        std::string args = option;
        args.append(" same.out --report same.out weather.inp");
        const run_result r = run_zarbet(dir.path(), args);
        EXPECT_EQ(r.status, 1) << option;
        std::string named = "named by --report is the file named by ";
        named.append(option);
        EXPECT_NE(r.err.find(named), std::string::npos) << option << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir / "same.out")) << option;
        EXPECT_FALSE(fs::exists(dir / "hourly.met")) << option;
    }
}

TEST(ReportRun, AStoppedRunLeavesAnEarlierPageAsItWas)
{
    temp_dir dir;
    copy_example("hourly", dir.path());
    // The last record holds a word where a number belongs: the run stops
    // after the page was begun.
    const std::string raw = read_file(dir / "station_raw.txt");
    const std::size_t last_line = raw.rfind('\n', raw.size() - 2) + 1;
    const std::size_t second = raw.find_first_not_of(' ', raw.find(' ', last_line));
    std::string broken(raw, 0, second);
    broken.append("x ");
    broken.append(raw, raw.find(' ', second));
    write_file(dir / "station_raw.txt", broken);
    write_file(dir / "page.html", "earlier page\n");
    const run_result r = run_zarbet(dir.path(), "--report page.html weather.inp");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(read_file(dir / "page.html") == "earlier page\n");
    EXPECT_EQ(files_named(dir.path(), ".tmp-"), 0);
}

TEST(ReportRun, OptionValuesAreChecked)
{
    struct usage_case {
        const char* args;
        const char* message;
    };
    const usage_case cases[] = {
        {"--report-stations x --report p.html", "--report-stations needs a whole number"},
        {"--report-stations -1 --report p.html", "--report-stations needs a whole number"},
        {"--report-stations 99999999999 --report p.html", "--report-stations needs a whole"},
        {"--report= weather.inp", "--report needs a file name"},
        {"--report", "--report needs 'FILE'"},
        {"--report-stations 3 weather.inp", "--report-stations needs --report FILE"},
    };
    for (const usage_case& c : cases) {
        temp_dir dir;
        copy_example("hourly", dir.path());
        const run_result r = run_zarbet(dir.path(), c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(files_named(dir.path(), ".html"), 0) << c.args;
    }
}

TEST(ReportRun, HelpNamesTheOptions)
{
    temp_dir dir;
    const run_result r = run_zarbet(dir.path(), "--help");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--report FILE"), std::string::npos);
    EXPECT_NE(r.out.find("--report-stations N"), std::string::npos);
}

}  // namespace
