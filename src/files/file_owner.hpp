// The owner and group of a file that a new one replaces: the one place where
// zarbet reads and sets file ownership, which standard C++ cannot.
#pragma once

#include <cstdio>
#include <filesystem>

namespace zarbet {

// Gives the open file f the owner and group of the file earlier. Only the
// superuser may give a file away; for others, and where the platform has no
// owners, the file keeps the owner and group it was created with.
void copy_owner(const std::filesystem::path& earlier, std::FILE* f) noexcept;

}  // namespace zarbet
