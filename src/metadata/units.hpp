// Lookups in the unit table: the code of a unit word, and the conversion
// that a stored code stands for.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/met_config.hpp"
#include "metadata/unit_table.hpp"

namespace zarbet {

// The code a unit word selects within its group; empty when the group has
// no such word.
[[nodiscard]] constexpr std::string_view unit_code(unit_group group, std::string_view word) noexcept
{
    for (const unit_word& u : unit_words) {
        if (u.group == group && u.word == word) return u.code;
    }
    return {};
}

// The conversion to the table unit `to` of a value whose unit code is
// `code`; a code that the group does not list means the table unit itself.
template <std::size_t N>
[[nodiscard]] constexpr unit_conversion conversion_of(unit_group group, table_unit to,
                                                      const fixed_text<N>& code) noexcept
{
    for (const unit_word& u : unit_words) {
        if (u.group == group && u.to == to && code == u.code) return u.conversion;
    }
    return {};
}

// The rows of one word agree on its code, so that the first row found
// gives the code whatever table unit the quantity has.
[[nodiscard]] constexpr bool unit_codes_agree() noexcept
{
    for (const unit_word& a : unit_words) {
        if (unit_code(a.group, a.word) != a.code) return false;
    }
    return true;
}
static_assert(unit_codes_agree());

[[nodiscard]] constexpr double convert(const unit_conversion& conversion, double x) noexcept
{
    // Most columns come in the table unit: tested first, before any dispatch.
    if (conversion.form == conversion_form::none) return x;
    switch (conversion.form) {
        case conversion_form::none:
            break;
        case conversion_form::scale:
            return x * conversion.k;
        case conversion_form::shift:
            return x + conversion.k;
        case conversion_form::fahrenheit:
            return (x - 32.0) * 5.0 / 9.0;
        case conversion_form::fahrenheit_shift:
            return (x - 32.0) * 5.0 / 9.0 + conversion.k;
        case conversion_form::fahrenheit_difference:
            return x * 5.0 / 9.0;
    }
    return x;
}

}  // namespace zarbet
