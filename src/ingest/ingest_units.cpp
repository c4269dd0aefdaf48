#include "ingest/ingest_units.hpp"

#include <cstddef>
#include <utility>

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

// The conversion of a row's unit, called directly: no call goes through
// the unit's pointer. A row without a unit (nullptr) has none. Chosen by
// the unit as a template argument, since under the null sanitizer an
// address compared with nullptr is no constant.
template <const metadata_keys::quantity_unit* Unit>
struct unit_of_row {
    static unit_conversion conversion(const met_config& config) noexcept
    {
        constexpr auto convert = Unit->conversion;
        return convert(config);
    }
};
template <>
struct unit_of_row<nullptr> {
    static unit_conversion conversion(const met_config&) noexcept { return {}; }
};

template <std::size_t I>
void resolve_row(ingest_units& units, const met_config& config) noexcept
{
    constexpr const metadata_keys::quantity_row& q = metadata_keys::quantities[I];
    units.conversions[I] = unit_of_row<q.unit>::conversion(config);
    units.sources[I] = source_of(config.col(q.id), config.mxcol);
}

template <std::size_t... I>
void resolve_rows(ingest_units& units, const met_config& config, std::index_sequence<I...>) noexcept
{
    (resolve_row<I>(units, config), ...);
}

}  // namespace

void resolve_units(ingest_units& units, const met_config& config) noexcept
{
    resolve_rows(units, config, std::make_index_sequence<metadata_keys::quantity_count>{});
    units.temperature_kind = config.ttflag == "1" || config.ttflag == "2";
    units.precip_is_rate = config.prcp_flag == "1";
    units.precip2_is_rate = config.prcp2_flag == "1";
    units.snow_water_equivalent = config.sdflag1 == "2";
}

}  // namespace zarbet
