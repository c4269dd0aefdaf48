#include "metadata/word.hpp"

#include <cstddef>

namespace zarbet {

namespace {

bool is_gap(char c) noexcept
{
    return c == ' ' || c == '\t';
}

// Positions are 1-based; past the end of a the line holds blanks.
char at(std::string_view a, int i) noexcept
{
    return i >= 1 && static_cast<std::size_t>(i) <= a.size() ? a[static_cast<std::size_t>(i - 1)]
                                                             : ' ';
}

// Positions first to last of a, cut to len characters.
std::string_view cut(std::string_view a, int first, int last, int len) noexcept
{
    if (last < first || first < 1) return {};
    const auto from = static_cast<std::size_t>(first - 1);
    if (from >= a.size()) return {};
    std::size_t count = static_cast<std::size_t>(last - first + 1);
    if (count > static_cast<std::size_t>(len)) count = static_cast<std::size_t>(len);
    return a.substr(from, count);
}

}  // namespace

void word(std::string_view a, int n, std::string_view& w1, std::string_view& w2,
          std::string_view& w3)
{
    int i = 1;
    char c = at(a, 1);

    // The first word starts at position 1, even when that holds a blank.
    while (i <= n) {
        c = at(a, i);
        if (is_gap(c)) break;
        ++i;
    }
    w1 = cut(a, 1, i - 1, word_key_len);

    // The separator loop reads the character at i before moving on, and stops
    // at the end of the line: a word that never begins is the last character.
    const auto next_word = [&](int len) {
        while (is_gap(c)) {
            c = at(a, i);
            ++i;
            if (i > n) break;
        }
        const int s = i - 1;
        while (i <= n) {
            c = at(a, i);
            if (is_gap(c)) break;
            ++i;
        }
        return cut(a, s, i - 1, len);
    };
    w2 = next_word(word_value_len);
    w3 = next_word(word_unit_len);
}

}  // namespace zarbet
