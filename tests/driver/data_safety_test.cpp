// What zarbet guarantees about the files around it: an input is never
// written, an earlier output is replaced only by a complete file, the log is
// locked against a second run, a signal leaves no temporary file, and
// names, lines and site values that cannot be right stop the run before
// anything is written. Each case runs the real program and compares every
// file of its folder, byte for byte, before and after.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "driver/file_lock.hpp"
#include "driver/output_target.hpp"
#include "test_support.hpp"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace zarbet_test;

namespace {

// Day, hour and temperature of station 42.
std::string metadata_of(int positions, int records)
{
    return "NHRD_LINES 2\n"
           "NSUBHRD_LINES 1\n"
           "NO_POSITIONS " +
           std::to_string(positions) +
           "\n"
           "MISSING_FLAG -999\n"
           "TIME_STEP 1\n"
           "GMT-LOCAL_TIME 7\n"
           "EDCS_AC_SPATIAL_GEODETIC_LATITUDE 40.01\n"
           "EDCS_AC_SPATIAL_GEODETIC_LONGITUDE -105.27\n"
           "NO_OBSERVATIONS " +
           std::to_string(records) +
           "\n"
           "NO_DATA_COLUMNS 3\n"
           "EDCS_AC_YEAR_COMMON_ERA 2005\n"
           "EDCS_AC_DAY_OF_YEAR 1\n"
           "EDCS_AC_HOUR_OF_DAY 2\n"
           "EDCS_AC_AIR_TEMPERATURE 3\n";
}

constexpr std::string_view site_line = "LAT 40.01 LON -105.27 ELE 1655.0 MET 42\n";

// positions blocks of records hourly records each, from day 1 hour 0.
std::string raw_of(int positions, int records)
{
    std::string raw = "station file\n";
    for (int p = 0; p < positions; ++p) {
        raw.append(site_line);
        for (int i = 0; i < records; ++i) {
            raw.append(std::to_string(1 + i / 24)).append(" ");
            raw.append(std::to_string(i % 24)).append(" 10.5\n");
        }
    }
    return raw;
}

const std::string base_metadata = metadata_of(1, 2);
const std::string base_raw = raw_of(1, 2);
constexpr std::string_view base_control = "site.mta\nraw.txt\nout.met\n0\n0.2 0.5\n";
constexpr std::string_view initmet_control =
    "site.mta\nraw.txt\nout.met\n1\nearlier.met\n0.2 0.5\n";

// The inputs of a run long enough to be met by a signal or a second run:
// 30 positions of a year of hourly records.
struct long_run_inputs {
    std::string metadata = metadata_of(30, 8760), raw = raw_of(30, 8760);
    void write(const temp_dir& d) const
    {
        write_file(d / "weather.inp", std::string(base_control));
        write_file(d / "site.mta", metadata);
        write_file(d / "raw.txt", raw);
    }
};

const std::string earlier_output = std::string("earlier output\r\n\0\xff end", 22);
const std::string earlier_log = "earlier log\n";

std::string control_with_output(std::string_view output)
{
    return "site.mta\nraw.txt\n" + std::string(output) + "\n0\n0.2 0.5\n";
}

std::string replaced(std::string s, std::string_view from, std::string_view to)
{
    const std::size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

std::string padded(const std::string& name)
{
    return name + std::string(512 - name.size(), ' ');
}

// Every entry under a folder: a file by its bytes, a link by its target,
// anything else by its kind.
std::map<std::string, std::string> snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string rel = fs::relative(e.path(), dir).string();
        if (e.is_symlink()) {
            files[rel] = "link to " + fs::read_symlink(e.path()).string();
        } else if (e.is_regular_file()) {
            files[rel] = read_file(e.path());
        } else {
            files[rel] = e.is_directory() ? "folder" : "special file";
        }
    }
    return files;
}

