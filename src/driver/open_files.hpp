// Opening the files of a run: the described three-line message of a file
// that cannot be opened, the locked log and the files named by options.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/text_io.hpp"
#include "driver/output_target.hpp"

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

// How the log was opened: created by this run (a stop before the first
// position removes it again), a regular file (locked, and emptied when the
// first position begins).
struct log_claim {
    bool created = false;
    bool regular = false;
    std::filesystem::path target;  // the name, links followed
};

// The log is opened without emptying it and locked against a second run
// writing it; a name that stands for a descriptor (standard output) is
// written to that descriptor.
log_claim open_log(text_writer& log, bool named_by_option);

// Empties the earlier log, when the first position begins.
void begin_log(text_writer& log, const log_claim& claim);

// Removes a log that this run created and never began.
void drop_created_log(text_writer& log, const log_claim& claim) noexcept;

// A file named by an option, opened to be written beside its final name;
// it watches stop. through: the library that writes it through its name,
// if one does.
void open_option_output(std::optional<output_target>& target,
                        const std::optional<std::string>& name, std::string_view option,
                        const stop_flag& stop, path_file* through = nullptr);

}  // namespace zarbet
