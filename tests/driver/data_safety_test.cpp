// What zarbet guarantees about the files around it: an input is never
// written, an earlier output is replaced only by a complete file, the log is
// locked against a second run, a signal leaves no temporary file, and
// names, lines and site values that cannot be right stop the run before
// anything is written. Each case runs the real program and compares every
// file of its folder, byte for byte, before and after.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "files/beside_names.hpp"
#include "files/file_lock.hpp"
#include "files/name_claims.hpp"
#include "files/output_target.hpp"
#include "minimal_run.hpp"
#include "test_support.hpp"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace zarbet_test;

namespace {

using minimal_run::base_control;
using minimal_run::earlier_output;
using minimal_run::metadata_of;
using minimal_run::site_line;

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
    // Files locked as another run holds them, once the folder has been read.
    std::vector<std::pair<std::string, zarbet::lock_kind>> locked;
    std::string shell;       // a shell command instead of the plain run ("$ZARBET" names zarbet)
    int signal = 0;          // sent once the run has written output
    int year_positions = 0;  // inputs of this many positions of a year of hours
    // The stop comes after the first position began: the run keeps what it
    // logged as met_inferred.out.failed and names it on its stop line.
    bool log_started = false;
    std::string failed_log;  // its bytes, when the case knows them
    // A folder (of the case's folder) whose lock the test holds as another
    // run claiming names there; signal is sent while the run waits for it.
    std::string held_folder;
    bool needs_permissions = false;  // not as the superuser
    bool needs_root = false;         // mounts a file system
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
held locked_by_another_process(const fs::path& file,
                               zarbet::lock_kind kind = zarbet::lock_kind::exclusive)
{
    std::FILE* f = std::fopen(file.c_str(), "ab");
    if (f == nullptr) return nullptr;
    EXPECT_EQ(zarbet::try_lock_file(f, kind), zarbet::lock_status::held);
    return std::shared_ptr<void>(f, [](void* p) { std::fclose(static_cast<std::FILE*>(p)); });
}

held log_locked_by_another_process(const fs::path& dir)
{
    return locked_by_another_process(dir / "met_inferred.out");
}

#if defined(__linux__)
// A file system mounted for the length of a case, unmounted after it.
held mounted(const std::string& how, const fs::path& at)
{
    fs::create_directories(at);
    const std::string cmd = "mount " + how + " '" + at.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return std::shared_ptr<void>(nullptr, [at](void*) {
        const std::string umount = "umount '" + at.string() + "'";
        EXPECT_EQ(std::system(umount.c_str()), 0);
    });
}
#endif

// The met file of a run of the base inputs, to be continued.
const std::string& earlier_met()
{
    static const std::string met = [] {
        temp_dir d;
        write_file(d / "weather.inp", std::string(base_control));
        write_file(d / "site.mta", base_metadata);
        write_file(d / "raw.txt", base_raw);
        EXPECT_EQ(run_zarbet(d.path(), "-q").status, 0);
        return read_file(d / "out.met");
    }();
    return met;
}

held with_file(const fs::path& p, const std::string& text)
{
    write_file(p, text);
    return nullptr;
}

safety_case with_args(safety_case c, std::vector<std::string> args)
{
    c.args = std::move(args);
    return c;
}

safety_case locking(safety_case c, std::string name, zarbet::lock_kind kind)
{
    c.locked.emplace_back(std::move(name), kind);
    return c;
}

// The earlier files beside the met file that a failed run must keep.
held option_files(const fs::path& d)
{
    write_file(d / "p.csv", "earlier provenance\n");
    write_file(d / "s.csv", "earlier summary\n");
    return nullptr;
}

std::string held_by_other(std::string_view role, std::string_view name, std::string_view how,
                          std::string_view what_to_do)
{
    return "zarbet: the " + std::string(role) + " '" + std::string(name) + "' is being " +
           std::string(how) + "; " + std::string(what_to_do);
}

constexpr std::string_view as_log = "written by another zarbet run as its log file";
constexpr std::string_view as_input = "read by another zarbet run as its input";
constexpr std::string_view as_replaced = "written by another zarbet run, which replaces it";
constexpr std::string_view own_file = "wait for that run to end or give each run its own file";

std::vector<safety_case> second_round_cases()
{
    using zarbet::lock_kind;
    const std::vector<std::string> with_options = {"--provenance", "p.csv", "--summary", "s.csv"};
    std::vector<safety_case> cases = {
        // Names that do not exist yet are one file through a link.
        prepared(with_args(stops("log_through_a_dangling_link_to_the_output",
                                 "zarbet: the output file 'out.met' is the log file 'loglink'; "
                                 "name another output file in the control file 'weather.inp'"),
                           {"--log", "loglink"}),
                 [](const fs::path& d) {
                     fs::remove(d / "out.met");
                     fs::create_symlink("out.met", d / "loglink");
                     return no_hold();
                 }),
        prepared(with_args(stops("provenance_through_a_dangling_link_to_the_log",
                                 "zarbet: the file 'p.csv' named by --provenance is the log file "
                                 "'met_inferred.out'; give --provenance another file"),
                           {"--provenance", "p.csv"}),
                 [](const fs::path& d) {
                     fs::remove(d / "met_inferred.out");
                     fs::create_symlink("met_inferred.out", d / "p.csv");
                     return no_hold();
                 }),

        with_args(stops("output_and_log_both_on_standard_output",
                        "zarbet: the output file '-' is the log file '/dev/stdout'; name another "
                        "output file with --output"),
                  {"-o", "-", "--log", "/dev/stdout"}),

        // Names are checked before the log is emptied: the earlier log stays.
        prepared(with_args(with_control(stops("blank_output_name_line",
                                              "zarbet: the output file name (line 3 of the "
                                              "control file 'weather.inp') is blank; give the "
                                              "name of a file to write"),
                                        "site.mta\nraw.txt\n   \n0\n0.2 0.5\n"),
                           with_options),
                 option_files),
        prepared(with_args(stops("blank_log_name",
                                 "zarbet: the log file name given by --log is "
                                 "blank; give the name of a file to write"),
                           {"--log", "  "}),
                 option_files),

        // Another run holds a file this run names, in any role.
        locking(with_args(stops("provenance_is_the_log_of_another_run",
                                held_by_other("file named by --provenance", "met_inferred.out",
                                              as_log, own_file)),
                          {"--log", "own.log", "--provenance", "met_inferred.out"}),
                "met_inferred.out", lock_kind::exclusive),
        locking(stops("output_is_read_by_another_run",
                      held_by_other("output file", "out.met", as_input, own_file)),
                "out.met", lock_kind::shared),
        locking(stops("raw_file_is_the_log_of_another_run",
                      held_by_other("raw met file", "raw.txt", as_log,
                                    "wait for that run to end or name another file")),
                "raw.txt", lock_kind::exclusive),
        locking(
            prepared(stops("output_is_being_replaced_by_another_run",
                           held_by_other("output file", "out.met", as_replaced, own_file)),
                     [](const fs::path& d) { return with_file(d / "out.met.tmp-0123abcd", ""); }),
            "out.met.tmp-0123abcd", lock_kind::exclusive),
        locking(prepared(stops("log_is_being_replaced_by_another_run",
                               held_by_other("log file", "met_inferred.out", as_replaced,
                                             "run each zarbet in its own folder or give each "
                                             "its own --log file")),
                         [](const fs::path& d) {
                             return with_file(d / "met_inferred.out.tmp-89abcdef", "");
                         }),
                "met_inferred.out.tmp-89abcdef", lock_kind::exclusive),
    };

    // A folder that does not exist: the described open failure, before the
    // log is emptied; a log this run created goes again.
    safety_case no_folder = stops("output_in_a_folder_that_does_not_exist",
                                  "zarbet: cannot open the output file 'none/x.met': No such file "
                                  "or directory");
    no_folder.args = {"-o", "none/x.met"};
    no_folder.out = " Error opening output1, error=  2\n\n" + padded("none/x.met") + "\n";
    cases.push_back(no_folder);
    safety_case created_log = prepared(no_folder, [](const fs::path& d) {
        fs::remove(d / "met_inferred.out");
        return no_hold();
    });
    created_log.name = "log_created_by_a_run_that_stops_before_its_first_position";
    cases.push_back(created_log);

    // Standard output that cannot be written is a write error; the gap
    // message of a continued file goes there.
    const std::string later_raw = replaced(replaced(base_raw, "1 0 ", "10 0 "), "1 1 ", "10 1 ");
    safety_case full_stdout = prepared(
        with_raw(with_control(stops("standard_output_on_a_full_device",
                                    "zarbet: cannot write standard output: No space left on "
                                    "device"),
                              std::string(initmet_control)),
                 later_raw),
        [](const fs::path& d) { return with_file(d / "earlier.met", earlier_met()); });
    full_stdout.shell = "{ \"$ZARBET\" -q > /dev/full; }";
    full_stdout.log_started = true;
    cases.push_back(full_stdout);
    safety_case met_on_full =
        stops("met_file_on_a_full_standard_output",
              "zarbet: cannot write output file '-': No space left on device");
    met_on_full.shell = "{ \"$ZARBET\" -q -o - > /dev/full; }";
    met_on_full.log_started = true;
    cases.push_back(met_on_full);
    safety_case closed = stops("met_file_on_a_closed_standard_output",
                               "zarbet: cannot open the output file '-': Bad file descriptor");
    closed.shell = "{ \"$ZARBET\" -q -o - >&-; }";
    cases.push_back(closed);

#if defined(__unix__) || defined(__APPLE__)
    // A raw file that is a pipe cannot be read twice.
    cases.push_back(prepared(with_control(stops("raw_file_that_is_a_pipe",
                                                "zarbet: the raw met file 'raw.fifo' is a pipe, "
                                                "and zarbet reads the raw file twice (it counts "
                                                "the first position's records first); give it as "
                                                "a regular file"),
                                          "site.mta\nraw.fifo\nout.met\n0\n0.2 0.5\n"),
                             [](const fs::path& d) {
                                 EXPECT_EQ(::mkfifo((d / "raw.fifo").c_str(), 0644), 0);
                                 return no_hold();
                             }));
#endif

#if defined(__linux__)
    // A full disk under the met file: the files of the options stay.
    safety_case full = prepared(
        with_args(stops("met_file_on_a_full_disk_keeps_the_option_files",
                        "zarbet: cannot write output file 'full/o.met': No space left on device"),
                  {"-o", "full/o.met", "--provenance", "p.csv", "--summary", "s.csv"}),
        [](const fs::path& d) {
            option_files(d);
            held m = mounted("-t tmpfs -o size=64k tmpfs", d / "full");
            write_file(d / "full" / "o.met", earlier_output);
            return m;
        });
    full.metadata = metadata_of(1, 2000);
    full.raw = raw_of(1, 2000);
    full.needs_root = true;
    full.log_started = true;
    cases.push_back(full);
    // The NetCDF file on a full disk: when its header is written, before the
    // first position, and when its blocks are, on the thread that writes
    // them; the library's error stack is not printed.
    for (const bool header : {true, false}) {
        safety_case nc = prepared(
            with_args(
                stops(header ? "netcdf_header_on_a_full_disk" : "netcdf_blocks_on_a_full_disk",
                      "zarbet: cannot write the NetCDF file 'full/o.nc': NetCDF: HDF error "
                      "(No space left on device)"),
                {"--netcdf", "full/o.nc"}),
            [header](const fs::path& d) {
                held m =
                    mounted(header ? "-t tmpfs -o size=64k tmpfs" : "-t tmpfs -o size=160k tmpfs",
                            d / "full");
                write_file(d / "full" / "o.nc", "an earlier NetCDF file\n");
                return m;
            });
        nc.year_positions = header ? 0 : 10;
        nc.needs_root = true;
        nc.log_started = !header;
        cases.push_back(nc);
    }
    // The met file cannot be renamed (a file mounted over it): it is put in
    // place first, so the files of the options stay.
    safety_case bound = prepared(
        with_args(stops("met_file_that_cannot_be_renamed_keeps_the_option_files",
                        "zarbet: cannot write output file 'o.met': Device or resource busy"),
                  {"-o", "o.met", "--provenance", "p.csv", "--summary", "s.csv"}),
        [](const fs::path& d) {
            option_files(d);
            write_file(d / "o.met", earlier_output);
            write_file(d / "mounted.met", "the file mounted over o.met\n");
            const std::string cmd = "mount --bind '" + (d / "mounted.met").string() + "' '" +
                                    (d / "o.met").string() + "'";
            EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
            const fs::path at = d / "o.met";
            return std::shared_ptr<void>(nullptr, [at](void*) {
                EXPECT_EQ(std::system(("umount '" + at.string() + "'").c_str()), 0);
            });
        });
    bound.needs_root = true;
    bound.log_started = true;
    cases.push_back(bound);
    // Two names of one new file through a folder mounted at a second place.
    safety_case twice = prepared(
        with_args(stops("log_and_output_one_new_file_through_a_bind_mounted_folder",
                        "zarbet: the output file 'a/x.met' is the log file 'b/x.met'; name "
                        "another output file with --output"),
                  {"-o", "a/x.met", "--log", "b/x.met"}),
        [](const fs::path& d) {
            fs::create_directory(d / "a");
            return mounted("--bind '" + (d / "a").string() + "'", d / "b");
        });
    twice.needs_root = true;
    cases.push_back(twice);
#endif
    return cases;
}

// A raw file of positions positions of two records whose position bad
// has a latitude beyond 90.
std::string raw_with_bad_latitude_at(int positions, int bad)
{
    std::string raw = "station file\n";
    for (int pos = 1; pos <= positions; ++pos) {
        const std::string block = raw_of(1, 2).substr(13);
        raw += pos == bad ? replaced(block, "LAT 40.01", "LAT 91") : block;
    }
    return raw;
}

// The log of a run of positions positions of the base records.
std::string log_of_positions(int positions)
{
    temp_dir d;
    write_file(d / "weather.inp", std::string(base_control));
    write_file(d / "site.mta", metadata_of(positions, 2));
    write_file(d / "raw.txt", raw_of(positions, 2));
    EXPECT_EQ(run_zarbet(d.path(), "-q").status, 0);
    return read_file(d / "met_inferred.out");
}

// A file name of length bytes that starts with first.
std::string name_of_bytes(char first, std::size_t length)
{
    std::string name(length, 'n');
    name[0] = first;
    name.replace(length - 4, 4, ".out");
    return name;
}

const std::string earlier_failed_log = "an earlier failed log\n";

std::string line_end_in_name(const std::string& what)
{
    return "zarbet: " + what +
           " holds a line end (a newline or carriage return), which no control file can name; "
           "give a name without one";
}

std::vector<safety_case> third_round_cases()
{
    // Standard output is the file it is connected to (each command in
    // braces, so that its own redirection holds).
    const auto shell = [](std::string name, std::string err, std::string command) {
        safety_case c = stops(std::move(name), std::move(err));
        c.shell = std::move(command);
        return c;
    };
    std::vector<safety_case> cases = {
        shell("met_file_on_standard_output_appended_to_the_raw_file",
              "zarbet: the output file '-' is the raw met file 'raw.txt'; name another output "
              "file with --output",
              "{ \"$ZARBET\" -q -o - --log l >> raw.txt; }"),
        shell("log_on_standard_output_appended_to_the_metadata_file",
              "zarbet: the log file '-' named by --log is the metadata file 'site.mta'; give "
              "--log another file",
              "{ \"$ZARBET\" -q --log - >> site.mta; }"),
        shell("provenance_on_standard_output_appended_to_the_metadata_file",
              "zarbet: the file '-' named by --provenance is the metadata file 'site.mta'; give "
              "--provenance another file",
              "{ \"$ZARBET\" -q --provenance - >> site.mta; }"),
        shell("summary_on_standard_output_appended_to_the_control_file",
              "zarbet: the file '-' named by --summary is the control file 'weather.inp'; give "
              "--summary another file",
              "{ \"$ZARBET\" -q --summary - >> weather.inp; }"),
        shell("report_on_standard_output_appended_to_the_raw_file",
              "zarbet: the file '-' named by --report is the raw met file 'raw.txt'; give "
              "--report another file",
              "{ \"$ZARBET\" -q --report - >> raw.txt; }"),
        shell("log_on_another_descriptor_appended_to_the_raw_file",
              "zarbet: the log file '/dev/fd/3' named by --log is the raw met file 'raw.txt'; "
              "give --log another file",
              "{ \"$ZARBET\" -q --log /dev/fd/3 3>> raw.txt; }"),
        prepared(shell("met_file_on_standard_output_appended_to_the_log",
                       "zarbet: the output file '-' is the log file 'run.log'; name another "
                       "output file with --output",
                       "{ \"$ZARBET\" -q -o - --log run.log >> run.log; }"),
                 [](const fs::path& d) { return with_file(d / "run.log", earlier_log); }),
        prepared(with_control(shell("met_file_on_standard_output_appended_to_the_initmet_file",
                                    "zarbet: the output file '-' is the initmet file "
                                    "'earlier.met', which a stream would overwrite as it is "
                                    "read; name another output file with --output",
                                    "{ \"$ZARBET\" -q -o - >> earlier.met; }"),
                              std::string(initmet_control)),
                 [](const fs::path& d) { return with_file(d / "earlier.met", earlier_met()); }),

        // Names that no control file can hold.
        with_args(stops("output_name_with_a_newline",
                        line_end_in_name("the output file name given by --output")),
                  {"-o", "new\nout.met"}),
        with_args(stops("log_name_with_a_carriage_return",
                        line_end_in_name("the log file name given by --log")),
                  {"--log", "run\r.log"}),
        with_args(stops("report_name_with_a_newline",
                        line_end_in_name("the file name given by --report")),
                  {"--report", "page\n.html"}),
        with_control(stops("control_file_output_name_with_a_carriage_return",
                           line_end_in_name("the output file name (line 3 of the control file "
                                            "'weather.inp')")),
                     control_with_output("out\r.met")),

        // The name a stopped run keeps its log under is no other file.
        prepared(with_args(stops("output_is_where_a_stopped_run_keeps_its_log",
                                 "zarbet: the file 'met_inferred.out.failed', which keeps the log "
                                 "of a run that stops, is the output file "
                                 "'met_inferred.out.failed'; rename that file or name a log with "
                                 "--log"),
                           {"-o", "met_inferred.out.failed"}),
                 [](const fs::path& d) {
                     return with_file(d / "met_inferred.out.failed", earlier_failed_log);
                 }),
        // Before the first position an earlier kept log stays too.
        prepared(with_control(stops("earlier_failed_log_stays_when_the_stop_comes_first",
                                    "zarbet: control file 'weather.inp': the ground albedo 20 is "
                                    "outside 0 to 1; give it as a fraction"),
                              "site.mta\nraw.txt\nout.met\n0\n20 0.5\n"),
                 [](const fs::path& d) {
                     return with_file(d / "met_inferred.out.failed", earlier_failed_log);
                 }),
    };

    // A stop at position 2 of 3: the earlier log stays, what was logged of
    // positions 1 and 2 replaces the earlier kept log.
    safety_case second = after_log(
        with_raw(with_metadata(stops("stop_at_position_2_of_3_keeps_the_log_beside_the_earlier_one",
                                     site_error("latitude", "91", "90")),
                               metadata_of(3, 2)),
                 raw_with_bad_latitude_at(3, 2)));
    second.failed_log = log_of_positions(2);
    cases.push_back(prepared(second, [](const fs::path& d) {
        return with_file(d / "met_inferred.out.failed", earlier_failed_log);
    }));

    // Names of 250 bytes, which their temporaries must not make too long:
    // the stop at position 2 leaves every earlier file and no temporary.
    safety_case long_names = after_log(
        with_raw(with_metadata(stops("names_of_250_bytes_stop_and_leave_every_earlier_file",
                                     site_error("latitude", "91", "90")),
                               metadata_of(2, 2)),
                 raw_with_bad_latitude_at(2, 2)));
    const std::string o = name_of_bytes('o', 250), p = name_of_bytes('p', 250),
                      sm = name_of_bytes('s', 250), r = name_of_bytes('r', 250);
    long_names.args = {"-o", o, "--provenance", p, "--summary", sm, "--report", r};
    long_names.prepare = [=](const fs::path& d) {
        for (const std::string& n : {o, p, sm, r}) write_file(d / n, "earlier " + n.substr(0, 1));
        return no_hold();
    };
    cases.push_back(long_names);

#if defined(__unix__) || defined(__APPLE__)
    // An interrupt while another run claims names in the folder of the log,
    // or of the output, ends the wait at once.
    safety_case log_folder =
        stops("interrupt_while_the_log_folder_is_claimed", signal_stop(SIGINT));
    log_folder.held_folder = ".";
    log_folder.signal = SIGINT;
    log_folder.status = 128 + SIGINT;
    cases.push_back(log_folder);
    safety_case out_folder = prepared(
        with_args(stops("interrupt_while_the_output_folder_is_claimed", signal_stop(SIGINT)),
                  {"-o", "sub/x.met"}),
        [](const fs::path& d) {
            fs::create_directory(d / "sub");
            return with_file(d / "sub" / "x.met", earlier_output);
        });
    out_folder.held_folder = "sub";
    out_folder.signal = SIGINT;
    out_folder.status = 128 + SIGINT;
    cases.push_back(out_folder);
#endif
    return cases;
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

        // An input without line ends, met while the first position's
        // records are counted.
        with_control(stops("raw_file_without_line_ends",
                           "zarbet: raw met file '/dev/zero', line 1: the line is "
                           "longer than 64 MiB (expected a text file with line ends)"),
                     "site.mta\n/dev/zero\nout.met\n0\n0.2 0.5\n"),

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
        prepared(stops("earlier_output_not_writable",
                       "zarbet: cannot open the output file 'out.met': Permission denied"),
                 [](const fs::path& d) {
                     fs::permissions(d / "out.met", fs::perms::owner_read);
                     return no_hold();
                 });
    read_only.out = " Error opening output1, error= 13\n\n" + padded("out.met") + "\n";
    read_only.needs_permissions = true;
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
    // Positions computed on worker threads while the signal comes.
    safety_case threads = signalled("termination_signal_on_worker_threads", SIGTERM);
    threads.args = {"-j", "4"};
    cases.push_back(threads);
    // The NetCDF file, which the library writes through the temporary's name.
    safety_case netcdf = signalled("termination_signal_while_the_netcdf_file_is_written", SIGTERM);
    netcdf.args = {"--netcdf", "out.nc", "-j", "2"};
    netcdf.prepare = [](const fs::path& d) -> held {
        write_file(d / "out.nc", "an earlier NetCDF file\n");
        return nullptr;
    };
    cases.push_back(netcdf);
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
    for (safety_case& c : second_round_cases()) cases.push_back(std::move(c));
    for (safety_case& c : third_round_cases()) cases.push_back(std::move(c));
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
        // A NetCDF file's temporary holds its header from the start.
        const std::string name = e.path().filename().string();
        if (name.find(".tmp-") != std::string::npos && name.find(".nc.tmp-") == std::string::npos &&
            fs::file_size(e.path(), ec) > 0) {
            return true;
        }
    }
    return false;
}