// Names of the entries that differ between two snapshots (added, removed or
// changed).
std::vector<std::string> differences(const std::map<std::string, std::string>& before,
                                     const std::map<std::string, std::string>& after)
{
    std::vector<std::string> names;
    for (const auto& [name, bytes] : before) {
        const auto it = after.find(name);
        if (it == after.end()) {
            names.push_back(name + " (removed)");
        } else if (it->second != bytes) {
            names.push_back(name + " (changed)");
        }
    }
    for (const auto& [name, bytes] : after) {
        if (!before.count(name)) names.push_back(name + " (left behind)");
    }
    return names;
}

// What a case's preparation holds for the length of the run.
using held = std::shared_ptr<void>;

struct safety_case {
    std::string name;
    std::string control = std::string(base_control);
    std::string metadata = base_metadata;
    std::string raw = base_raw;
    std::vector<std::string> args;                 // command-line arguments
    std::function<held(const fs::path&)> prepare;  // more files in the folder
    bool lock_log = false;                         // the log is locked as by another run
    int signal = 0;                                // sent once the run has written output
    int year_positions = 0;          // inputs of this many positions of a year of hours
    bool log_started = false;        // the stop comes after the log was emptied
    bool needs_permissions = false;  // not as the superuser
    int status = 1;
    std::string out, err;  // standard output and error, exactly
};

void PrintTo(const safety_case& c, std::ostream* os)
{
    *os << c.name;
}

safety_case stops(std::string name, std::string err)
{
    safety_case c;
    c.name = std::move(name);
    c.err = std::move(err) + "\n";
    return c;
}

safety_case with_control(safety_case c, std::string control)
{
    c.control = std::move(control);
    return c;
}

safety_case with_metadata(safety_case c, std::string metadata)
{
    c.metadata = std::move(metadata);
    return c;
}

safety_case with_raw(safety_case c, std::string raw)
{
    c.raw = std::move(raw);
    return c;
}

safety_case prepared(safety_case c, std::function<held(const fs::path&)> prepare)
{
    c.prepare = std::move(prepare);
    return c;
}

safety_case after_log(safety_case c)
{
    c.log_started = true;
    return c;
}

held no_hold()
{
    return nullptr;
}

std::string same_as_input(std::string_view output, std::string_view what, std::string_view input)
{
    return "zarbet: the output file '" + std::string(output) + "' is the " + std::string(what) +
           " '" + std::string(input) + "'; name another output file in the control file " +
           "'weather.inp'";
}

std::string log_is_input(std::string_view what, std::string_view input)
{
    return "zarbet: the log file 'met_inferred.out' of the working folder is the " +
           std::string(what) + " '" + std::string(input) +
           "'; rename that input or run zarbet in another folder";
}

std::string site_error(std::string_view what, std::string_view value, std::string_view limit)
{
    return "zarbet: raw met file 'raw.txt', station 42: the site " + std::string(what) + " " +
           std::string(value) + " is outside -" + std::string(limit) + " to " + std::string(limit) +
           " degrees; correct the site line of the position";
}

std::string signal_stop(int sig)
{
    return "zarbet: stopped by signal " + std::to_string(sig) +
           "; an earlier output file is left as it was";
}

// A name of 527 characters whose first 512 name the file "out.metxxxxx".
std::string long_output_name()
{
    std::string name;
    for (int i = 0; i < 250; ++i) name += "./";
    return name + "out.metxxxxx" + std::string(15, 'x');
}

safety_case signalled(std::string name, int sig)
{
    safety_case c = after_log(stops(std::move(name), signal_stop(sig)));
    c.signal = sig;
    c.status = 128 + sig;
    c.year_positions = 100;
    return c;
}

