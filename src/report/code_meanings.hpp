// What each provenance code means, as the counts table explains it.
#pragma once

#include <array>
#include <string_view>

#include "report/station_report.hpp"

namespace zarbet::page_parts {

// In the order of prov_codes.
inline constexpr std::array<std::string_view, ncode_slots> code_meanings{
    "observed",
    "derived from observed values",
    "modelled",
    "persisted from the previous record",
    "default",
    "replaced: out of range, or set to 0 at night",
    "synthesised in a continuation gap",
    "kept from the earlier met file",
    "missing flag written",
};
static_assert(prov_codes[2] == prov::modelled && prov_codes[8] == prov::missing);

}  // namespace zarbet::page_parts
