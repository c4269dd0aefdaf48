// An observer of the met file's blocks as they are written: the head of each
// block and every record line with the provenance codes of its values.
// Nothing is observed when no tap is set.
#pragma once

#include <array>

#include "common/met_columns.hpp"
#include "common/position_site.hpp"
#include "common/provenance.hpp"

namespace zarbet {

class block_tap {
public:
    // A block of count records at site (its missing flag is the block's).
    virtual void begin_block(long long count, const position_site& site) = 0;
    // One record line and the codes of its columns 5 to 34; a record
    // without codes (an empty row) counts as observed throughout.
    virtual void record(const_met_row row, const_prov_row codes) = 0;

protected:
    block_tap() = default;
    block_tap(const block_tap&) = default;
    block_tap& operator=(const block_tap&) = default;
    ~block_tap() = default;
};

// An observer of the raw values a range rule of ingestion replaces (code r):
// row of the position's table (from 1), column and the value as read, in
// the table's unit. Nothing is observed when none is set.
class replacement_tap {
public:
    virtual void replaced(int row, met_col col, double raw) = 0;

protected:
    replacement_tap() = default;
    replacement_tap(const replacement_tap&) = default;
    replacement_tap& operator=(const replacement_tap&) = default;
    ~replacement_tap() = default;
};

// The codes of a record line whose values all came one way.
[[nodiscard]] constexpr std::array<prov, prov_ncol> codes_all(prov code) noexcept
{
    std::array<prov, prov_ncol> row{};
    for (prov& c : row) c = code;
    return row;
}
inline constexpr std::array<prov, prov_ncol> kept_codes = codes_all(prov::kept);

}  // namespace zarbet