#if defined(__unix__) || defined(__APPLE__)
// A reader of a pipe that takes one byte and goes away.
held reader_that_goes_away(const fs::path& fifo)
{
    if (::mkfifo(fifo.c_str(), 0644) != 0) return nullptr;
    auto reader = std::make_shared<std::thread>([fifo] {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        if (fd < 0) return;
        char c = 0;
        (void)::read(fd, &c, 1);
        ::close(fd);
    });
    // Should the run never open the pipe, a writer of our own releases
    // the reader.
    return std::shared_ptr<void>(reader.get(), [reader, fifo](void*) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        reader->join();
        if (fd >= 0) ::close(fd);
    });
}
#endif

// The test process holds the log's lock, as another run would. (Closing
// any descriptor of a file ends a process's lock on it, so the lock is
// taken after the folder has been read.)
held log_locked_by_another_process(const fs::path& dir)
{
    std::FILE* f = std::fopen((dir / "met_inferred.out").c_str(), "ab");
    if (f == nullptr) return nullptr;
    EXPECT_EQ(zarbet::try_lock_file(f), zarbet::lock_status::held);
    return std::shared_ptr<void>(f, [](void* p) { std::fclose(static_cast<std::FILE*>(p)); });
}

std::vector<safety_case> safety_cases()
{
    std::vector<safety_case> cases = {
        // An output or the log that is an input.
        with_control(
            stops("output_is_the_raw_file", same_as_input("raw.txt", "raw met file", "raw.txt")),
            control_with_output("raw.txt")),
        with_control(stops("output_is_the_control_file",
                           same_as_input("weather.inp", "control file", "weather.inp")),
                     control_with_output("weather.inp")),
        prepared(with_control(stops("output_is_a_link_to_the_metadata_file",
                                    same_as_input("link.met", "metadata file", "site.mta")),
                              control_with_output("link.met")),
                 [](const fs::path& d) {
                     fs::create_symlink("site.mta", d / "link.met");
                     return no_hold();
                 }),
        prepared(with_control(stops("output_is_a_hard_link_to_the_raw_file",
                                    same_as_input("copy.met", "raw met file", "raw.txt")),
                              control_with_output("copy.met")),
                 [](const fs::path& d) {
                     fs::create_hard_link(d / "raw.txt", d / "copy.met");
                     return no_hold();
                 }),
        prepared(with_control(
                     stops("raw_file_is_the_log", log_is_input("raw met file", "met_inferred.out")),
                     "site.mta\nmet_inferred.out\nout.met\n0\n0.2 0.5\n"),
                 [](const fs::path& d) {
                     write_file(d / "met_inferred.out", base_raw);
                     return no_hold();
                 }),
        with_control(
            stops("initmet_file_is_the_log", log_is_input("initmet file", "met_inferred.out")),
            "site.mta\nraw.txt\nout.met\n1\nmet_inferred.out\n0.2 0.5\n"),
        prepared(stops("metadata_file_is_the_log_through_a_link",
                       log_is_input("metadata file", "site.mta")),
                 [](const fs::path& d) {
                     fs::remove(d / "met_inferred.out");
                     fs::create_symlink("site.mta", d / "met_inferred.out");
                     return no_hold();
                 }),
        with_control(stops("output_is_the_log",
                           "zarbet: the output file 'met_inferred.out' is "
                           "the log file 'met_inferred.out'; name another "
                           "output file in the control file 'weather.inp'"),
                     control_with_output("met_inferred.out")),
        prepared(with_control(stops("output_is_the_log_before_either_exists",
                                    "zarbet: the output file 'sub/../met_inferred.out' is the "
                                    "log file 'met_inferred.out'; name another output file in "
                                    "the control file 'weather.inp'"),
                              control_with_output("sub/../met_inferred.out")),
                 [](const fs::path& d) {
                     fs::remove(d / "met_inferred.out");
                     fs::create_directory(d / "sub");
                     return no_hold();
                 }),

        // Names longer than their field are never cut to another name.
        prepared(with_control(stops("control_line_name_longer_than_512_characters",
                                    "zarbet: control file 'weather.inp', line 3: output file "
                                    "name: expected a file name of at most 512 characters, "
                                    "found '" +
                                        long_output_name().substr(0, 44) + "...'"),
                              control_with_output(long_output_name())),
                 [](const fs::path& d) {
                     write_file(d / "out.metxxxxx", earlier_output);
                     return no_hold();
                 }),

        // An input without line ends.
        after_log(with_control(stops("raw_file_without_line_ends",
                                     "zarbet: raw met file '/dev/zero', line 1: the line is "
                                     "longer than 64 MiB (expected a text file with line ends)"),
                               "site.mta\n/dev/zero\nout.met\n0\n0.2 0.5\n")),

        // Values that cannot describe a site or a file.
        with_control(stops("albedo_above_one",
                           "zarbet: control file 'weather.inp': the ground "
                           "albedo 20 is outside 0 to 1; give it as a "
                           "fraction"),
                     "site.mta\nraw.txt\nout.met\n0\n20 0.5\n"),
        with_control(stops("albedo_below_zero",
                           "zarbet: control file 'weather.inp': the ground "
                           "albedo -0.1 is outside 0 to 1; give it as a "
                           "fraction"),
                     "site.mta\nraw.txt\nout.met\n0\n-0.1 0.5\n"),
        after_log(
            with_raw(stops("site_line_latitude_beyond_90", site_error("latitude", "999", "90")),
                     replaced(base_raw, "LAT 40.01", "LAT 999"))),
        after_log(with_raw(
            stops("site_line_latitude_below_minus_90", site_error("latitude", "-90.5", "90")),
            replaced(base_raw, "LAT 40.01", "LAT -90.5"))),
        after_log(with_raw(
            stops("site_line_longitude_beyond_360", site_error("longitude", "-400", "360")),
            replaced(base_raw, "LON -105.27", "LON -400"))),
        after_log(with_raw(stops("site_line_latitude_at_the_limit_of_a_real",
                                 site_error("latitude", "1e+300", "90")),
                           replaced(base_raw, "LAT 40.01", "LAT 1E300"))),
        // The first block has been written to the temporary file already.
        after_log(with_metadata(
            with_raw(
                stops("second_position_latitude_beyond_90", site_error("latitude", "91", "90")),
                base_raw + replaced(raw_of(1, 2).substr(13), "LAT 40.01", "LAT 91")),
            metadata_of(2, 2))),
        with_raw(with_metadata(stops("metadata_latitude_beyond_90_without_position_headers",
                                     "zarbet: metadata file 'site.mta': the site latitude 95 is "
                                     "outside -90 to 90 degrees; correct the site keys"),
                               replaced(replaced(replaced(base_metadata, "NSUBHRD_LINES 1",
                                                          "NSUBHRD_LINES 0"),
                                                 "NHRD_LINES 2", "NHRD_LINES 1"),
                                        "LATITUDE 40.01", "LATITUDE 95.0")),
                 "station file\n1 0 10.5\n1 1 10.5\n"),
        with_metadata(stops("gmt_offset_at_the_limit_of_a_real",
                            "zarbet: metadata file 'site.mta': GMT-LOCAL_TIME 1e+308 is outside "
                            "-24 to 24 hours; give the hours of GMT minus local time"),
                      replaced(base_metadata, "GMT-LOCAL_TIME 7", "GMT-LOCAL_TIME 1E308")),
        with_metadata(stops("gmt_offset_beyond_24_hours",
                            "zarbet: metadata file 'site.mta': GMT-LOCAL_TIME 24.5 is outside "
                            "-24 to 24 hours; give the hours of GMT minus local time"),
                      replaced(base_metadata, "GMT-LOCAL_TIME 7", "GMT-LOCAL_TIME 24.5")),
        with_metadata(stops("metadata_header_lines_negative",
                            "zarbet: metadata file 'site.mta': NHRD_LINES must not be negative, "
                            "found -2"),
                      replaced(base_metadata, "NHRD_LINES 2", "NHRD_LINES -2")),
        with_metadata(stops("metadata_position_header_lines_negative",
                            "zarbet: metadata file 'site.mta': NSUBHRD_LINES must not be "
                            "negative, found -2"),
                      replaced(base_metadata, "NSUBHRD_LINES 1", "NSUBHRD_LINES -2")),
    };

    // The log is another run's.
    safety_case locked = stops("log_locked_by_another_run",
                               "zarbet: another zarbet run is writing the log file "
                               "'met_inferred.out' in this folder; run each zarbet in its own "
                               "folder or give each its own --log file");
    locked.lock_log = true;
    cases.push_back(locked);

    // A control file name on the command line longer than its field.
    safety_case long_argument =
        stops("command_line_name_longer_than_512_characters",
              "zarbet: the control file name on the command line has 611 characters, more than "
              "512; give a shorter name or path");
    std::string arg;
    for (int i = 0; i < 300; ++i) arg += "./";
    long_argument.args = {arg + "weather.inp"};
    cases.push_back(long_argument);

    // An earlier output that may not be written: the output's open failure.
    safety_case read_only =
        prepared(stops("earlier_output_not_writable", ""), [](const fs::path& d) {
            fs::permissions(d / "out.met", fs::perms::owner_read);
            return no_hold();
        });
    read_only.err.clear();
    read_only.out = " Error opening output1, error= 13\n\n" + padded("out.met") + "\n";
    read_only.needs_permissions = true;
    read_only.log_started = true;
    cases.push_back(read_only);

#if defined(__unix__) || defined(__APPLE__)
    cases.push_back(signalled("interrupt_signal", SIGINT));
    cases.push_back(signalled("termination_signal", SIGTERM));
#ifdef SIGHUP
    cases.push_back(signalled("hang_up_signal", SIGHUP));
#endif
    // A shard, which read the first half past before it wrote.
    safety_case shard = signalled("termination_signal_in_a_shard", SIGTERM);
    shard.args = {"--shard", "2/2"};
    cases.push_back(shard);
    // A pipe whose reader went away is a write error, not a silent end.
    safety_case pipe = after_log(
        prepared(with_control(stops("output_pipe_whose_reader_went_away",
                                    "zarbet: cannot write output file 'pipe.fifo': Broken pipe"),
                              control_with_output("pipe.fifo")),
                 [](const fs::path& d) { return reader_that_goes_away(d / "pipe.fifo"); }));
    pipe.metadata = metadata_of(1, 2000);
    pipe.raw = raw_of(1, 2000);
    cases.push_back(pipe);
#endif
    return cases;
}

