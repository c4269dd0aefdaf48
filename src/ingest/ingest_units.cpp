#include "ingest/ingest_units.hpp"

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
    using grp = unit_group;
    using to = table_unit;
    u.air_temperature = conversion_of(grp::temperature, to::celsius, g.tflag);
    u.dew_point = conversion_of(grp::temperature, to::celsius, g.dtflag);
    u.dew_point_depression = conversion_of(grp::temperature, to::celsius_difference, g.ddflag);
    u.pressure = conversion_of(grp::pressure, to::millibar, g.apflag);
    u.wind_speed = conversion_of(grp::speed, to::metre_per_second, g.wsflag);
    u.precip_rate = conversion_of(grp::rate, to::mm_per_hour, g.pflag);
    u.precip2_rate = conversion_of(grp::rate, to::mm_per_hour, g.p2flag);
    u.precip_amount = conversion_of(grp::length, to::millimetre, g.paflag);
    u.precip2_amount = conversion_of(grp::length, to::millimetre, g.pa2flag);
    u.cloud_height = {conversion_of(grp::height, to::kilometre, g.lcflag),
                      conversion_of(grp::height, to::kilometre, g.mcflag),
                      conversion_of(grp::height, to::kilometre, g.hcflag)};
    u.ground_temperature = conversion_of(grp::temperature, to::kelvin, g.stflag);
    u.snow_depth = conversion_of(grp::length, to::metre, g.sdflag2);
    u.density = conversion_of(grp::density, to::g_per_cm3, g.dflag);
    u.visibility = conversion_of(grp::visibility, to::kilometre, g.vdflag);
    u.particle_diameter = conversion_of(grp::diameter, to::millimetre, g.pdflag);
    u.temperature_kind = g.ttflag == "1" || g.ttflag == "2";
    u.precip_is_rate = g.prcp_flag == "1";
    u.precip2_is_rate = g.prcp2_flag == "1";
    u.snow_water_equivalent = g.sdflag1 == "2";
#define ZARBET_RESOLVE_SOURCE(name, in_ncols) u.raw.name = source_of(g.name, g.mxcol);
    ZARBET_RAW_COLUMNS(ZARBET_RESOLVE_SOURCE)
#undef ZARBET_RESOLVE_SOURCE
}

}  // namespace zarbet
