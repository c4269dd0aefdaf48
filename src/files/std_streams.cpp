/*
 * Works on POSIX descriptors directly: the low three have to be filled before the run opens other
 * files, and a stream gets a duplicate of its own, so closing it leaves the original descriptor
 * open. Elsewhere nothing is reserved and the library's own stdout and stderr are handed out.
 */
#include "files/std_streams.hpp"

#include <cerrno>

#if defined(_WIN32)
#include <io.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zarbet {

#if defined(__unix__) || defined(__APPLE__)

void reserve_standard_descriptors() noexcept
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Read-only: a write to it fails as a write to a closed one does.
        const int got = open("/dev/null", O_RDONLY);
        // open returns the lowest free number, normally fd itself, which must then stay open to
        // hold the place.
        if (got >= 0 && got != fd) {
            dup2(got, fd);
            close(got);
        }
    }
}

std::FILE* open_descriptor_stream(int fd) noexcept
{
    if (fd == 1) std::fflush(stdout);
    const int mode = fcntl(fd, F_GETFL);
    if (mode == -1) return nullptr;
    if ((mode & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;  // a closed descriptor, reserved, or one open for reading
        return nullptr;
    }
    const int copy = dup(fd);
    if (copy < 0) return nullptr;
    std::FILE* f = fdopen(copy, "wb");
    if (f == nullptr) {
        const int err = errno;
        close(copy);
        errno = err;
        return nullptr;
    }
    // Descriptor 1 is redirected last: the copy keeps the old file, which already has the text
    // flushed above.
    if (fd == 1 && dup2(2, 1) < 0) {
        const int err = errno;
        std::fclose(f);
        errno = err;
        return nullptr;
    }
    return f;
}

#else

void reserve_standard_descriptors() noexcept {}

std::FILE* open_descriptor_stream(int fd) noexcept
{
    if (fd == 1) return stdout;
    if (fd == 2) return stderr;
    errno = EBADF;
    return nullptr;
}

#endif

}  // namespace zarbet
