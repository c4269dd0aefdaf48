// Locks on open files and folders: the one place where zarbet uses the
// platform's locking interface, which standard C++ lacks. The locks belong
// to the open file (not to the process), so that opening and closing the
// same file elsewhere in the run does not drop them.
#pragma once

#include <cstdio>
#include <filesystem>

namespace zarbet {

class stop_flag;  // common/stop_flag.hpp

enum class lock_status {
    held,         // this process holds the lock until the file is closed
    busy,         // another open file holds a lock that excludes this one
    unsupported,  // the file system cannot lock this file
};

enum class lock_kind {
    shared,     // readers: many may hold it at once
    exclusive,  // a writer: nobody else may hold any lock
};

// Takes a lock on the whole of an open file without waiting.
lock_status try_lock_file(std::FILE* f, lock_kind kind = lock_kind::exclusive) noexcept;

// Cuts an open file to 0 bytes; returns 0 or the error number.
int empty_file(std::FILE* f) noexcept;

// An exclusive lock on a folder for a short section: the runs that claim
// names in one folder do so one after another. Waits for another holder,
// polling stop (if any); a folder that cannot be locked is not waited for.
class folder_lock {
public:
    explicit folder_lock(const std::filesystem::path& folder, const stop_flag* stop = nullptr);
    ~folder_lock();
    folder_lock(const folder_lock&) = delete;
    folder_lock& operator=(const folder_lock&) = delete;

private:
    int handle_ = -1;
};

}  // namespace zarbet
