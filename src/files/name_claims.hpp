// Holding the names a run uses against other runs. Each file a run writes is
// locked for the run: the log in place (exclusive), a replaced file through
// its temporary (exclusive), and every input (shared). A run claims a name
// under a short lock of its folder, so that of two runs that start together
// one claims it and the other finds it held.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_io.hpp"
#include "files/file_lock.hpp"

namespace zarbet {

// What another live run does with a name, as its locks tell.
enum class held_by {
    nobody,
    reader,    // reads it as an input (a shared lock)
    log,       // writes it in place, as its log (an exclusive lock on the file)
    replacer,  // writes the file that replaces it (a locked temporary beside it)
};

// Whether entry is a temporary of the file name: its temporary_stem and
// eight hexadecimal digits (name + ".tmp-" and the digits when that fits).
bool is_temporary_of(std::string_view entry, std::string_view name);

// The temporaries beside target (its final name, links followed): held by
// a live run when one is locked; the others are what a run that was killed
// left, removed when remove is set.
held_by check_temporaries(const std::filesystem::path& target, bool remove);

// Locks an open file of the name as kind; busy: tells who holds it.
held_by lock_or_holder(std::FILE* f, lock_kind kind);

// Stops the run: the file the run names as role is held by another run.
[[noreturn]] void stop_held(std::string_view role, const std::string& name, held_by how,
                            std::string_view what_to_do);

// The inputs of a run, held with shared locks for the run.
class held_inputs {
public:
    // Claims the input file name as role; a missing or special file is not
    // held. own_output: the run also writes it (continuing in place), so
    // the temporary beside it is the run's own.
    void claim(const std::string& name, std::string_view role, bool own_output);
    // Its waits for a folder poll stop.
    void watch(const stop_flag& stop) noexcept { stop_ = &stop; }

private:
    std::vector<file_ptr> files_;
    const stop_flag* stop_ = nullptr;
};

}  // namespace zarbet
