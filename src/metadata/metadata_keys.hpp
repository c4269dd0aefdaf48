// The keys of the metadata file: those of the file and the site, read into
// a value of the run's configuration, and the quantity keys, which name a raw
// column and its unit. Data only; datatrans carries out the entries.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "common/met_columns.hpp"
#include "common/met_config.hpp"
#include "metadata/unit_table.hpp"
#include "metadata/units.hpp"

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

// The unit of a raw quantity, once: the group of its unit words, the table
// unit its column is converted to (named in the warnings), where its code
// is kept and the conversion the kept code stands for. The metadata
// translation and its checks read the first three, ingestion the last.
struct quantity_unit {
    unit_group group;
    table_unit to;
    code_setter set;
    unit_conversion (*conversion)(const met_config&);
};

template <auto Field, unit_group G, table_unit T>
constexpr quantity_unit unit_kept_in() noexcept
{
    return {G, T, &set_code<Field>,
            [](const met_config& g) noexcept { return conversion_of(G, T, g.*Field); }};
}
template <unit_group G, table_unit T>
constexpr quantity_unit unit_not_kept() noexcept
{
    return {G, T, &drop_code, [](const met_config&) noexcept { return unit_conversion{}; }};
}

namespace units_of {
using ug = unit_group;
using tu = table_unit;
inline constexpr quantity_unit air_temperature =
    unit_kept_in<&gb::tflag, ug::temperature, tu::celsius>();
inline constexpr quantity_unit maximum_temperature = unit_not_kept<ug::temperature, tu::celsius>();
inline constexpr quantity_unit period = unit_not_kept<ug::period, tu::recorded>();
inline constexpr quantity_unit dew_point =
    unit_kept_in<&gb::dtflag, ug::temperature, tu::celsius>();
inline constexpr quantity_unit dew_point_depression =
    unit_kept_in<&gb::ddflag, ug::temperature, tu::celsius_difference>();
inline constexpr quantity_unit pressure = unit_kept_in<&gb::apflag, ug::pressure, tu::millibar>();
inline constexpr quantity_unit wind_speed =
    unit_kept_in<&gb::wsflag, ug::speed, tu::metre_per_second>();
inline constexpr quantity_unit precip_rate = unit_kept_in<&gb::pflag, ug::rate, tu::mm_per_hour>();
inline constexpr quantity_unit precip2_rate =
    unit_kept_in<&gb::p2flag, ug::rate, tu::mm_per_hour>();
inline constexpr quantity_unit precip_amount =
    unit_kept_in<&gb::paflag, ug::length, tu::millimetre>();
inline constexpr quantity_unit precip2_amount =
    unit_kept_in<&gb::pa2flag, ug::length, tu::millimetre>();
inline constexpr quantity_unit low_height = unit_kept_in<&gb::lcflag, ug::height, tu::kilometre>();
inline constexpr quantity_unit mid_height = unit_kept_in<&gb::mcflag, ug::height, tu::kilometre>();
inline constexpr quantity_unit high_height = unit_kept_in<&gb::hcflag, ug::height, tu::kilometre>();
inline constexpr quantity_unit ground_temperature =
    unit_kept_in<&gb::stflag, ug::temperature, tu::kelvin>();
inline constexpr quantity_unit snow_depth = unit_kept_in<&gb::sdflag2, ug::length, tu::metre>();
inline constexpr quantity_unit density = unit_kept_in<&gb::dflag, ug::density, tu::g_per_cm3>();
inline constexpr quantity_unit visibility =
    unit_kept_in<&gb::vdflag, ug::visibility, tu::kilometre>();
inline constexpr quantity_unit particle_diameter =
    unit_kept_in<&gb::pdflag, ug::diameter, tu::millimetre>();
}  // namespace units_of

// The raw quantities, one row each: the key that names its raw column, the
// name the warnings give it, that column, its unit and the met column it
// fills. The key table, the unit resolution of ingestion and the column
// checks read them; a new quantity is a row here plus its ingestion rule.
enum class quantity : unsigned char {
    pressure,
    humidity,
    wind_speed,
    low_amount,
    mid_amount,
    high_amount,
    ground_temperature,
    air_temperature,
    dew_point,
    dew_point_depression,
    precip_rate,
    precip_amount,
    precip2_rate,
    precip2_amount,
    low_height,
    mid_height,
    high_height,
    snow_depth,
    density,
    visibility,
    particle_diameter,
};

struct quantity_row {
    quantity id;
    std::string_view key;  // the key that names its column
    std::string_view name;
    int gb::*raw;
    const quantity_unit* unit;  // none: read as written, no unit word
    met_col met;
};

