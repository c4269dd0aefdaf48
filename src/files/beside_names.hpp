// Names of the files a run writes beside a final name: the temporary that
// takes its place and the log a stopped run keeps. Such a name is the
// final name and a suffix; when that would be longer than a file name may
// be, the final name is cut and a hash of the whole name marks which name
// it was cut from, so that a name that fits has a temporary that fits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zarbet {

// The longest file name (one component of a path) in bytes, as the common
// file systems allow.
inline constexpr std::size_t longest_file_name = 255;

// The file name (no folder) name + suffix, or, when that is longer than
// longest_file_name, the first bytes of name (cut at a character of UTF-8),
// '~', eight hexadecimal digits of a hash of name, and suffix.
std::string name_beside(std::string_view name, std::string_view suffix);

// The part of the temporaries of name before their eight random digits:
// name_beside(name, ".tmp-" and eight digits) without the digits.
std::string temporary_stem(std::string_view name);

// The suffix of a temporary's name before its eight random digits.
inline constexpr std::string_view temporary_tag = ".tmp-";
inline constexpr std::size_t temporary_digits = 8;

// The suffix of the log that a stopped run keeps beside its final name.
inline constexpr std::string_view failed_log_suffix = ".failed";

}  // namespace zarbet
