/*
 * Reduces the status of a name or a descriptor to device and inode, which hard links to one file
 * share; a failed call and a file that is not regular both give an empty result.
 */
#include "files/file_identity.hpp"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/stat.h>
#endif

namespace zarbet {

#if defined(__unix__) || defined(__APPLE__)

namespace {

std::optional<file_identity> regular(const struct stat& st)
{
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    return file_identity{static_cast<std::uintmax_t>(st.st_dev),
                         static_cast<std::uintmax_t>(st.st_ino)};
}

}  // namespace

std::optional<file_identity> regular_file_named(const std::string& name)
{
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return std::nullopt;
    return regular(st);
}

std::optional<file_identity> regular_file_of(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return regular(st);
}

#else

std::optional<file_identity> regular_file_named(const std::string&)
{
    // With no identity to compare, same_file never matches a descriptor with a file name here.
    return std::nullopt;
}

std::optional<file_identity> regular_file_of(int)
{
    return std::nullopt;
}

#endif

}  // namespace zarbet
