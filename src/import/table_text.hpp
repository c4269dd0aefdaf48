// The text of a table: fields split at a delimiter (comma, semicolon, tab
// or runs of blanks), quoted fields, numbers with a decimal point or, when
// the delimiter is not a comma, a decimal comma, and the words of a
// missing value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/text.hpp"

namespace zarbet::import {

// Whether a and b are the same text but for the case of ASCII letters.
[[nodiscard]] constexpr bool same_letters(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// ' ' stands for runs of blanks and tabs.
inline constexpr char blank_delimiter = ' ';

// Splits line into fields. Quoted fields ("a, b" and "say ""hi""") lose
// their quotes; scratch holds the unquoted text, so the views stay valid
// until the next call with the same scratch. Blanks around a field are
// dropped.
void split_fields(std::string_view line, char delimiter, std::vector<std::string_view>& fields,
                  std::string& scratch);

// How a cell reads as a number.
enum class cell_value : unsigned char { number, missing, text };

struct number_rules {
    bool decimal_comma = false;              // the delimiter is not a comma
    std::vector<std::string> missing_words;  // --missing VALUE
    std::vector<double> missing_numbers;     // those that are numbers
};

// Adds a --missing word to rules, and its number when it is one.
void add_missing(number_rules& rules, std::string_view word);

// Empty cells, NA, NaN, NAN, nan, null, NULL and the --missing words are
// missing, and so is a number equal to a --missing number (-999.0 when -999
// is missing); comma_seen is set when a decimal comma was read.
cell_value read_cell(std::string_view cell, const number_rules& rules, double& value,
                     bool& comma_seen);

// The delimiter that splits both lines into the same number (2 or more) of
// fields: tab, semicolon, comma, then blanks; '\0' when none does.
char common_delimiter(std::string_view header, std::string_view data);

}  // namespace zarbet::import
