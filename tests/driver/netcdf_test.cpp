// --netcdf FILE through the real program: the file read back with xarray
// holds every value of the met file within its printed precision, the code
// of each from the provenance file and the stamps in UTC; it is the same at
// -j 1 and -j 4; the shards' files join into the whole run's; its name is
// checked and it is put in place like the run's other files, while the met
// file, the log and the standard streams stay as they are without it.
// Reading the files back takes Debian's python3-xarray and python3-netcdf4
// (for /usr/bin/python3) and ncdump: without them the tests are skipped,
// unless ZARBET_NEED_NETCDF_TOOLS=1 says they must run (CI), when a missing
// tool is a failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "station_file.hpp"
#include "test_support.hpp"

using namespace zarbet_test;

namespace {

const fs::path checker = data_path("netcdf/check_netcdf.py");
const fs::path join_script = fs::path(ZARBET_EXAMPLES) / "scale-out" / "join-netcdf.sh";
constexpr const char* python = "/usr/bin/python3";

bool tools_required()
{
    const char* v = std::getenv("ZARBET_NEED_NETCDF_TOOLS");
    return v != nullptr && std::string_view(v) == "1";
}

bool tools_installed()
{
    temp_dir dir;
    return run_shell(dir.path(),
                     std::string(python) + " -c 'import xarray, netCDF4' && command -v ncdump")
               .status == 0;
}

#define ZARBET_NETCDF_TOOLS_OR_SKIP()                                                             \
    if (!tools_installed()) {                                                                     \
        if (tools_required()) {                                                                   \
            FAIL() << "ZARBET_NEED_NETCDF_TOOLS=1 but python3-xarray, python3-netcdf4 or "        \
                      "netcdf-bin is missing; run scripts/bootstrap.sh as root";                  \
        }                                                                                         \
        GTEST_SKIP() << "python3-xarray, python3-netcdf4 or ncdump is not installed: the NetCDF " \
                        "file is not read back (set ZARBET_NEED_NETCDF_TOOLS=1 and run "          \
                        "scripts/bootstrap.sh to install them)";                                  \
    }

// The checker's verdict: empty when the files agree.
std::string check(const fs::path& dir, const std::string& args)
{
    const run_result r =
        run_shell(dir, std::string(python) + " \"" + checker.string() + "\" " + args);
    return r.status == 0 ? std::string()
                         : r.out + r.err + "(status " + std::to_string(r.status) + ")";
}

// ncdump's text of a file without its history line, which names the
// command line.
std::string dump_without_history(const fs::path& dir, const std::string& nc)
{
    const run_result r =
        run_shell(dir, "ncdump " + nc + " >dump.txt && grep -v ':history = ' dump.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

struct fixture {
    const char* name;
    fs::path inputs;  // a folder with weather.inp and what it names
};

TEST(NetcdfOutput, ReadBackEqualsTheMetFileAndTheProvenanceFile)
{
    ZARBET_NETCDF_TOOLS_OR_SKIP()
    // One station; two; continuations of an earlier file whose blocks are of
    // other lengths than the new ones (a ragged array), across a long gap.
    const fixture cases[] = {
        {"hourly example", fs::path(ZARBET_EXAMPLES) / "hourly"},
        {"two positions", data_path("e2e/two_positions")},
        {"continuation, fewer blocks", data_path("e2e/initmet_fewer_blocks")},
        {"continuation, long gap", data_path("e2e/initmet_long_gap")},
        {"continuation, other missing flag", data_path("e2e/initmet_positions_other_flag")},
        {"out of range", data_path("e2e/out_of_range")},
    };
    const std::string files = "-o out.met --log run.log --provenance prov.csv";
    for (const fixture& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir plain, dir;
        copy_run_inputs(c.inputs, plain.path());
        copy_run_inputs(c.inputs, dir.path());
        const run_result without = run_zarbet(plain.path(), files);
        const std::string args = "--netcdf out.nc " + files;
        const run_result with = run_zarbet(dir.path(), args);
        ASSERT_EQ(with.status, 0) << with.err;
        // Nothing else changes.
        EXPECT_EQ(with.out, without.out);
        EXPECT_EQ(with.err, without.err);
        for (const char* name : {"out.met", "run.log", "prov.csv"}) {
            EXPECT_TRUE(read_file(dir / name) == read_file(plain / name)) << name;
        }
        EXPECT_EQ(check(dir.path(), "met out.met prov.csv out.nc '" + args + "'"), "");
    }
}

TEST(NetcdfOutput, SameOnOneAndOnFourThreads)
{
    ZARBET_NETCDF_TOOLS_OR_SKIP()
    const station_run nine{9, 30};
    const auto plain = [&](const fs::path& dir) { write_station_run(dir, nine); };
    // An earlier file of six positions continued by nine.
    const auto continued = [&](const fs::path& dir) {
        station_run a = nine;
        a.positions = 6;
        write_station_run(dir, a);
        ASSERT_EQ(run_zarbet(dir).status, 0);
        fs::rename(dir / "out.met", dir / "earlier.met");
        station_run c = nine;
        c.first_day = 110;
        write_station_run(dir, c, "earlier.met");
    };
    for (const auto& [name, prepare] :
         {std::pair{"plain", std::function<void(const fs::path&)>(plain)},
          std::pair{"continued", std::function<void(const fs::path&)>(continued)}}) {
        SCOPED_TRACE(name);
        std::vector<std::string> dumps;
        for (const char* jobs : {"1", "4"}) {
            temp_dir dir;
            prepare(dir.path());
            const run_result r = run_shell(
                dir.path(),
                std::string("SOURCE_DATE_EPOCH=1700000000 \"$ZARBET\" -q --netcdf out.nc -j ") +
                    jobs);
            ASSERT_EQ(r.status, 0) << r.out << r.err;
            dumps.push_back(dump_without_history(dir.path(), "out.nc"));
            const run_result h =
                run_shell(dir.path(), "ncdump -h out.nc >head.txt && grep ':history = ' head.txt");
            EXPECT_NE(h.out.find("\"2023-11-14T22:13:20Z "), std::string::npos) << h.out;
        }
        EXPECT_GT(dumps[0].size(), 1000U);
        EXPECT_TRUE(dumps[0] == dumps[1]);
    }
}

// Shard 1 of 4 holds none of the 3 positions: its file has no station.
TEST(NetcdfOutput, ShardFilesJoinIntoTheWholeRunsFile)
{
    ZARBET_NETCDF_TOOLS_OR_SKIP()
    temp_dir dir;
    write_station_run(dir.path(), station_run{3, 40});
    ASSERT_EQ(run_zarbet(dir.path(), "-q --netcdf whole.nc").status, 0);
    std::string shards;
    for (int k = 1; k <= 4; ++k) {
        const std::string n = std::to_string(k);
        const run_result r =
            run_zarbet(dir.path(), "-q --shard " + n + "/4 -o shard-" + n + ".met --log shard-" +
                                       n + ".log --netcdf shard-" + n + ".nc");
        ASSERT_EQ(r.status, 0) << r.err;
        shards += " shard-" + n + ".nc";
    }
    const run_result j =
        run_shell(dir.path(), "bash \"" + join_script.string() + "\" joined.nc" + shards);
    ASSERT_EQ(j.status, 0) << j.err;
    EXPECT_EQ(check(dir.path(), "same whole.nc joined.nc"), "");
}

// The name is checked as those of the other files of the run, a stream is
// refused (the library writes to a file's name), and a stop leaves the
// earlier file and no temporary.
TEST(NetcdfOutput, NamesStreamsAndStops)
{
    const struct {
        const char* args;
        int status;
        const char* err;
    } cases[] = {
        {"--netcdf raw.txt", 1,
         "zarbet: the file 'raw.txt' named by --netcdf is the raw met file 'raw.txt'; give "
         "--netcdf another file\n"},
        {"--netcdf out.met", 1,
         "zarbet: the file 'out.met' named by --netcdf is the output file 'out.met'; give "
         "--netcdf another file\n"},
        {"--provenance x.nc --netcdf x.nc", 1,
         "zarbet: the file 'x.nc' named by --netcdf is the file named by --provenance 'x.nc'; "
         "give --netcdf another file\n"},
        {"--netcdf -", 1,
         "zarbet: cannot write file named by --netcdf '-': it is written through its name, and "
         "this is no regular file (a stream or a device); give the name of a file\n"},
        {"--netcdf /dev/null", 1,
         "zarbet: cannot write file named by --netcdf '/dev/null': it is written through its "
         "name, and this is no regular file (a stream or a device); give the name of a file\n"},
        {"--netcdf ''", 2,
         "zarbet: option --netcdf needs a file name\nTry 'zarbet --help' for more "
         "information.\n"},
        {"--netcdf out.nc", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        temp_dir dir;
        station_run s{2, 30};
        write_station_run(dir.path(), s);
        if (c.err == nullptr) {
            // The raw file ends in the second position: a read error.
            const std::string raw = read_file(dir / "raw.txt");
            write_file(dir / "raw.txt", raw.substr(0, raw.size() * 3 / 4));
        }
        write_file(dir / "out.met", "an earlier met file\n");
        write_file(dir / "out.nc", "an earlier NetCDF file\n");
        const run_result r = run_zarbet(dir.path(), c.args);
        EXPECT_EQ(r.status, c.status);
        if (c.err != nullptr) {
            EXPECT_EQ(r.err, c.err);
        } else {
            EXPECT_NE(r.err.find("found the end of the file"), std::string::npos) << r.err;
        }
        EXPECT_EQ(read_file(dir / "out.met"), "an earlier met file\n");
        EXPECT_EQ(read_file(dir / "out.nc"), "an earlier NetCDF file\n");
        for (const auto& e : fs::directory_iterator(dir.path())) {
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos)
                << e.path() << " left behind";
        }
    }
}

// doc/netcdf-example.cdl is the header of the hourly example's file.
TEST(NetcdfOutput, DocumentedHeaderIsTheHourlyExamples)
{
    ZARBET_NETCDF_TOOLS_OR_SKIP()
    temp_dir dir;
    copy_example("hourly", dir.path());
    const run_result r =
        run_shell(dir.path(),
                  "PATH=\"$(dirname \"$ZARBET\")\":\"$PATH\" SOURCE_DATE_EPOCH=1767225600 "
                  "zarbet -q --netcdf hourly.nc weather.inp && ncdump -h hourly.nc");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              read_file(fs::path(ZARBET_EXAMPLES).parent_path() / "doc" / "netcdf-example.cdl"))
        << "rewrite doc/netcdf-example.cdl as the test's command does";
}

// A completed run replaces the earlier file with the permission bits it had.
TEST(NetcdfOutput, ReplacesTheEarlierFileKeepingItsMode)
{
    temp_dir dir;
    write_station_run(dir.path(), station_run{2, 30});
    write_file(dir / "out.nc", "an earlier NetCDF file\n");
    fs::permissions(dir / "out.nc",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const run_result r = run_zarbet(dir.path(), "-q --netcdf out.nc");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string nc = read_file(dir / "out.nc");
    // The signature of an HDF5 file, which NetCDF-4 is.
    EXPECT_EQ(nc.substr(0, 8), std::string("\x89HDF\r\n\x1a\n"));
    EXPECT_EQ(fs::status(dir / "out.nc").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