// Whether this process may mount a file system (the superuser, outside a
// container that withholds it): tried once on a scratch folder.
bool can_mount()
{
    static const bool can = [] {
        if (!running_as_root()) return false;
        temp_dir d;
        const std::string at = (d / "m").string();
        fs::create_directory(at);
        if (std::system(("mount -t tmpfs -o size=4k tmpfs '" + at + "' 2>/dev/null").c_str()) !=
            0) {
            return false;
        }
        return std::system(("umount '" + at + "'").c_str()) == 0;
    }();
    return can;
}

class DataSafety : public ::testing::TestWithParam<safety_case> {};

TEST_P(DataSafety, StopsWithOneLineAndChangesNothing)
{
    const safety_case& c = GetParam();
    if (c.needs_permissions && running_as_root()) {
        GTEST_SKIP() << "running as the superuser, whom file permissions do not stop";
    }
    if (c.needs_root && !can_mount()) {
        GTEST_SKIP() << "the case mounts a file system, which needs the superuser with the right "
                        "to mount (not given here)";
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
    std::optional<zarbet::folder_lock> claiming;
    if (!c.held_folder.empty()) claiming.emplace(dir / c.held_folder);
    std::vector<held> locks;
    for (const auto& [name, kind] : c.locked) {
        locks.push_back(locked_by_another_process(dir / name, kind));
    }

    run_result r;
    if (!c.shell.empty()) {
        r = run_shell(dir.path(), c.shell);
    } else {
        background_run run(dir.path(), {c.args, 0, {}});
        if (claiming) {
            // The run has opened its inputs and goes on to claim its names.
            EXPECT_TRUE(wait_until([&] { return run.holds_open("raw.txt"); }))
                << "the run did not open its raw file";
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            run.send(c.signal);
            // Released only should the signal not end the wait.
            EXPECT_TRUE(wait_until([&] { return !run.holds_open("raw.txt"); }, 10'000));
            claiming.reset();
        } else if (c.signal != 0) {
            EXPECT_TRUE(wait_until([&] { return is_writing_output(dir.path()); }))
                << "the run wrote no output";
            run.send(c.signal);
        }
        r = run.wait();
    }
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(without_thread_notice(r.err), c.log_started ? with_failed_log(c.err) : c.err);
    // A temporary that another live run holds stays.
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name.find(".tmp-") == std::string::npos) continue;
        EXPECT_TRUE(std::any_of(c.locked.begin(), c.locked.end(),
                                [&](const auto& l) { return l.first == name; }))
            << name << " left behind";
    }
    std::map<std::string, std::string> after = snapshot(dir.path());
    // The earlier log stays; what the run logged is beside it, replacing an
    // earlier one.
    if (c.log_started) {
        const auto kept = after.find("met_inferred.out.failed");
        EXPECT_NE(kept, after.end()) << "the run kept no log";
        if (kept != after.end()) {
            if (!c.failed_log.empty()) {
                EXPECT_EQ(kept->second, c.failed_log);
            }
            after.erase(kept);
        }
        before.erase("met_inferred.out.failed");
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

namespace {

#if defined(__unix__) || defined(__APPLE__)
// A name that stands for standard output is written in place, at the end of
// what the shell appended, never replaced by a new file; the met file is the
// stream's only content.
TEST(StreamOutputs, StandardOutputNamesAreWrittenInPlace)
{
    temp_dir ref;
    write_file(ref / "weather.inp", std::string(base_control));
    write_file(ref / "site.mta", base_metadata);
    write_file(ref / "raw.txt", base_raw);
    ASSERT_EQ(run_zarbet(ref.path(), "-q").status, 0);
    const std::string met = read_file(ref / "out.met");
    const std::string earlier = "earlier block\n";
    struct stream_case {
        const char* name;
        std::string command;
        bool appended;  // to all.met, else on the captured standard output
    };
    std::vector<stream_case> cases = {
        {"dash", "\"$ZARBET\" -q -o -", false},
        {"/dev/stdout", "\"$ZARBET\" -q -o /dev/stdout", false},
        {"/dev/stdout appended", "{ \"$ZARBET\" -q -o /dev/stdout >> all.met; }", true},
        {"/dev/fd/1 appended", "{ \"$ZARBET\" -q -o /dev/fd/1 >> all.met; }", true},
        {"link to /dev/stdout appended", "{ \"$ZARBET\" -q -o out.link >> all.met; }", true},
        {"dash in the control file", "{ \"$ZARBET\" -q dash.inp >> all.met; }", true},
    };
#if defined(__linux__)
    cases.push_back(
        {"/proc/self/fd/1 appended", "{ \"$ZARBET\" -q -o /proc/self/fd/1 >> all.met; }", true});
#endif
    for (const stream_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        write_file(dir / "weather.inp", std::string(base_control));
        write_file(dir / "dash.inp", control_with_output("-"));
        write_file(dir / "site.mta", base_metadata);
        write_file(dir / "raw.txt", base_raw);
        write_file(dir / "all.met", earlier);
        fs::create_symlink("/dev/stdout", dir / "out.link");
        const run_result r = run_shell(dir.path(), c.command);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(read_file(dir / "all.met") == (c.appended ? earlier + met : earlier));
        EXPECT_TRUE(r.out == (c.appended ? std::string() : met)) << r.out;
        EXPECT_FALSE(fs::exists(dir / "out.met"));
        EXPECT_FALSE(has_temporary_file(dir.path()));
    }
}

// With the met file on standard output, what the run prints there goes to
// standard error: here the message of a gap in a continued file.
TEST(StreamOutputs, MetFileOnStandardOutputSendsTheMessagesToStandardError)
{
    const std::string later_raw = replaced(replaced(base_raw, "1 0 ", "10 0 "), "1 1 ", "10 1 ");
    const auto inputs = [&](const temp_dir& d) {
        write_file(d / "weather.inp", std::string(initmet_control));
        write_file(d / "site.mta", base_metadata);
        write_file(d / "raw.txt", later_raw);
        write_file(d / "earlier.met", earlier_met());
    };
    temp_dir plain, dir;
    inputs(plain);
    inputs(dir);
    const run_result p = run_zarbet(plain.path(), "-q");
    ASSERT_EQ(p.status, 0) << p.err;
    ASSERT_EQ(p.out.rfind("Missing met data over 2 days apart.", 0), 0u) << p.out;
    const run_result r = run_zarbet(dir.path(), "-q -o -");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == read_file(plain / "out.met"));
    EXPECT_EQ(r.err, p.out);
    EXPECT_TRUE(read_file(dir / "met_inferred.out") == read_file(plain / "met_inferred.out"));
}

// Two runs started together with one output and their own logs: one runs,
// the other stops at once (and takes away the log it created); the output
// is that of a run alone.
TEST(RunLocks, TwoRunsWithOneOutputTheSecondStopsAtOnce)
{
    const long_run_inputs inputs;
    temp_dir alone, dir;
    inputs.write(alone);
    inputs.write(dir);
    ASSERT_EQ(run_zarbet(alone.path(), "-q").status, 0);
    background_run first(dir.path(), {{"-q", "--log", "a.log"}, 0, {}});
    background_run second(dir.path(), {{"-q", "--log", "b.log"}, 0, {}});
    run_result r[2] = {first.wait(), second.wait()};
    const bool first_ran = r[0].status == 0;
    if (!first_ran) std::swap(r[0], r[1]);
    EXPECT_EQ(r[0].status, 0) << r[0].err;
    EXPECT_EQ(r[1].status, 1);
    EXPECT_EQ(r[1].err,
              "zarbet: the output file 'out.met' is being written by another zarbet run, which "
              "replaces it; wait for that run to end or give each run its own file\n");
    EXPECT_TRUE(read_file(dir / "out.met") == read_file(alone / "out.met"));
    EXPECT_TRUE(fs::exists(dir / (first_ran ? "a.log" : "b.log")));
    EXPECT_FALSE(fs::exists(dir / (first_ran ? "b.log" : "a.log")));
    EXPECT_FALSE(has_temporary_file(dir.path()));
}

bool try_lock_of(const fs::path& p)
{
    const zarbet::file_ptr f(std::fopen(p.c_str(), "rb"));
    return f && zarbet::try_lock_file(f.get()) == zarbet::lock_status::held;
}

fs::path temporary_of(const fs::path& dir, const std::string& name)
{
    for (const auto& e : fs::directory_iterator(dir)) {
        if (zarbet::is_temporary_of(e.path().filename().string(), name)) return e.path();
    }
    return {};
}

// The log and the temporary stay locked while the run opens and closes its
// other files (the earlier output is opened to test that it may be
// written); killed, the run leaves its temporary, which the next run that
// writes that name removes.
TEST(RunLocks, LocksLastTheRunAndAKilledRunsTemporaryIsRemovedByTheNext)
{
    const long_run_inputs inputs;
    temp_dir alone, dir;
    inputs.write(alone);
    inputs.write(dir);
    ASSERT_EQ(run_zarbet(alone.path(), "-q").status, 0);
    write_file(dir / "out.met", earlier_output);
    write_file(dir / "out.met.tmp-taken", "not a temporary of zarbet\n");
    {
        background_run run(dir.path(),
                           {{"-q", "--provenance", "p.csv", "--netcdf", "n.nc"}, 0, {}});
        ASSERT_TRUE(wait_until([&] {
            const fs::path t = temporary_of(dir.path(), "out.met");
            std::error_code ec;
            return !t.empty() && fs::file_size(t, ec) > 0;
        }));
        EXPECT_FALSE(try_lock_of(dir / "met_inferred.out"));
        EXPECT_FALSE(try_lock_of(temporary_of(dir.path(), "out.met")));
        EXPECT_FALSE(try_lock_of(temporary_of(dir.path(), "p.csv")));
        // Held by the library while it writes it, by the run after.
        EXPECT_FALSE(try_lock_of(temporary_of(dir.path(), "n.nc")));
        run.send(SIGKILL);
        run.wait();
    }
    const fs::path debris = temporary_of(dir.path(), "out.met");
    ASSERT_FALSE(debris.empty());
    EXPECT_TRUE(try_lock_of(debris));
    const fs::path netcdf_debris = temporary_of(dir.path(), "n.nc");
    ASSERT_FALSE(netcdf_debris.empty());
    EXPECT_TRUE(try_lock_of(netcdf_debris));
    const run_result r = run_zarbet(dir.path(), "-q --netcdf n.nc");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(debris));
    EXPECT_FALSE(fs::exists(netcdf_debris));
    EXPECT_TRUE(read_file(dir / "out.met") == read_file(alone / "out.met"));
    EXPECT_EQ(read_file(dir / "out.met.tmp-taken"), "not a temporary of zarbet\n");
    // The provenance temporary is another name's: the run did not write it.
    EXPECT_FALSE(temporary_of(dir.path(), "p.csv").empty());
}

// Names up to the longest a file system allows are written, by their
// temporaries of a name cut to fit; a killed run's temporary of such a name
// is known as its debris, and the temporaries of another long name with
// the same beginning are not.
TEST(LongNames, FilesOfNamesUpTo255BytesAreWritten)
{
    temp_dir ref;
    write_file(ref / "weather.inp", std::string(base_control));
    write_file(ref / "site.mta", metadata_of(2, 2));
    write_file(ref / "raw.txt", raw_of(2, 2));
    ASSERT_EQ(run_zarbet(ref.path(), "-q --provenance p.csv --summary s.csv").status, 0);
    for (const std::size_t length :
         {std::size_t{242}, std::size_t{243}, std::size_t{250}, std::size_t{255}}) {
        SCOPED_TRACE(length);
        temp_dir dir;
        write_file(dir / "weather.inp", std::string(base_control));
        write_file(dir / "site.mta", metadata_of(2, 2));
        write_file(dir / "raw.txt", raw_of(2, 2));
        const std::string o = name_of_bytes('o', length), l = name_of_bytes('l', length),
                          p = name_of_bytes('p', length), sm = name_of_bytes('s', length),
                          r = name_of_bytes('r', length);
        // What a killed run left of the output, and of another name that
        // begins as it does.
        const std::string debris = zarbet::random_temp_name((dir / o).string());
        std::string other = o;
        other[length - 5] = 'm';
        const std::string others = zarbet::random_temp_name((dir / other).string());
        EXPECT_LE(fs::path(debris).filename().string().size(), 255u);
        EXPECT_TRUE(zarbet::is_temporary_of(fs::path(debris).filename().string(), o));
        EXPECT_FALSE(zarbet::is_temporary_of(fs::path(others).filename().string(), o));
        write_file(debris, "killed\n");
        write_file(others, "another name's\n");
        const run_result res =
            run_zarbet(dir.path(), "-q -o " + o + " --log " + l + " --provenance " + p +
                                       " --summary " + sm + " --report " + r);
        EXPECT_EQ(res.status, 0) << res.err;
        EXPECT_EQ(res.err, "");
        EXPECT_TRUE(read_file(dir / o) == read_file(ref / "out.met"));
        EXPECT_TRUE(read_file(dir / l) == read_file(ref / "met_inferred.out"));
        EXPECT_TRUE(read_file(dir / p) == read_file(ref / "p.csv"));
        EXPECT_TRUE(read_file(dir / sm) == read_file(ref / "s.csv"));
        EXPECT_TRUE(fs::file_size(dir / r) > 0);
        EXPECT_FALSE(fs::exists(debris));
        EXPECT_EQ(read_file(others), "another name's\n");
        fs::remove(others);
        EXPECT_FALSE(has_temporary_file(dir.path()));
        // A stop at position 2 keeps the log under its name cut to fit.
        const std::string log = read_file(dir / l);
        write_file(dir / "raw.txt", raw_with_bad_latitude_at(2, 2));
        const std::string kept = zarbet::name_beside(l, ".failed");
        EXPECT_LE(kept.size(), 255u);
        const run_result stopped = run_zarbet(dir.path(), "-q -o " + o + " --log " + l);
        EXPECT_EQ(stopped.status, 1);
        EXPECT_EQ(stopped.err, with_failed_log(site_error("latitude", "91", "90") + "\n", kept));
        EXPECT_TRUE(read_file(dir / l) == log);
        EXPECT_TRUE(read_file(dir / kept) == log_of_positions(2));
    }
}

#if defined(__unix__) || defined(__APPLE__)
// The output's folder named through a link that is changed while the run
// writes: the temporary is put in place, or removed, in the folder it was
// created in, and the other folder is not touched.
TEST(OutputFolderLink, ChangedDuringTheRunLeavesNoTemporary)
{
    const long_run_inputs inputs;
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped" : "completed");
        temp_dir dir;
        inputs.write(dir);
        fs::create_directory(dir / "first");
        fs::create_directory(dir / "second");
        write_file(dir / "first" / "out.met", earlier_output);
        write_file(dir / "second" / "out.met", "the other folder's\n");
        fs::create_directory_symlink("first", dir / "now");
        background_run run(dir.path(), {{"-q", "-o", "now/out.met"}, 0, {}});
        ASSERT_TRUE(wait_until([&] { return is_writing_output(dir / "first"); }));
        fs::remove(dir / "now");
        fs::create_directory_symlink("second", dir / "now");
        if (stopped) run.send(SIGTERM);
        const run_result r = run.wait();
        EXPECT_EQ(r.status, stopped ? 128 + SIGTERM : 0) << r.err;
        EXPECT_EQ(read_file(dir / "second" / "out.met"), "the other folder's\n");
        if (stopped) {
            EXPECT_EQ(read_file(dir / "first" / "out.met"), earlier_output);
        } else {
            EXPECT_NE(read_file(dir / "first" / "out.met"), earlier_output);
        }
        EXPECT_FALSE(has_temporary_file(dir.path()));
    }
}
#endif

// The new output keeps the owner and group of the file it replaces.
TEST(OutputReplacement, KeepsTheOwnerAndGroupOfTheEarlierOutput)
{
    if (!running_as_root()) GTEST_SKIP() << "only the superuser may give a file to another owner";
    temp_dir dir;
    write_file(dir / "weather.inp", std::string(base_control));
    write_file(dir / "site.mta", base_metadata);
    write_file(dir / "raw.txt", base_raw);
    write_file(dir / "out.met", earlier_output);
    ASSERT_EQ(::chown((dir / "out.met").c_str(), 4321, 8765), 0);
    ASSERT_EQ(run_zarbet(dir.path(), "-q").status, 0);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "out.met").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
    EXPECT_NE(read_file(dir / "out.met"), earlier_output);
}
#endif

}  // namespace
