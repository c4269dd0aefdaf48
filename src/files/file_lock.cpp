/*
 * Tries locks without blocking in the system: an attempt returns at once as held, busy or
 * unsupported, and folder_lock alone repeats it, sleeping between attempts. There is no unlock
 * call, since closing the file or the descriptor releases its lock. A folder that cannot be locked
 * leaves handle_ at -1, and the constructor returns all the same.
 */
#include "files/file_lock.hpp"

#include <cerrno>
#include <chrono>
#include <thread>

#include "common/run_stop.hpp"
#include "common/stop_flag.hpp"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace zarbet {

#if defined(_WIN32)

lock_status try_lock_file(std::FILE* f, lock_kind kind) noexcept
{
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
    if (h == INVALID_HANDLE_VALUE) return lock_status::unsupported;
    OVERLAPPED at{};
    const DWORD how =
        (kind == lock_kind::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY;
    // The range starts at offset 0, from the zeroed OVERLAPPED, and has the largest length, so
    // bytes written later are covered too.
    if (LockFileEx(h, how, 0, MAXDWORD, MAXDWORD, &at)) return lock_status::held;
    return GetLastError() == ERROR_LOCK_VIOLATION ? lock_status::busy : lock_status::unsupported;
}

int empty_file(std::FILE* f) noexcept
{
    return _chsize_s(_fileno(f), 0);
}

folder_lock::folder_lock(const std::filesystem::path&, const stop_flag*) {}

folder_lock::~folder_lock() = default;

#elif defined(__unix__) || defined(__APPLE__)

// flock: the lock belongs to the open file description, so closing another
// descriptor of the same file keeps it (a record lock would be dropped).
lock_status try_lock_file(std::FILE* f, lock_kind kind) noexcept
{
    const int how = (kind == lock_kind::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (flock(fileno(f), how) == 0) return lock_status::held;
    return errno == EWOULDBLOCK ? lock_status::busy : lock_status::unsupported;
}

int empty_file(std::FILE* f) noexcept
{
    return ftruncate(fileno(f), 0) == 0 ? 0 : errno;
}

folder_lock::folder_lock(const std::filesystem::path& folder, const stop_flag* stop)
{
    // An empty path is the parent of a bare file name: the current folder. O_CLOEXEC keeps a
    // program started by exec from inheriting the descriptor, and with it the lock.
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            handle_ = fd;
            return;
        }
        if (errno != EWOULDBLOCK) break;
        // Another run claims names here; it holds the lock for moments.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The destructor does not run for a constructor that throws, so a stop has to close fd
        // here.
        try {
            if (stop != nullptr) stop->stop_if_raised();
        } catch (...) {
            close(fd);
            throw;
        }
    }
    close(fd);
}

folder_lock::~folder_lock()
{
    if (handle_ >= 0) close(handle_);
}

#else

lock_status try_lock_file(std::FILE*, lock_kind) noexcept
{
    return lock_status::unsupported;
}

int empty_file(std::FILE*) noexcept
{
    return ENOSYS;
}

folder_lock::folder_lock(const std::filesystem::path&, const stop_flag*) {}

folder_lock::~folder_lock() = default;

#endif

}  // namespace zarbet