bool has_temporary_file(const fs::path& dir)
{
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.path().filename().string().find(".tmp-") != std::string::npos) return true;
    }
    return false;
}

// Output is being written: the temporary file has grown.
bool is_writing_output(const fs::path& dir)
{
    for (const auto& e : fs::directory_iterator(dir)) {
        std::error_code ec;
        if (e.path().filename().string().find(".tmp-") != std::string::npos &&
            fs::file_size(e.path(), ec) > 0) {
            return true;
        }
    }
    return false;
}

class DataSafety : public ::testing::TestWithParam<safety_case> {};

TEST_P(DataSafety, StopsWithOneLineAndChangesNothing)
{
    const safety_case& c = GetParam();
    if (c.needs_permissions && running_as_root()) {
        GTEST_SKIP() << "running as the superuser, whom file permissions do not stop";
    }
    temp_dir dir;
    write_file(dir / "weather.inp", c.control);
    // Long enough that a signal arrives while blocks are being written.
    const int big = c.year_positions;
    write_file(dir / "site.mta", big > 0 ? metadata_of(big, 8760) : c.metadata);
    write_file(dir / "raw.txt", big > 0 ? raw_of(big, 8760) : c.raw);
    write_file(dir / "out.met", earlier_output);
    write_file(dir / "met_inferred.out", earlier_log);
    const held hold = c.prepare ? c.prepare(dir.path()) : nullptr;
    std::map<std::string, std::string> before = snapshot(dir.path());
    const held lock = c.lock_log ? log_locked_by_another_process(dir.path()) : nullptr;

    run_result r;
    {
        background_run run(dir.path(), {c.args, 0, {}});
        if (c.signal != 0) {
            EXPECT_TRUE(wait_until([&] { return is_writing_output(dir.path()); }))
                << "the run wrote no output";
            run.send(c.signal);
        }
        r = run.wait();
    }
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(has_temporary_file(dir.path()));
    std::map<std::string, std::string> after = snapshot(dir.path());
    if (c.log_started) {
        before.erase("met_inferred.out");
        after.erase("met_inferred.out");
    }
    EXPECT_EQ(differences(before, after), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Faults, DataSafety, ::testing::ValuesIn(safety_cases()),
                         [](const ::testing::TestParamInfo<safety_case>& p) {
                             return p.param.name;
                         });

// A line cap keeps memory bounded whatever the input: under an address
// space far below what a file without line ends would take otherwise, the
// run stops with the read error, not out of memory.
TEST(LineCap, InputWithoutLineEndsStopsWithinBoundedMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "built with AddressSanitizer, which reserves more address space than the "
                    "limit allows";
#endif
#if !(defined(__unix__) || defined(__APPLE__))
    GTEST_SKIP() << "address-space limits are set through POSIX here";
#endif
    struct cap_case {
        const char* name;
        std::string raw_name;
        bool generate;  // a file of carriage returns only, beyond the cap
    };
    const cap_case cases[] = {
        {"endless zeros", "/dev/zero", false},
        {"carriage returns only", "raw.txt", true},
    };
    for (const cap_case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.generate && !fs::exists(c.raw_name)) continue;
        temp_dir dir;
        write_file(dir / "weather.inp", "site.mta\n" + c.raw_name + "\nout.met\n0\n0.2 0.5\n");
        write_file(dir / "site.mta", base_metadata);
        write_file(dir / "out.met", earlier_output);
        if (c.generate) {
            std::string raw = "station file\rLAT 40.01 LON -105.27 ELE 1655.0 MET 42\r";
            while (raw.size() <= (std::size_t{65} << 20)) raw += "1 0 10.5\r";
            write_file(dir / "raw.txt", raw);
        }
        background_run run(dir.path(), {{}, std::size_t{256} << 20, {}});
        const run_result r = run.wait();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "zarbet: raw met file '" + c.raw_name +
                             "', line 1: the line is longer than 64 MiB (expected a text file "
                             "with line ends)\n");
        EXPECT_EQ(read_file(dir / "out.met"), earlier_output);
        EXPECT_FALSE(has_temporary_file(dir.path()));
    }
}

