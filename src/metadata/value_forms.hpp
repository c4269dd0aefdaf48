// The forms in which a metadata value word is read. A value that is not a
// number of its form ends the run with a read error naming the key.
#pragma once

#include <string_view>

#include "common/text_io.hpp"

namespace zarbet {

// int(w): a whole number from the first w characters, blanks ignored.
int read_int_field(text_reader& meta, std::string_view key, std::string_view value, int w);

// fixed: a real from the first 8 characters, with two implied decimals
// when it has no decimal point.
double read_fixed_field(text_reader& meta, std::string_view key, std::string_view value);

// free: the first free-format real anywhere in the value word.
double read_free_field(text_reader& meta, std::string_view key, std::string_view value);

}  // namespace zarbet
