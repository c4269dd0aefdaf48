// The identity of a regular file (its device and inode), by name or by an
// open descriptor: the one place where zarbet asks the system what a
// descriptor is connected to, which standard C++ cannot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zarbet {

struct file_identity {
    std::uintmax_t device = 0, inode = 0;
    friend bool operator==(const file_identity&, const file_identity&) = default;
};

// The regular file that name reaches, links followed; none for a name of
// no file or of anything else (a folder, a pipe, a device).
std::optional<file_identity> regular_file_named(const std::string& name);

// The regular file that the open descriptor fd is connected to (standard
// output redirected to a file); none for a closed descriptor, a terminal,
// a pipe or a device.
std::optional<file_identity> regular_file_of(int fd);

}  // namespace zarbet
