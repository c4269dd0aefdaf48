// Exclusive locks on open files: the one place where zarbet uses the
// platform's file interface beyond standard C++, which has no file locks.
#pragma once

#include <cstdio>

namespace zarbet {

enum class lock_status {
    held,         // this process holds the lock until the file is closed
    busy,         // another process holds a lock on the file
    unsupported,  // the file system cannot lock this file
};

// Takes an exclusive lock on the whole of an open file without waiting.
lock_status try_lock_file(std::FILE* f) noexcept;

// Cuts an open file to 0 bytes; returns 0 or the error number.
int empty_file(std::FILE* f) noexcept;

}  // namespace zarbet
