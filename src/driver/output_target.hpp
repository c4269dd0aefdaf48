// The output met file of a run, written beside its final name and put in
// place only when the run completes, so that a stopped run leaves an
// earlier output untouched.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/text_io.hpp"

namespace zarbet {

class output_target {
public:
    explicit output_target(std::string path);
    ~output_target();
    output_target(const output_target&) = delete;
    output_target& operator=(const output_target&) = delete;

    // Opens the file to write; returns 0 or the error number of the failure.
    int open();
    text_writer& writer() noexcept { return *writer_; }
    // Closes and puts the file in place. wrote_block: whether any block was
    // written; a run that wrote none leaves an existing file as it was.
    void commit(bool wrote_block);
    // Drops what was written (the run stopped).
    void discard() noexcept;

private:
    std::string path_;
    std::string target_;  // the file put in place: path_, or what a link names
    std::filesystem::path temp_;
    bool direct_ = false;  // not a regular file: written in place
    std::optional<text_writer> writer_;
};

}  // namespace zarbet
