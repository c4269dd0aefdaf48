// An observer of the met file's blocks as they are written: the head of each
// block and every record line, with the provenance code of each value when
// one is known. Nothing is observed when no tap is set.
#pragma once

#include "common/met_columns.hpp"
#include "common/position_site.hpp"

namespace zarbet {

// Codes of columns 5 to 34 of one record line, one byte each.
inline constexpr int coded_first = 5;
inline constexpr int coded_count = 30;

// The same code for every value of a record line.
struct uniform_codes {
    unsigned char c[coded_count];
};
[[nodiscard]] constexpr uniform_codes codes_all(unsigned char code) noexcept
{
    uniform_codes u{};
    for (unsigned char& x : u.c) x = code;
    return u;
}
inline constexpr uniform_codes kept_codes = codes_all('k');
inline constexpr uniform_codes gap_codes = codes_all('g');

class block_tap {
public:
    // A block of count records at site (its missing flag is the block's).
    virtual void begin_block(long long count, const position_site& site) = 0;
    // One record line; codes holds the codes of columns 5 to 34, or is
    // nullptr when none are known (every value counts as observed).
    virtual void record(const_met_row row, const unsigned char* codes) = 0;

protected:
    block_tap() = default;
    block_tap(const block_tap&) = default;
    block_tap& operator=(const block_tap&) = default;
    ~block_tap() = default;
};

}  // namespace zarbet
