#include "ingest/ingest_units.hpp"

#include <cstddef>
#include <utility>

#include "metadata/metadata_keys.hpp"

namespace zarbet {

namespace {

raw_source source_of(int col, int mxcol) noexcept
{
    if (col == absent_col) return {};
    if (col < 1 || col > mxcol) return {raw_source::outside};
    return {col - 1};
}

// Row I of the quantities, its conversion called directly: the row is a
// constant here, so that no call goes through a pointer.
template <std::size_t I>
void resolve_row(ingest_units& u, const met_config& g) noexcept
{
    constexpr const metadata_keys::quantity_row& q = metadata_keys::quantities[I];
    if constexpr (q.unit != nullptr) {
        constexpr auto conversion = q.unit->conversion;
        u.conversions[I] = conversion(g);
    } else {
        u.conversions[I] = unit_conversion{};
    }
    u.sources[I] = source_of(g.*q.raw, g.mxcol);
}

template <std::size_t... I>
void resolve_rows(ingest_units& u, const met_config& g, std::index_sequence<I...>) noexcept
{
    (resolve_row<I>(u, g), ...);
}

}  // namespace

void resolve_units(ingest_units& u, const met_config& g) noexcept
{
    resolve_rows(u, g, std::make_index_sequence<metadata_keys::quantity_count>{});
    u.temperature_kind = g.ttflag == "1" || g.ttflag == "2";
    u.precip_is_rate = g.prcp_flag == "1";
    u.precip2_is_rate = g.prcp2_flag == "1";
    u.snow_water_equivalent = g.sdflag1 == "2";
}

}  // namespace zarbet
