// Opening the files of a run: the described three-line message of a file
// that cannot be opened, the locked log and the files named by options.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/text_io.hpp"
#include "files/output_target.hpp"

namespace zarbet {

// The three-line message of a file that cannot be opened: the text with the
// error number in 3 characters, a blank line, then the name as stored. One
// line on standard error names the file's role, its name and the reason.
[[noreturn]] void stop_open_failure(std::string_view text, int err, std::string_view name,
                                    std::string_view role, bool pad_name = true);

template <class File>
void open_or_stop(File& file, std::string_view text, const std::string& name, std::string_view role)
{
    if (const int err = file.open(); err != 0) stop_open_failure(text, err, name, role);
}

// The log of a run. A regular file is written beside its final name and
// put in place with the other files when the run completes; a run that
// stops leaves the earlier log as it was and, once its first position
// began, keeps what it logged under the log's name and ".failed". The
// final name is held open and locked for the run (created empty when it
// does not exist, and removed again unless the run completes), so that a
// second run that would write it stops. A name that stands for a
// descriptor (standard output) or a file that is not a regular one is
// written in place.
class run_log {
public:
    // stop_note: where the destructor of a stopped run names the file that
    // holds what it logged, for the stop line.
    run_log(std::string path, bool named_by_option, std::string& stop_note);
    ~run_log();
    run_log(const run_log&) = delete;
    run_log& operator=(const run_log&) = delete;

    // Opens the log; a failure stops the run with the log's open message.
    // Its waits for a folder and its writer poll stop.
    void open(const stop_flag& stop);
    text_writer& writer() noexcept { return file_.writer(); }
    // The first data position begins: a stop from now on keeps the log.
    void begin() noexcept { begun_ = true; }
    // Written and synced (see output_target).
    void finish() { file_.finish(); }
    // Puts the log in place (see output_target::put_in_place).
    std::filesystem::path put_in_place(bool first);
    // Releases the final name, once the run's files are in place.
    void close() noexcept { anchor_.reset(); }

private:
    [[noreturn]] void fail(int err) const;

    std::string path_;
    bool named_by_option_;
    std::string& stop_note_;
    output_target file_;
    file_ptr anchor_;                // the final name, held open and locked
    std::filesystem::path created_;  // the final name, when this run created it
    bool begun_ = false;
    bool placed_ = false;
};

// The name under which a run that stops keeps its log, beside the log's
// final name (links followed); empty for a log written in place.
std::string failed_log_name(const std::string& log_path);

// A file named by an option, opened to be written beside its final name;
// it watches stop. through: the library that writes it through its name,
// if one does.
void open_option_output(std::optional<output_target>& target,
                        const std::optional<std::string>& name, std::string_view option,
                        const stop_flag& stop, path_file* through = nullptr);

}  // namespace zarbet