// Two runs started together in one folder: one runs, the other stops at
// once, and the log and the output are those of a run alone.
TEST(LogLock, SecondRunInTheSameFolderStopsAtOnce)
{
    const long_run_inputs inputs;
    temp_dir alone, dir;
    inputs.write(alone);
    inputs.write(dir);
    ASSERT_EQ(run_zarbet(alone.path()).status, 0);
    background_run first(dir.path()), second(dir.path());
    run_result r[2] = {first.wait(), second.wait()};
    if (r[0].status != 0) std::swap(r[0], r[1]);
    EXPECT_EQ(r[0].status, 0) << r[0].err;
    EXPECT_EQ(without_summary(r[0].err), "");
    EXPECT_EQ(r[1].status, 1);
    EXPECT_EQ(r[1].err,
              "zarbet: another zarbet run is writing the log file 'met_inferred.out' in this "
              "folder; run each zarbet in its own folder or give each its own --log file\n");
    EXPECT_TRUE(read_file(dir / "met_inferred.out") == read_file(alone / "met_inferred.out"));
    EXPECT_TRUE(read_file(dir / "out.met") == read_file(alone / "out.met"));
    EXPECT_FALSE(has_temporary_file(dir.path()));
}

#if defined(SIGHUP)
// A hang-up that was ignored when the run started (nohup) stays ignored:
// the run completes as a run alone does.
TEST(StopSignals, HangUpIgnoredAtTheStartStaysIgnored)
{
    const long_run_inputs inputs;
    temp_dir alone, dir;
    inputs.write(alone);
    inputs.write(dir);
    ASSERT_EQ(run_zarbet(alone.path()).status, 0);
    background_run run(dir.path(), {{}, 0, {SIGHUP}});
    EXPECT_TRUE(wait_until([&] { return is_writing_output(dir.path()); }));
    run.send(SIGHUP);
    const run_result r = run.wait();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(without_summary(r.err), "");
    EXPECT_TRUE(read_file(dir / "out.met") == read_file(alone / "out.met"));
}
#endif

