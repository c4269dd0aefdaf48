/*
 * Takes a whole-file exclusive lock and cuts a file to 0 bytes, through whichever of three
 * platform branches is compiled: Windows, Unix and macOS, or a fallback that answers unsupported
 * and ENOSYS. Both calls work on the descriptor under the FILE, so they neither flush nor reset
 * its stdio buffer.
 */
#include "driver/file_lock.hpp"

#include <cerrno>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zarbet {

#if defined(_WIN32)

lock_status try_lock_file(std::FILE* f) noexcept
{
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
    if (h == INVALID_HANDLE_VALUE) return lock_status::unsupported;
    OVERLAPPED at{};
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                   &at)) {
        return lock_status::held;
    }
    return GetLastError() == ERROR_LOCK_VIOLATION ? lock_status::busy : lock_status::unsupported;
}

int empty_file(std::FILE* f) noexcept
{
    return _chsize_s(_fileno(f), 0);
}

#elif defined(__unix__) || defined(__APPLE__)

lock_status try_lock_file(std::FILE* f) noexcept
{
    // A POSIX record lock belongs to the process: closing any descriptor of the same file in this
    // process drops it.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;  // to the end of the file, however it grows
    if (fcntl(fileno(f), F_SETLK, &whole) == 0) return lock_status::held;
    // POSIX lets a refused lock report either error, so both mean busy.
    return errno == EACCES || errno == EAGAIN ? lock_status::busy : lock_status::unsupported;
}

int empty_file(std::FILE* f) noexcept
{
    return ftruncate(fileno(f), 0) == 0 ? 0 : errno;
}

#else

lock_status try_lock_file(std::FILE*) noexcept
{
    return lock_status::unsupported;
}

int empty_file(std::FILE*) noexcept
{
    return ENOSYS;
}

#endif

}  // namespace zarbet
