// The output met file of a run, written beside its final name and put in
// place only when the run completes, so that a stopped run leaves an
// earlier output untouched.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/text_io.hpp"

namespace zarbet {

// Name of the temporary file for the file target: target + ".tmp-" and
// eight random hexadecimal digits.
std::string random_temp_name(const std::string& target);

class output_target {
public:
    using temp_namer = std::string (*)(const std::string& target);

    // label names the file in error messages.
    explicit output_target(std::string path, temp_namer namer = random_temp_name,
                           std::string label = "output file");
    ~output_target();
    output_target(const output_target&) = delete;
    output_target& operator=(const output_target&) = delete;

    // Opens the file to write; returns 0 or the error number of the failure.
    // An earlier output that may not be written is a failure (EACCES), as a
    // plain open of it would have been.
    int open();
    text_writer& writer() noexcept { return *writer_; }
    // Closes and puts the file in place, replacing an earlier output, with
    // the permission bits of the file it replaces.
    void commit();
    // Drops what was written (the run stopped).
    void discard() noexcept;

private:
    int open_temporary(const std::optional<std::filesystem::perms>& mode);

    std::string path_;
    std::string label_;
    std::string target_;  // the file put in place: path_, or what a link names
    temp_namer namer_;
    std::filesystem::path temp_;
    bool direct_ = false;  // not a regular file: written in place
    std::optional<text_writer> writer_;
};

}  // namespace zarbet