// A byte order mark at the start of any input is dropped: the run is the
// run of the same files without it.
TEST(ByteOrderMark, AtTheStartOfAnyInputIsDropped)
{
    const std::string bom = "\xEF\xBB\xBF";
    const std::string raw = replaced(replaced(base_raw, "1 0 ", "2 0 "), "1 1 ", "2 1 ");
    temp_dir earlier;
    write_file(earlier / "weather.inp", std::string(base_control));
    write_file(earlier / "site.mta", base_metadata);
    write_file(earlier / "raw.txt", base_raw);
    ASSERT_EQ(run_zarbet(earlier.path()).status, 0);
    const std::string earlier_met = read_file(earlier / "out.met");

    const auto run_with_mark_on = [&](const std::string& marked) {
        temp_dir dir;
        const std::pair<const char*, std::string> files[] = {
            {"weather.inp", std::string(initmet_control)},
            {"site.mta", base_metadata},
            {"raw.txt", raw},
            {"earlier.met", earlier_met},
        };
        for (const auto& [name, text] : files) {
            write_file(dir / name, (name == marked ? bom : std::string()) + text);
        }
        run_result r = run_zarbet(dir.path());
        r.out += "\n--- output\n" + read_file(dir / "out.met");
        r.out += "\n--- log\n" + read_file(dir / "met_inferred.out");
        return r;
    };
    const run_result plain = run_with_mark_on("");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_NE(plain.out.find("\n2005   2   0"), std::string::npos) << plain.out;
    for (const char* marked : {"weather.inp", "site.mta", "raw.txt", "earlier.met"}) {
        SCOPED_TRACE(marked);
        const run_result r = run_with_mark_on(marked);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, plain.err);
        EXPECT_TRUE(r.out == plain.out) << r.out;
    }
}

