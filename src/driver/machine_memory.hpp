// The memory of the machine: the one place where zarbet asks the system
// for it, which standard C++ cannot.
#pragma once

#include <cstdint>

namespace zarbet {

// The bytes of physical memory; 0 when the system does not tell.
std::uint64_t physical_memory() noexcept;

}  // namespace zarbet
