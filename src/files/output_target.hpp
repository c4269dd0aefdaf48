// A file that a run writes, held for the run against other runs. A regular
// file is written beside its final name and put in place only when the run
// completes, so that a stopped run leaves an earlier file untouched; a
// stream (standard output, a pipe, a device) is written in place.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_io.hpp"

namespace zarbet {

// Name of the temporary file for the file target: target + ".tmp-" and
// eight random hexadecimal digits, the file name cut (name_beside) when
// that would be too long a name.
std::string random_temp_name(const std::string& target);

// A file that a library writes through its name rather than through a
// stream: created at the temporary's path and closed, each while the
// folder's lock keeps other runs from the temporary (the library locks the
// file while it has it open where it does, the target after).
class path_file {
public:
    virtual void create(const std::string& path) = 0;
    virtual void close() = 0;

protected:
    path_file() = default;
    path_file(const path_file&) = default;
    path_file& operator=(const path_file&) = default;
    ~path_file() = default;
};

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
    // An earlier file that may not be written is a failure (EACCES), as a
    // plain open of it would have been. Stops the run when another run holds
    // the name; removes the temporaries of the name that no run holds.
    // held_here: this run holds the earlier file itself (reads it to
    // continue it, or holds it as its log).
    int open(bool held_here = false);
    // The same for a file that through writes: a name that is not a regular
    // file (a stream, a device) stops the run, for such a library cannot
    // write to one.
    int open_through(path_file& through);
    // Its waits for a folder and its writer poll stop; before open.
    void watch(const stop_flag& stop) noexcept { stop_ = &stop; }
    // What the stop of a name held by another run advises; before open.
    void advise(std::string what_to_do) { what_to_do_ = std::move(what_to_do); }
    // A file under the final name is not replaced: open finds it in the
    // same step as it claims the name (EEXIST), and put_together again
    // at the rename. Before open.
    void keep_existing() noexcept { keep_existing_ = true; }
    text_writer& writer() noexcept { return *writer_; }
    [[nodiscard]] bool is_stream() const noexcept { return !temp_.has_value(); }
    // Completes the file: all written and synced. A failure stops the run
    // and leaves the earlier file.
    void finish();
    // Puts the completed file in place, replacing an earlier one, with its
    // owner, group and permission bits; returns the folder to sync, empty
    // for a stream. A failure stops the run; first: the first file of the
    // run put in place, whose wait for its folder a signal still stops.
    std::filesystem::path put_in_place(bool first = false);
    // finish, put_in_place and the sync of the folder.
    void commit();
    // Drops what was written (the run stopped).
    void discard() noexcept;
    // Keeps what was written under the final name and suffix (name_beside),
    // replacing a file of that name, instead of dropping it; returns that
    // name beside the name given, empty for a stream or when it could not
    // be kept (the temporary is then dropped).
    std::string keep_beside(std::string_view suffix) noexcept;

    // Puts finished targets in place together, one after another in the
    // order given, while their folders are locked, so that no other run
    // claims one of the names in between. A target that keeps an existing
    // file and finds one under its name is returned before anything is
    // renamed; else nullptr, and folders holds the folders to sync. A
    // failed rename stops the run: the targets before it are in place.
    static output_target* put_together(std::span<output_target* const> targets,
                                       std::vector<std::filesystem::path>& folders);

private:
    // The rename, while the folder is locked.
    std::filesystem::path rename_into_place();
    // The writer of name, watching the stop flag if one is set.
    text_writer& new_writer(const std::string& name);
    int open_stream(int fd);
    int open_temporary(const std::optional<std::filesystem::perms>& mode);

    std::string path_;
    std::string label_;
    std::string what_to_do_;
    // The file put in place: path_, or what a link names, in its folder
    // without links.
    std::filesystem::path target_;
    temp_namer namer_;
    std::optional<std::filesystem::path> temp_;  // none: written in place
    std::optional<text_writer> writer_;
    const stop_flag* stop_ = nullptr;
    path_file* through_ = nullptr;  // the library that writes the temporary
    bool keep_existing_ = false;
};

}  // namespace zarbet
