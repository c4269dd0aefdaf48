// Where each written value of a met record came from: one character per
// value of columns 5 to 34, kept per position in a table parallel to the
// met record table and set by the step that sets the value.
#pragma once

#include <array>
#include <cstddef>

#include "common/met_columns.hpp"
#include "common/row_table.hpp"

namespace zarbet {

enum class prov : char {
    observed = 'o',   // this record's raw column, converted or scaled
    derived = 'a',    // from observed values of this record or its neighbours
    persisted = 'p',  // the previous record's value
    defaulted = 'd',  // a fixed value of the rules
    replaced = 'r',   // out of range and replaced (the log has its block)
    modelled = 'm',   // a physical model
    gap = 'g',        // synthesised in a continuation gap
    kept = 'k',       // kept from the earlier met file
    missing = '-',    // the missing flag is written
};

// The codes in the order the summaries list them.
inline constexpr std::array<prov, 9> prov_codes{prov::observed,  prov::derived,   prov::modelled,
                                                prov::persisted, prov::defaulted, prov::replaced,
                                                prov::gap,       prov::kept,      prov::missing};

// Place of a code in prov_codes.
[[nodiscard]] constexpr std::size_t code_index(prov c) noexcept
{
    for (std::size_t k = 0; k < prov_codes.size(); ++k) {
        if (prov_codes[k] == c) return k;
    }
    return prov_codes.size() - 1;
}

[[nodiscard]] constexpr char code_char(prov c) noexcept
{
    return static_cast<char>(c);
}

// The coded columns: pressure (5) to aerosol (34), the values a record line
// writes after its time.
inline constexpr met_col prov_first = met_col::pressure;
inline constexpr met_col prov_last = met_col::aerosol;
inline constexpr int prov_ncol = number(prov_last) - number(prov_first) + 1;
static_assert(prov_ncol == 30);

// A value carried from the previous record: a carried missing flag stays
// missing.
[[nodiscard]] constexpr prov carried(prov previous) noexcept
{
    return previous == prov::missing ? prov::missing : prov::persisted;
}

// The codes of one record, addressed by column name (columns 5 to 34 only).
template <class T>
using basic_prov_row = column_row<T, prov_first>;

using prov_row = basic_prov_row<prov>;
using const_prov_row = basic_prov_row<const prov>;

// One position's codes: rows of prov_ncol bytes, sized once with the table.
// A new row of the codes is missing throughout.
struct prov_empty {
    static constexpr prov value = prov::missing;
};

class prov_table : public row_table<prov, prov_ncol, prov_empty> {
public:
    using row_table::row_table;

    // Record r (1-based).
    prov_row record(int r) noexcept { return prov_row(start_of(r)); }
    const_prov_row record(int r) const noexcept { return const_prov_row(start_of(r)); }
};

}  // namespace zarbet