// The new output takes the permission bits of the file it replaces, also
// through a link.
TEST(OutputReplacement, KeepsThePermissionsOfTheEarlierOutput)
{
    using fs::perms;
    const perms modes[] = {
        perms::owner_read | perms::owner_write,
        perms::owner_read | perms::owner_write | perms::group_read,
        perms::owner_read | perms::owner_write | perms::group_read | perms::others_read |
            perms::owner_exec,
    };
    for (const bool through_link : {false, true}) {
        for (const perms mode : modes) {
            SCOPED_TRACE(std::to_string(static_cast<int>(mode)) + (through_link ? " link" : ""));
            temp_dir dir;
            write_file(dir / "weather.inp", std::string(base_control));
            write_file(dir / "site.mta", base_metadata);
            write_file(dir / "raw.txt", base_raw);
            const fs::path real = through_link ? dir / "real.met" : dir / "out.met";
            write_file(real, earlier_output);
            if (through_link) fs::create_symlink("real.met", dir / "out.met");
            fs::permissions(real, mode);
            const run_result r = run_zarbet(dir.path());
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_EQ(fs::status(real).permissions(), mode);
            EXPECT_NE(read_file(real), earlier_output);
            EXPECT_EQ(fs::is_symlink(dir / "out.met"), through_link);
        }
    }
}

}  // namespace
