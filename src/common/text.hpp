// Small text helpers of messages and line reads: blanks cut from the ends of
// a field, a word quoted in a message, a number as the shortest text that
// reads back as it, and the spelling distance that finds the word meant.
//
// A blank is a space or a tab. The functions named "spaces" drop spaces
// only: a file whose fields are padded with spaces keeps its tabs there.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zarbet {

[[nodiscard]] constexpr bool is_blank(char c) noexcept
{
    return c == ' ' || c == '\t';
}

// The text without blanks (spaces and tabs) at the front, at the end, or
// at either end.
[[nodiscard]] constexpr std::string_view without_leading_blanks(std::string_view s) noexcept
{
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
}
[[nodiscard]] constexpr std::string_view without_trailing_blanks(std::string_view s) noexcept
{
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}
[[nodiscard]] constexpr std::string_view trimmed(std::string_view s) noexcept
{
    return without_trailing_blanks(without_leading_blanks(s));
}

// The same for spaces only: a tab is kept.
[[nodiscard]] constexpr std::string_view without_leading_spaces(std::string_view s) noexcept
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}
[[nodiscard]] constexpr std::string_view without_trailing_spaces(std::string_view s) noexcept
{
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}
[[nodiscard]] constexpr std::string_view trimmed_spaces(std::string_view s) noexcept
{
    return without_trailing_spaces(without_leading_spaces(s));
}

// s in single quotes, as a message names a word, a value or an argument.
[[nodiscard]] std::string quoted_text(std::string_view s);

// The shortest text that reads back as v.
[[nodiscard]] std::string shortest_text(double v);

// A latitude or longitude of a site line, cut to ten decimals when read:
// ten significant digits.
[[nodiscard]] std::string degrees_text(double v);

// Levenshtein distance; fold_case compares letters without their case.
[[nodiscard]] std::size_t edit_distance(std::string_view a, std::string_view b,
                                        bool fold_case = false);

// The candidate nearest to word by edit distance (case folded); the first
// of equally near ones; empty when there are none.
[[nodiscard]] std::string_view nearest_word(std::string_view word,
                                            std::span<const std::string_view> candidates);

}  // namespace zarbet