inline constexpr std::array quantities{
    quantity_row{quantity::pressure, "EDCS_AC_ATMOSPHERIC_PRESSURE", "air pressure", &gb::ap_col,
                 &units_of::pressure, met_col::pressure},
    quantity_row{quantity::humidity, "EDCS_AC_RELATIVE_HUMIDITY", "relative humidity", &gb::rh_col,
                 nullptr, met_col::humidity},
    quantity_row{quantity::wind_speed, "EDCS_AC_WIND_SPEED", "wind speed", &gb::ws_col,
                 &units_of::wind_speed, met_col::wind_speed},
    quantity_row{quantity::low_amount, "EDCS_AC_CLOUD_COVER_FRACTION_LOW", "low cloud amount",
                 &gb::lcld_col, nullptr, met_col::low_amount},
    quantity_row{quantity::mid_amount, "EDCS_AC_CLOUD_COVER_FRACTION_MIDDLE", "middle cloud amount",
                 &gb::mcld_col, nullptr, met_col::mid_amount},
    quantity_row{quantity::high_amount, "EDCS_AC_CLOUD_COVER_FRACTION_HIGH", "high cloud amount",
                 &gb::hcld_col, nullptr, met_col::high_amount},
    quantity_row{quantity::ground_temperature, "EDCS_AC_SOIL_TEMPERATURE_SURFACE_LAYER",
                 "ground temperature", &gb::tsoil_col, &units_of::ground_temperature,
                 met_col::ground_temp},
    quantity_row{quantity::air_temperature, "EDCS_AC_AIR_TEMPERATURE", "air temperature",
                 &gb::tmp_col, &units_of::air_temperature, met_col::temperature},
    quantity_row{quantity::dew_point, "EDCS_AC_DEWPOINT_TEMPERATURE", "dew point", &gb::dt_col,
                 &units_of::dew_point, met_col::humidity},
    quantity_row{quantity::dew_point_depression, "EDCS_AC_DEWPOINT_DEPRESSION",
                 "dew point depression", &gb::dd_col, &units_of::dew_point_depression,
                 met_col::humidity},
    quantity_row{quantity::precip_rate, "EDCS_AC_PRECIPITATION_RATE", "precipitation rate",
                 &gb::prcp_col, &units_of::precip_rate, met_col::precip},
    quantity_row{quantity::precip_amount, "EDCS_AC_PRECIPITATION_ACCUMULATED",
                 "accumulated precipitation", &gb::pa_col, &units_of::precip_amount,
                 met_col::precip},
    quantity_row{quantity::precip2_rate, "EDCS_AC_PRECIPITATION_RATE_SNOW",
                 "snow precipitation rate", &gb::prcp2_col, &units_of::precip2_rate,
                 met_col::precip2},
    quantity_row{quantity::precip2_amount, "EDCS_AC_PRECIPITATION_ACCUMULATED_SNOW",
                 "accumulated snow", &gb::pa2_col, &units_of::precip2_amount, met_col::precip2},
    quantity_row{quantity::low_height, "EDCS_AC_CLOUD_BASE_HEIGHT_LOW_LEVEL",
                 "low cloud base height", &gb::lhgt_col, &units_of::low_height,
                 met_col::low_height},
    quantity_row{quantity::mid_height, "EDCS_AC_CLOUD_BASE_HEIGHT_MIDDLE_LEVEL",
                 "middle cloud base height", &gb::mhgt_col, &units_of::mid_height,
                 met_col::mid_height},
    quantity_row{quantity::high_height, "EDCS_AC_CLOUD_BASE_HEIGHT_HIGH_LEVEL",
                 "high cloud base height", &gb::hhgt_col, &units_of::high_height,
                 met_col::high_height},
    quantity_row{quantity::snow_depth, "EDCS_AC_PRECIPITATION_SNOW_DEPTH", "snow depth",
                 &gb::sndepth_col, &units_of::snow_depth, met_col::snow_depth},
    quantity_row{quantity::density, "EDCS_AC_DENSITY_MATERIAL", "material density", &gb::denmat_col,
                 &units_of::density, met_col::snow_density},
    quantity_row{quantity::visibility, "VISIBILITY_DISTANCE", "visibility distance",
                 &gb::visdis_col, &units_of::visibility, met_col::visibility},
    quantity_row{quantity::particle_diameter, "PRECIPITATION_DIAMETER", "particle diameter",
                 &gb::precdiam_col, &units_of::particle_diameter, met_col::particle_diameter},
};

inline constexpr std::size_t quantity_count = quantities.size();

[[nodiscard]] constexpr const quantity_row& row_of(quantity q) noexcept
{
    return quantities[static_cast<std::size_t>(q)];
}

// Each row stands at its own index, so that row_of needs no search.
static_assert([] {
    for (std::size_t i = 0; i < quantities.size(); ++i) {
        if (static_cast<std::size_t>(quantities[i].id) != i) return false;
    }
    return true;
}());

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
    const quantity_unit* unit = nullptr;  // when it has a unit word
    fixed_text<1> gb::*kind = nullptr;
    std::string_view kind_code = {};
};

constexpr quantity_key qk(std::string_view key, int gb::*col)
{
    return {key, col, rule::always};
}
constexpr quantity_key qk(std::string_view key, int gb::*col, const quantity_unit& unit)
{
    return {key, col, rule::always, &unit};
}

