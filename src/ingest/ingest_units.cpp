/*
 * Resolves the configuration into an ingest_units: a walk over the quantity table fetches units
 * and columns through member pointers, and a macro list does the same column lookup for the raw
 * columns.
 */
#include "ingest/ingest_units.hpp"

#include <cstddef>

#include "metadata/metadata_keys.hpp"

namespace zarbet {

namespace {

raw_source source_of(int col, int mxcol) noexcept
{
    // Tested before the range, so that a column not configured gives absent, not outside. With
    // mxcol 12, column 12 becomes index 11 and column 13 outside.
    if (col == absent_col) return {};
    if (col < 1 || col > mxcol) return {raw_source::outside};
    return {col - 1};
}

}  // namespace

void resolve_units(ingest_units& u, const met_config& g) noexcept
{
    for (std::size_t i = 0; i < metadata_keys::quantity_count; ++i) {
        const metadata_keys::quantity_row& q = metadata_keys::quantities[i];
        u.conversions[i] = q.unit != nullptr ? q.unit->conversion(g) : unit_conversion{};
        u.sources[i] = source_of(g.*q.raw, g.mxcol);
    }
    u.temperature_kind = g.ttflag == "1" || g.ttflag == "2";
    u.precip_is_rate = g.prcp_flag == "1";
    u.precip2_is_rate = g.prcp2_flag == "1";
    u.snow_water_equivalent = g.sdflag1 == "2";
#define ZARBET_RESOLVE_SOURCE(name, in_ncols) u.raw.name = source_of(g.name, g.mxcol);
    ZARBET_RAW_COLUMNS(ZARBET_RESOLVE_SOURCE)
#undef ZARBET_RESOLVE_SOURCE
}

}  // namespace zarbet
