// Number syntax of every free-format and fixed-field read.
#pragma once

#include <string_view>

#include "common/text.hpp"

namespace zarbet {

// Separators of free-format input: blank, tab and comma.
[[nodiscard]] constexpr bool is_separator(char c) noexcept
{
    return c == ' ' || c == '\t' || c == ',';
}

// A line that starts, after spaces, with a character of a number (a
// digit, '-' or '.'; '/' as well): a record line, where the records of a
// position are counted or a record line follows them.
[[nodiscard]] constexpr bool looks_like_record(std::string_view line) noexcept
{
    const std::string_view rest = without_leading_spaces(line);
    return !rest.empty() && rest.front() >= '-' && rest.front() <= '9';
}

// Takes the next token of free-format text from the front of rest.
// Returns false when only separators are left.
bool next_token(std::string_view& rest, std::string_view& token) noexcept;

// A real number: optional sign, digits with or without a decimal point, and
// an optional exponent introduced by E or D. NaN, infinity and values beyond
// the range of an 8-byte real are rejected; values too small for it read 0.
bool parse_real(std::string_view text, double& value) noexcept;

// A whole number with an optional sign that fits a 4-byte integer.
bool parse_int(std::string_view text, int& value) noexcept;

// Text cut to a readable excerpt for an error message.
struct excerpt {
    char text[48];
    int size;
};
excerpt make_excerpt(std::string_view found) noexcept;

}  // namespace zarbet
