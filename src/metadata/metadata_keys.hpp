// The keys of the metadata file: those of the file and the site, read into
// a value of the run's configuration, and the quantity keys, which name a raw
// column and its unit. Data only; datatrans carries out the entries.
#pragma once

#include <array>
#include <string_view>

#include "common/met_config.hpp"
#include "metadata/unit_table.hpp"

namespace zarbet::metadata_keys {

using gb = met_config;

enum class real_form { fixed, free };

struct real_key {
    std::string_view key;
    real_form form;
    double gb::*var;
    std::string_view scaled_unit;  // the one unit word that scales the value
    double factor;
};

inline constexpr std::array real_keys{
    real_key{"EDCS_AC_SPATIAL_GEODETIC_LATITUDE", real_form::fixed, &gb::lat, {}, 1.0},
    real_key{"EDCS_AC_SPATIAL_GEODETIC_LONGITUDE", real_form::fixed, &gb::mlong, {}, 1.0},
    real_key{"EDCS_CC_TERRAIN_ELEVATION", real_form::fixed, &gb::elev, "EDCS_UNITS_FOOT", 0.3048},
    real_key{"GMT-LOCAL_TIME", real_form::free, &gb::timeoffset, {}, 1.0},
    real_key{"TIME_STEP", real_form::free, &gb::timstep, "EDCS_UNITS_MINUTE", 0.016666666666666666},
    real_key{"MISSING_FLAG", real_form::free, &gb::mflag, {}, 1.0},
    real_key{"INSTRUMENT_HEIGHT", real_form::free, &gb::iheight, "EDCS_UNITS_FOOT", 0.3048},
};

struct int_key {
    std::string_view key;
    int width;
    int gb::*var;
};

inline constexpr std::array int_keys{
    int_key{"NO_OBSERVATIONS", 8, &gb::nlines},
    int_key{"NO_DATA_COLUMNS", 4, &gb::mxcol},
    int_key{"NO_POSITIONS", 5, &gb::ndatpos},
    int_key{"EDCS_AC_AVERAGING_PERIOD", 4, &gb::ave_period},
};

// Sets one unit code of the configuration.
using code_setter = void (*)(met_config&, std::string_view);
template <auto Field>
void set_code(met_config& c, std::string_view code)
{
    (c.*Field).set(code);
}
// The unit words of the maximum temperature and of the periods are checked
// but kept nowhere: no stage converts by them.
inline void drop_code(met_config&, std::string_view) {}

// Quantity keys: each names the raw column of a quantity and, by its unit
// word, the unit code; the rule says when the line is read and what it sets.

enum class rule {
    always,          // column; kind code (if any) and unit code when named
    first_kind,      // column; kind and unit code only while no kind is recorded
    own_kind,        // column; kind and unit code unless this kind is recorded
    while_no_kind,   // read only while no kind is recorded; then as always
    period_of,       // fixed value dropped; unit code when the column is named
    millibar_unless  // column; code "mb", then the unit code
};

struct quantity_key {
    std::string_view key;
    int gb::*col;  // for period_of: the column whose period this is
    rule how;
    unit_group units{};  // the group of its unit words, when it has a unit code
    code_setter unit = nullptr;
    fixed_text<1> gb::*kind = nullptr;
    std::string_view kind_code = {};
};

constexpr quantity_key qk(std::string_view key, int gb::*col)
{
    return {key, col, rule::always};
}
constexpr quantity_key qk(std::string_view key, int gb::*col, unit_group units, code_setter unit)
{
    return {key, col, rule::always, units, unit};
}

using ut = unit_group;

inline constexpr std::array quantity_keys{
    qk("EDCS_AC_DAY_OF_YEAR", &gb::jday_col),
    qk("EDCS_AC_HOUR_OF_DAY", &gb::hr_col),
    qk("EDCS_AC_MINUTE_OF_HOUR", &gb::m_col),
    quantity_key{"EDCS_AC_ATMOSPHERIC_PRESSURE", &gb::ap_col, rule::millibar_unless, ut::pressure,
                 &set_code<&gb::apflag>},
    quantity_key{"EDCS_AC_AIR_TEMPERATURE", &gb::tmp_col, rule::first_kind, ut::temperature,
                 &set_code<&gb::tflag>, &gb::ttflag, "1"},
    quantity_key{"EDCS_AC_AIR_TEMPERATURE_MEAN", &gb::tmp_col, rule::while_no_kind, ut::temperature,
                 &set_code<&gb::tflag>, &gb::ttflag, "2"},
    quantity_key{"EDCS_AC_AIR_TEMPERATURE_MINIMUM", &gb::tmp1_col, rule::while_no_kind,
                 ut::temperature, &set_code<&gb::tflag>, &gb::ttflag},
    quantity_key{"EDCS_AC_AIR_TEMPERATURE_MAXIMUM", &gb::tmp2_col, rule::while_no_kind,
                 ut::temperature, &drop_code, &gb::ttflag},
    quantity_key{"EDCS_AC_AIR_TEMPERATURE_MINIMUM_PERIOD", &gb::tmp1_col, rule::period_of,
                 ut::period, &drop_code},
    quantity_key{"EDCS_AC_AIR_TEMPERATURE_MAXIMUM_PERIOD", &gb::tmp2_col, rule::period_of,
                 ut::period, &drop_code},
    qk("EDCS_AC_RELATIVE_HUMIDITY", &gb::rh_col),
    qk("EDCS_AC_DEWPOINT_TEMPERATURE", &gb::dt_col, ut::temperature, &set_code<&gb::dtflag>),
    qk("EDCS_AC_DEWPOINT_DEPRESSION", &gb::dd_col, ut::temperature, &set_code<&gb::ddflag>),
    qk("EDCS_AC_WIND_SPEED", &gb::ws_col, ut::speed, &set_code<&gb::wsflag>),
    qk("EDCS_AC_WIND_DIRECTION", &gb::wd_col),
    quantity_key{"EDCS_AC_PRECIPITATION_RATE", &gb::prcp_col, rule::own_kind, ut::rate,
                 &set_code<&gb::pflag>, &gb::prcp_flag, "1"},
    qk("EDCS_AC_PRECIPITATION_TYPE", &gb::pt_col),
    quantity_key{"EDCS_AC_PRECIPITATION_ACCUMULATED", &gb::pa_col, rule::while_no_kind, ut::length,
                 &set_code<&gb::paflag>, &gb::prcp_flag, "3"},
    quantity_key{"EDCS_AC_PRECIPITATION_RATE_SNOW", &gb::prcp2_col, rule::own_kind, ut::rate,
                 &set_code<&gb::p2flag>, &gb::prcp2_flag, "1"},
    qk("EDCS_AC_PRECIPITATION_TYPE_SNOW", &gb::pt2_col),
    quantity_key{"EDCS_AC_PRECIPITATION_ACCUMULATED_SNOW", &gb::pa2_col, rule::while_no_kind,
                 ut::length, &set_code<&gb::pa2flag>, &gb::prcp2_flag, "3"},
    qk("EDCS_AC_CLOUD_COVER_FRACTION_LOW", &gb::lcld_col),
    qk("EDCS_AC_CLOUD_LOW_TYPE", &gb::lct_col),
    qk("EDCS_AC_CLOUD_BASE_HEIGHT_LOW_LEVEL", &gb::lhgt_col, ut::height, &set_code<&gb::lcflag>),
    qk("EDCS_AC_CLOUD_COVER_FRACTION_MIDDLE", &gb::mcld_col),
    qk("EDCS_AC_CLOUD_MIDDLE_TYPE", &gb::mct_col),
    qk("EDCS_AC_CLOUD_BASE_HEIGHT_MIDDLE_LEVEL", &gb::mhgt_col, ut::height, &set_code<&gb::mcflag>),
    qk("EDCS_AC_CLOUD_COVER_FRACTION_HIGH", &gb::hcld_col),
    qk("EDCS_AC_CLOUD_HIGH_TYPE", &gb::hct_col),
    qk("EDCS_AC_CLOUD_BASE_HEIGHT_HIGH_LEVEL", &gb::hhgt_col, ut::height, &set_code<&gb::hcflag>),
    qk("RADIATION_SOLAR_GLOBAL", &gb::tsol_col),
    qk("EDCS_AC_RADIATION_SOLAR_DIRECT", &gb::dirsol_col),
    qk("EDCS_AC_RADIATION_SOLAR_DIFFUSED", &gb::difsol_col),
    qk("RADIATION_SOLAR_REFLECTED", &gb::upsol_col),
    qk("EDCS_AC_RADIATION_HEAT_FLUX_INFRARED", &gb::ir_col),
    qk("RADIATION_HEAT_FLUX_INFRARED_REFLECTED", &gb::irup_col),
    // The elevation key names the zenith-angle column.
    qk("EDCS_AC_ANGLE_ELEVATION_SOLAR_HORIZONTAL", &gb::zen_col),
    qk("EDCS_AC_ANGLE_AZIMUTH_SOLAR_TRUE_NORTH", &gb::az_col),
    qk("EDCS_AC_SOIL_TEMPERATURE_SURFACE_LAYER", &gb::tsoil_col, ut::temperature,
       &set_code<&gb::stflag>),
    quantity_key{"EDCS_AC_PRECIPITATION_SNOW_DEPTH", &gb::sndepth_col, rule::always, ut::length,
                 &set_code<&gb::sdflag2>, &gb::sdflag1, "1"},
    quantity_key{"EDCS_AC_PRECIPITATION_SNOW_DEPTH_EQUIVALENT", &gb::sndepth_col,
                 rule::while_no_kind, ut::length, &set_code<&gb::sdflag2>, &gb::sdflag1, "2"},
    qk("EDCS_AC_DENSITY_MATERIAL", &gb::denmat_col, ut::density, &set_code<&gb::dflag>),
    qk("PRECIPITATION_DIAMETER", &gb::precdiam_col, ut::diameter, &set_code<&gb::pdflag>),
    qk("VISIBILITY_DISTANCE", &gb::visdis_col, ut::visibility, &set_code<&gb::vdflag>),
    qk("VISIBILITY_TYPE", &gb::vistype_col),
};

}  // namespace zarbet::metadata_keys
