// Helpers shared by the test programs: scratch folders, whole-file reads and
// runs of the zarbet program.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zarbet_test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed at the end.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    [[nodiscard]] const fs::path& path() const noexcept { return path_; }
    [[nodiscard]] fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

std::string read_file(const fs::path& p);
void write_file(const fs::path& p, const std::string& content);

struct run_result {
    int status = -1;  // exit status of the program
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs zarbet in folder dir with the given argument text (already quoted).
run_result run_zarbet(const fs::path& dir, const std::string& args = "");
// The blocks of a met file: its header lines, whose second field is 34, the
// values per record.
long long met_block_count(const std::string& met);

// Runs a shell command in dir with the variable ZARBET naming the program.
run_result run_shell(const fs::path& dir, const std::string& command);

// Standard error of a run up to the run summary and the count of warnings
// that end it: the warnings.
std::string without_summary(const std::string& err);

// The standard error of a stop after the first position began, which names
// the log the run kept (log, e.g. "met_inferred.out.failed"): err with the
// note at the end of the first line after the warnings, or on a line of its
// own where that is a hint or there is none.
std::string with_failed_log(const std::string& err,
                            const std::string& log = "met_inferred.out.failed");

// Standard error without the notice that -j was lowered to the cores of the
// machine, which a run on fewer cores than it asks for prints first.
std::string without_thread_notice(const std::string& err);

// Path of a file under tests/data.
fs::path data_path(const std::string& rel);

// Copies the inputs of the run of folder from into folder to: its control
// file weather.inp and the files that it names to be read (metadata, raw and
// earlier met file). With earlier_output, also the output file it names, as
// an earlier output that a run must replace or keep. What a run left in
// from (its met file, its log, a page) is not copied.
void copy_run_inputs(const fs::path& from, const fs::path& to, bool earlier_output = false);
// The inputs of the example examples/NAME, copied into dir.
void copy_example(const std::string& name, const fs::path& dir);

// How a background run starts: its arguments as given (no shell), a limit
// of its address space (0: none), and signals it inherits as ignored.
struct run_options {
    std::vector<std::string> args;
    unsigned long long limit_bytes = 0;
    std::vector<int> ignored;
};

// A zarbet run started in folder dir without waiting for it (POSIX only).
// A run still going at the end is killed.
class background_run {
public:
    explicit background_run(const fs::path& dir, const run_options& options = {});
    ~background_run();
    background_run(const background_run&) = delete;
    background_run& operator=(const background_run&) = delete;

    void send(int sig) const;
    // Whether the run holds open a file of that name (no folder), as
    // /proc tells; false where there is no /proc.
    [[nodiscard]] bool holds_open(const std::string& file_name) const;
    // Waits for the end of the run: its exit status (-1 when a signal ended
    // it) and what it wrote.
    run_result wait();

private:
    int pid_ = -1;
    fs::path out_, err_;
};

// Polls until ready() holds, for at most timeout_ms; returns ready().
bool wait_until(const std::function<bool()>& ready, int timeout_ms = 60'000);

// Whether the tests run with the privileges of the superuser, for which
// file permissions do not hold.
bool running_as_root();

}  // namespace zarbet_test
