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

// The conversion of a row's unit, called directly: no call goes through
// the unit's pointer. A row without a unit (nullptr) has none. Chosen by
// the unit as a template argument, since under the null sanitizer an
// address compared with nullptr is no constant.
template <const metadata_keys::quantity_unit* Unit>
struct unit_of_row {
    static unit_conversion conversion(const met_config& g) noexcept
    {
        constexpr auto convert = Unit->conversion;
        return convert(g);
    }
};
template <>
struct unit_of_row<nullptr> {
    static unit_conversion conversion(const met_config&) noexcept { return {}; }
};

template <std::size_t I>
void resolve_row(ingest_units& u, const met_config& g) noexcept
{
    constexpr const metadata_keys::quantity_row& q = metadata_keys::quantities[I];
    u.conversions[I] = unit_of_row<q.unit>::conversion(g);
    u.sources[I] = source_of(g.col(q.id), g.mxcol);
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
