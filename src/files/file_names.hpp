// What a file name reaches: the name at the end of its links, the
// descriptor it stands for, and whether two names reach one file.
#pragma once

#include <filesystem>
#include <string>

namespace zarbet {

// The name at the end of the links of name, each followed whether what it
// names exists or not (at most 40, as the system follows).
std::filesystem::path followed_name(const std::filesystem::path& name);

// followed_name in its folder without links (canonical), when the folder
// exists: the file a name will be put in place as, however links to its
// folder change later.
std::filesystem::path placed_name(const std::filesystem::path& name);

// The open descriptor a name stands for: "-" and /dev/stdout are 1,
// /dev/stderr 2, /dev/fd/N and /proc/self/fd/N are N, also through links;
// -1 for any other name.
int descriptor_named(const std::string& name);

// Whether two names reach one regular file: files that exist by their
// identity (device and inode); names of files that do not exist yet by the
// identity of their folder and their final name, links followed. Devices
// and pipes are passed over: writing to them destroys no file. Two names of
// one descriptor (standard output) are one file, and a name of a
// descriptor is the regular file that descriptor is connected to.
bool same_file(const std::string& a, const std::string& b);

}  // namespace zarbet
