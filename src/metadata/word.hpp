// Splits one metadata line into its first three words.
#pragma once

#include <string_view>

namespace zarbet {

// Field lengths of the three words: key, value, unit.
inline constexpr int word_key_len = 100;
inline constexpr int word_value_len = 10;
inline constexpr int word_unit_len = 100;

// a: the line; n: the number of its positions to consider (the length
// without trailing blanks, at least 1). Each word is cut to its field length.
void word(std::string_view a, int n, std::string_view& w1, std::string_view& w2,
          std::string_view& w3);

}  // namespace zarbet
