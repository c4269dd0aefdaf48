#include "ingest/ingest_units.hpp"

#include "metadata/metadata_keys.hpp"

namespace zarbet {

namespace {

raw_source source_of(int col, int mxcol) noexcept
{
    if (col == absent_col) return {};
    if (col < 1 || col > mxcol) return {raw_source::outside};
    return {col - 1};
}

}  // namespace

void resolve_units(ingest_units& u, const met_config& g) noexcept
{
    namespace q = metadata_keys::units_of;
    u.air_temperature = q::air_temperature.conversion(g);
    u.dew_point = q::dew_point.conversion(g);
    u.dew_point_depression = q::dew_point_depression.conversion(g);
    u.pressure = q::pressure.conversion(g);
    u.wind_speed = q::wind_speed.conversion(g);
    u.precip_rate = q::precip_rate.conversion(g);
    u.precip2_rate = q::precip2_rate.conversion(g);
    u.precip_amount = q::precip_amount.conversion(g);
    u.precip2_amount = q::precip2_amount.conversion(g);
    u.cloud_height = {q::low_height.conversion(g), q::mid_height.conversion(g),
                      q::high_height.conversion(g)};
    u.ground_temperature = q::ground_temperature.conversion(g);
    u.snow_depth = q::snow_depth.conversion(g);
    u.density = q::density.conversion(g);
    u.visibility = q::visibility.conversion(g);
    u.particle_diameter = q::particle_diameter.conversion(g);
    u.temperature_kind = g.ttflag == "1" || g.ttflag == "2";
    u.precip_is_rate = g.prcp_flag == "1";
    u.precip2_is_rate = g.prcp2_flag == "1";
    u.snow_water_equivalent = g.sdflag1 == "2";
#define ZARBET_RESOLVE_SOURCE(name, in_ncols) u.raw.name = source_of(g.name, g.mxcol);
    ZARBET_RAW_COLUMNS(ZARBET_RESOLVE_SOURCE)
#undef ZARBET_RESOLVE_SOURCE
}

}  // namespace zarbet
