/*
 * Pushes written files and folder entries to storage, with one implementation per platform chosen
 * at compile time. The sync calls return 0 or an errno value, and sync_folders stops at the first
 * folder that fails. On other platforms they do nothing and report success.
 */
#include "common/file_sync.hpp"

#include <algorithm>
#include <cerrno>
#include <cstddef>

#if defined(_WIN32)
#include <io.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zarbet {

#if defined(_WIN32)

void start_writeback(std::FILE*, long long) noexcept {}

int sync_file(std::FILE* f) noexcept
{
    return _commit(_fileno(f)) == 0 ? 0 : errno;
}

int sync_folder(const std::filesystem::path&) noexcept
{
    return 0;  // a rename is durable once the call returns
}

#elif defined(__unix__) || defined(__APPLE__)

void start_writeback(std::FILE* f, long long from) noexcept
{
#if defined(__linux__)
    // Asks only to start; the sync at the end waits for what is left.
    (void)sync_file_range(fileno(f), from, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)f;
    (void)from;
#endif
}

namespace {

bool cannot_be_synced(int err) noexcept
{
    // These codes say that the target does not support syncing, which counts as success instead of
    // failing the caller.
    return err == EINVAL || err == EROFS || err == ENOTSUP;
}

}  // namespace

int sync_file(std::FILE* f) noexcept
{
    // fsync covers only what has left the stdio buffer, so the caller has to flush f first.
    if (fsync(fileno(f)) == 0 || cannot_be_synced(errno)) return 0;
    return errno;
}

int sync_folder(const std::filesystem::path& folder) noexcept
{
    // The parent path of a bare file name is empty and means the current folder.
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    // Settled before close, which may overwrite errno.
    const int rc = fsync(fd) == 0 || cannot_be_synced(errno) ? 0 : errno;
    close(fd);
    return rc;
}

#else

void start_writeback(std::FILE*, long long) noexcept {}

int sync_file(std::FILE*) noexcept
{
    return 0;
}

int sync_folder(const std::filesystem::path&) noexcept
{
    return 0;
}

#endif

std::optional<folder_sync_failure> sync_folders(const std::vector<std::filesystem::path>& folders)
{
    for (std::size_t i = 0; i < folders.size(); ++i) {
        // Only earlier entries are searched: in {a, b, a} the third is found at index 0 and
        // skipped.
        const auto seen = folders.begin() + static_cast<std::ptrdiff_t>(i);
        if (std::find(folders.begin(), seen, folders[i]) != seen) continue;
        if (const int err = sync_folder(folders[i]); err != 0) {
            return folder_sync_failure{folders[i], err};
        }
    }
    return std::nullopt;
}

}  // namespace zarbet
