#include "files/file_owner.hpp"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zarbet {

#if defined(__unix__) || defined(__APPLE__)

void copy_owner(const std::filesystem::path& earlier, std::FILE* f) noexcept
{
    struct stat st {};
    if (stat(earlier.c_str(), &st) != 0) return;
    // Refused for an ordinary user who is not the earlier file's owner: the
    // new file is then that user's, as any new file would be.
    (void)fchown(fileno(f), st.st_uid, st.st_gid);
}

#else

void copy_owner(const std::filesystem::path&, std::FILE*) noexcept {}

#endif

}  // namespace zarbet
