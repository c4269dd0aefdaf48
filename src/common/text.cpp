/*
 * Formats quoted words and numbers for messages, and finds the candidate closest to a word by
 * running edit_distance, with case folded, against each one.
 */
#include "common/text.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

namespace zarbet {

namespace {

char folded(char c, bool fold) noexcept
{
    return fold && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string quoted_text(std::string_view s)
{
    std::string q;
    q.reserve(s.size() + 2);
    q.push_back('\'');
    q.append(s);
    q.push_back('\'');
    return q;
}

std::string shortest_text(double v)
{
    char buf[32];
    // The longest such text of a double has 24 characters, as -2.2250738585072014e-308 has, so 32
    // bytes hold it and r.ec needs no check.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string degrees_text(double v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 10);
    return std::string(buf, r.ptr);
}

std::size_t edit_distance(std::string_view a, std::string_view b, bool fold_case)
{
    // One row of the distance table, reused.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // diag keeps the previous row's value at j - 1, which row[j - 1] has already lost. For
        // "ab" and "b" the row goes from 0 1 to 1 1 and then to 2 1: distance 1.
        std::size_t diag = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            const bool same = folded(a[i - 1], fold_case) == folded(b[j - 1], fold_case);
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

std::string_view nearest_word(std::string_view word, std::span<const std::string_view> candidates)
{
    std::string_view best;
    std::size_t best_distance = 0;
    for (const std::string_view c : candidates) {
        const std::size_t d = edit_distance(word, c, true);
        // An empty best means that no candidate has been taken yet; best_distance counts only
        // after that.
        if (best.empty() || d < best_distance) {
            best = c;
            best_distance = d;
        }
    }
    return best;
}

}  // namespace zarbet
