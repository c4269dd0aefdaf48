// Getting written bytes onto the disk: the one place where zarbet asks the
// platform to sync files and folders, which standard C++ cannot.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

namespace zarbet {

// Starts writing out, without waiting, the bytes of an open file from offset
// from on (already handed to the system by fflush), so that the sync at the
// end has little left to wait for.
void start_writeback(std::FILE* f, long long from) noexcept;

// Waits until the written bytes of an open file (flushed) are on the disk;
// returns 0 or the error number. A file that cannot be synced (a pipe, a
// terminal) is not an error.
int sync_file(std::FILE* f) noexcept;

// Waits until the entries of a folder (a rename into it) are on the disk;
// returns 0 or the error number.
int sync_folder(const std::filesystem::path& folder) noexcept;

// A folder whose sync failed, and the error number.
struct folder_sync_failure {
    std::filesystem::path folder;
    int error = 0;
};

// Syncs each folder once (a folder named twice is synced at its first place),
// so that the names of the files put into them last; stops at the first
// failure and returns it, leaving the message to the caller.
std::optional<folder_sync_failure> sync_folders(const std::vector<std::filesystem::path>& folders);

}  // namespace zarbet
