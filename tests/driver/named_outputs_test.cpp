// The output and the log named on the command line: they take the place of
// the control file's output and of met_inferred.out, keep the identity
// checks and the lock, and let runs share one folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "files/file_lock.hpp"
#include "station_file.hpp"
#include "test_support.hpp"

using namespace zarbet_test;

namespace {

// The files of a plain run of the station fixture.
struct whole_run {
    std::string met, log, out;
};

const whole_run& plain_run()
{
    static const whole_run w = [] {
        temp_dir dir;
        write_station_run(dir.path(), station_run{});
        const run_result r = run_zarbet(dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        return whole_run{read_file(dir / "out.met"), read_file(dir / "met_inferred.out"), r.out};
    }();
    return w;
}

std::vector<std::string> entries(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(NamedOutputs, FixtureLogHasOutOfRangeBlocks)
{
    EXPECT_NE(plain_run().log.find("Wind speeds out of range"), std::string::npos);
    EXPECT_NE(plain_run().log.find("Wind direction out of range"), std::string::npos);
}

struct named_case {
    std::string args;
    std::string met_name, log_name;  // where the files must be
};

TEST(NamedOutputs, OutputAndLogGoWhereTheyAreNamed)
{
    const named_case cases[] = {
        {"-o other.met", "other.met", "met_inferred.out"},
        {"--output=other.met weather.inp", "other.met", "met_inferred.out"},
        {"--log run.log", "out.met", "run.log"},
        {"--log=sub/run.log -osub/run.met", "sub/run.met", "sub/run.log"},
    };
    for (const named_case& c : cases) {
        SCOPED_TRACE(c.args);
        temp_dir dir;
        write_station_run(dir.path(), station_run{});
        fs::create_directory(dir / "sub");
        const run_result r = run_zarbet(dir.path(), c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, plain_run().out);
        EXPECT_EQ(without_summary(r.err), "");
        EXPECT_TRUE(read_file(dir / c.met_name) == plain_run().met);
        EXPECT_TRUE(read_file(dir / c.log_name) == plain_run().log);
        // Nothing is written under the names the options replaced.
        if (c.met_name != "out.met") {
            EXPECT_FALSE(fs::exists(dir / "out.met"));
        }
        if (c.log_name != "met_inferred.out") {
            EXPECT_FALSE(fs::exists(dir / "met_inferred.out"));
        }
    }
}

// Two runs with their own output and log share one folder.
TEST(NamedOutputs, RunsSideBySideInOneFolder)
{
    temp_dir dir;
    write_station_run(dir.path(), station_run{});
    run_options oa, ob;
    oa.args = {"-o", "a.met", "--log", "a.log"};
    ob.args = {"-o", "b.met", "--log", "b.log"};
    background_run a(dir.path(), oa);
    background_run b(dir.path(), ob);
    const run_result ra = a.wait(), rb = b.wait();
    EXPECT_EQ(ra.status, 0) << ra.err;
    EXPECT_EQ(rb.status, 0) << rb.err;
    for (const char* name : {"a.met", "b.met"}) {
        EXPECT_TRUE(read_file(dir / name) == plain_run().met) << name;
    }
    for (const char* name : {"a.log", "b.log"}) {
        EXPECT_TRUE(read_file(dir / name) == plain_run().log) << name;
    }
    EXPECT_EQ(entries(dir.path()),
              (std::vector<std::string>{"a.log", "a.met", "b.log", "b.met", "raw.txt", "site.mta",
                                        "weather.inp"}));
}

// A log named by --log is locked as met_inferred.out is: a second run
// writing it stops at once and leaves it alone.
TEST(NamedOutputs, NamedLogIsLocked)
{
    temp_dir dir;
    write_station_run(dir.path(), station_run{});
    write_file(dir / "shared.log", "first run's log\n");
    std::FILE* f = std::fopen((dir / "shared.log").c_str(), "r+");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(zarbet::try_lock_file(f), zarbet::lock_status::held);
    const run_result r = run_zarbet(dir.path(), "--log shared.log -o mine.met");
    std::fclose(f);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "zarbet: another zarbet run is writing the log file 'shared.log'; give each run its "
              "own --log file\n");
    EXPECT_EQ(read_file(dir / "shared.log"), "first run's log\n");
    EXPECT_FALSE(fs::exists(dir / "mine.met"));
}

struct clash_case {
    std::string args;
    std::string err;
};

// A named output or log that is an input, or the one the other, stops the
// run before either is opened; every file stays as it was.
TEST(NamedOutputs, NamesThatReachAnInputStop)
{
    const clash_case cases[] = {
        {"-o raw.txt",
         "zarbet: the output file 'raw.txt' is the raw met file 'raw.txt'; name another output "
         "file with --output"},
        {"--output ./site.mta",
         "zarbet: the output file './site.mta' is the metadata file 'site.mta'; name another "
         "output file with --output"},
        {"-o link.met",
         "zarbet: the output file 'link.met' is the raw met file 'raw.txt'; name another output "
         "file with --output"},
        {"-o weather.inp",
         "zarbet: the output file 'weather.inp' is the control file 'weather.inp'; name another "
         "output file with --output"},
        {"--log raw.txt",
         "zarbet: the log file 'raw.txt' named by --log is the raw met file 'raw.txt'; give "
         "--log another file"},
        {"--log link.met",
         "zarbet: the log file 'link.met' named by --log is the raw met file 'raw.txt'; give "
         "--log another file"},
        {"--log x.out -o x.out",
         "zarbet: the output file 'x.out' is the log file 'x.out'; name another output file "
         "with --output"},
        {"--log out.met",
         "zarbet: the output file 'out.met' is the log file 'out.met'; name another output file "
         "in the control file 'weather.inp'"},
        {"-o met_inferred.out",
         "zarbet: the output file 'met_inferred.out' is the log file 'met_inferred.out'; name "
         "another output file with --output"},
    };
    for (const clash_case& c : cases) {
        SCOPED_TRACE(c.args);
        temp_dir dir;
        write_station_run(dir.path(), station_run{});
        fs::create_symlink("raw.txt", dir / "link.met");
        const std::string raw = read_file(dir / "raw.txt");
        const std::vector<std::string> before = entries(dir.path());
        const run_result r = run_zarbet(dir.path(), c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err + "\n");
        EXPECT_TRUE(read_file(dir / "raw.txt") == raw);
        EXPECT_EQ(entries(dir.path()), before);
    }
}

// The log's open failure names the file given, in the form of the
// met_inferred.out message.
TEST(NamedOutputs, NamedLogThatCannotBeOpened)
{
    temp_dir dir;
    write_station_run(dir.path(), station_run{});
    const run_result r = run_zarbet(dir.path(), "--log no/such/dir.log");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " Error opening the log file no/such/dir.log, error=  2\n\nno/such/dir.log\n");
    EXPECT_FALSE(fs::exists(dir / "out.met"));
    EXPECT_FALSE(fs::exists(dir / "met_inferred.out"));
}

}  // namespace
