// The standard descriptors as files of a run: the one place where zarbet
// duplicates and reserves descriptors, which standard C++ cannot.
#pragma once

#include <cstdio>

namespace zarbet {

// Reserves standard input, output and error when the run was started with
// one of them closed, so that no file of the run takes its number: a closed
// standard output stays one that cannot be written (a write error).
void reserve_standard_descriptors() noexcept;

// A stream that writes to the open descriptor fd in place, at the position
// and with the mode that descriptor has; nullptr (errno set) when fd is not
// open. For standard output, what the run would print there goes to
// standard error from now on, so that the stream holds the file alone.
std::FILE* open_descriptor_stream(int fd) noexcept;

}  // namespace zarbet