// The key of a row, read as always: its column and unit from the row.
constexpr quantity_key qk(quantity q)
{
    const quantity_row& r = row_of(q);
    return {r.key, r.raw, rule::always, r.unit};
}
// Another rule or key for a row's column and unit.
constexpr quantity_key qk(quantity q, rule how, fixed_text<1> gb::*kind = nullptr,
                          std::string_view kind_code = {}, std::string_view key = {})
{
    const quantity_row& r = row_of(q);
    return {key.empty() ? r.key : key, r.raw, how, r.unit, kind, kind_code};
}

using qt = quantity;

inline constexpr std::array quantity_keys{
    qk("EDCS_AC_DAY_OF_YEAR", &gb::jday_col),
    qk("EDCS_AC_HOUR_OF_DAY", &gb::hr_col),
    qk("EDCS_AC_MINUTE_OF_HOUR", &gb::m_col),
    qk(qt::pressure, rule::millibar_unless),
    qk(qt::air_temperature, rule::first_kind, &gb::ttflag, "1"),
    qk(qt::air_temperature, rule::while_no_kind, &gb::ttflag, "2", "EDCS_AC_AIR_TEMPERATURE_MEAN"),
    quantity_key{"EDCS_AC_AIR_TEMPERATURE_MINIMUM", &gb::tmp1_col, rule::while_no_kind,
                 &units_of::air_temperature, &gb::ttflag},
    quantity_key{"EDCS_AC_AIR_TEMPERATURE_MAXIMUM", &gb::tmp2_col, rule::while_no_kind,
                 &units_of::maximum_temperature, &gb::ttflag},
    quantity_key{"EDCS_AC_AIR_TEMPERATURE_MINIMUM_PERIOD", &gb::tmp1_col, rule::period_of,
                 &units_of::period},
    quantity_key{"EDCS_AC_AIR_TEMPERATURE_MAXIMUM_PERIOD", &gb::tmp2_col, rule::period_of,
                 &units_of::period},
    qk(qt::humidity),
    qk(qt::dew_point),
    qk(qt::dew_point_depression),
    qk(qt::wind_speed),
    qk("EDCS_AC_WIND_DIRECTION", &gb::wd_col),
    qk(qt::precip_rate, rule::own_kind, &gb::prcp_flag, "1"),
    qk("EDCS_AC_PRECIPITATION_TYPE", &gb::pt_col),
    qk(qt::precip_amount, rule::while_no_kind, &gb::prcp_flag, "3"),
    qk(qt::precip2_rate, rule::own_kind, &gb::prcp2_flag, "1"),
    qk("EDCS_AC_PRECIPITATION_TYPE_SNOW", &gb::pt2_col),
    qk(qt::precip2_amount, rule::while_no_kind, &gb::prcp2_flag, "3"),
    qk(qt::low_amount),
    qk("EDCS_AC_CLOUD_LOW_TYPE", &gb::lct_col),
    qk(qt::low_height),
    qk(qt::mid_amount),
    qk("EDCS_AC_CLOUD_MIDDLE_TYPE", &gb::mct_col),
    qk(qt::mid_height),
    qk(qt::high_amount),
    qk("EDCS_AC_CLOUD_HIGH_TYPE", &gb::hct_col),
    qk(qt::high_height),
    qk("RADIATION_SOLAR_GLOBAL", &gb::tsol_col),
    qk("EDCS_AC_RADIATION_SOLAR_DIRECT", &gb::dirsol_col),
    qk("EDCS_AC_RADIATION_SOLAR_DIFFUSED", &gb::difsol_col),
    qk("RADIATION_SOLAR_REFLECTED", &gb::upsol_col),
    qk("EDCS_AC_RADIATION_HEAT_FLUX_INFRARED", &gb::ir_col),
    qk("RADIATION_HEAT_FLUX_INFRARED_REFLECTED", &gb::irup_col),
    // The elevation key names the zenith-angle column.
    qk("EDCS_AC_ANGLE_ELEVATION_SOLAR_HORIZONTAL", &gb::zen_col),
    qk("EDCS_AC_ANGLE_AZIMUTH_SOLAR_TRUE_NORTH", &gb::az_col),
    qk(qt::ground_temperature),
    qk(qt::snow_depth, rule::always, &gb::sdflag1, "1"),
    qk(qt::snow_depth, rule::while_no_kind, &gb::sdflag1, "2",
       "EDCS_AC_PRECIPITATION_SNOW_DEPTH_EQUIVALENT"),
    qk(qt::density),
    qk(qt::particle_diameter),
    qk(qt::visibility),
    qk("VISIBILITY_TYPE", &gb::vistype_col),
};

// Every row's key is in the key table, for the row's column and unit.
static_assert([] {
    for (const quantity_row& r : quantities) {
        bool found = false;
        for (const quantity_key& k : quantity_keys) {
            found = found || (k.key == r.key && k.col == r.raw && k.unit == r.unit);
        }
        if (!found) return false;
    }
    return true;
}());

}  // namespace zarbet::metadata_keys
