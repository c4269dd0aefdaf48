/*
 * Multiplies the system's page count by its page size, where sysconf offers both.
 */
#include "driver/machine_memory.hpp"

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace zarbet {

std::uint64_t physical_memory() noexcept
{
#if defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page > 0) {
        // Widened before multiplying, since the product can exceed a 32-bit long.
        return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
    }
#endif
    return 0;
}

}  // namespace zarbet
