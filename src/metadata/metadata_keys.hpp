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
#include "metadata/word.hpp"

namespace zarbet::metadata_keys {

using gb = met_config;
using zarbet::quantity;
using zarbet::quantity_count;

// The raw file's counts of header and subheader lines, read by the
// translation itself.
inline constexpr std::string_view header_lines_key = "NHRD_LINES";
inline constexpr std::string_view subheader_lines_key = "NSUBHRD_LINES";

// Widths of the fixed value fields: a column number, a fixed real.
inline constexpr int column_width = 4;
inline constexpr int fixed_width = 8;

enum class real_form { fixed, free };

// The characters of a real key's value that are read.
[[nodiscard]] constexpr int width_of(real_form form) noexcept
{
    return form == real_form::fixed ? fixed_width : word_value_len;
}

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
void set_code(met_config& config, std::string_view code)
{
    (config.*Field).set(code);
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
            [](const met_config& config) noexcept { return conversion_of(G, T, config.*Field); }};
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

// The raw columns of the configuration, one row each: the key that names
// it, the name the warnings give it, its field of met_config, its unit, the
// met column it fills and whether it counts toward ncols. The key table,
// the column-count check, the unit resolution of ingestion and the column
// checks read them; a new raw column is a field of met_config plus its row
// here (and its ingestion rule).

// Whether a raw column counts toward ncols, the highest index among them.
enum class in_ncols : bool { no, yes };

struct quantity_row {
    quantity id;
    std::string_view key;  // the key that names its column
    std::string_view name;
    const quantity_unit* unit;  // none: read as written, no unit word
    met_col met;
    in_ncols counted = in_ncols::yes;
};

using qt = quantity;
using mc = met_col;

inline constexpr std::array quantities{
    // The first year line gives the year of the data, a later one this column.
    quantity_row{qt::year, "EDCS_AC_YEAR_COMMON_ERA", "year", nullptr, mc::year},
    quantity_row{qt::day, "EDCS_AC_DAY_OF_YEAR", "day of the year", nullptr, mc::day},
    quantity_row{qt::hour, "EDCS_AC_HOUR_OF_DAY", "hour", nullptr, mc::hour},
    quantity_row{qt::minute, "EDCS_AC_MINUTE_OF_HOUR", "minute", nullptr, mc::minute},
    quantity_row{qt::pressure, "EDCS_AC_ATMOSPHERIC_PRESSURE", "air pressure", &units_of::pressure,
                 mc::pressure},
    quantity_row{qt::air_temperature, "EDCS_AC_AIR_TEMPERATURE", "air temperature",
                 &units_of::air_temperature, mc::temperature},
    quantity_row{qt::min_temperature, "EDCS_AC_AIR_TEMPERATURE_MINIMUM", "minimum air temperature",
                 &units_of::air_temperature, mc::temperature, in_ncols::no},
    quantity_row{qt::max_temperature, "EDCS_AC_AIR_TEMPERATURE_MAXIMUM", "maximum air temperature",
                 &units_of::maximum_temperature, mc::temperature, in_ncols::no},
    quantity_row{qt::humidity, "EDCS_AC_RELATIVE_HUMIDITY", "relative humidity", nullptr,
                 mc::humidity},
    quantity_row{qt::dew_point, "EDCS_AC_DEWPOINT_TEMPERATURE", "dew point", &units_of::dew_point,
                 mc::humidity, in_ncols::no},
    quantity_row{qt::dew_point_depression, "EDCS_AC_DEWPOINT_DEPRESSION", "dew point depression",
                 &units_of::dew_point_depression, mc::humidity, in_ncols::no},
    quantity_row{qt::wind_speed, "EDCS_AC_WIND_SPEED", "wind speed", &units_of::wind_speed,
                 mc::wind_speed},
    quantity_row{qt::wind_direction, "EDCS_AC_WIND_DIRECTION", "wind direction", nullptr,
                 mc::wind_direction},
    quantity_row{qt::precip_rate, "EDCS_AC_PRECIPITATION_RATE", "precipitation rate",
                 &units_of::precip_rate, mc::precip},
    quantity_row{qt::precip_amount, "EDCS_AC_PRECIPITATION_ACCUMULATED",
                 "accumulated precipitation", &units_of::precip_amount, mc::precip},
    quantity_row{qt::precip_type, "EDCS_AC_PRECIPITATION_TYPE", "precipitation type", nullptr,
                 mc::precip_type},
    quantity_row{qt::precip2_rate, "EDCS_AC_PRECIPITATION_RATE_SNOW", "snow precipitation rate",
                 &units_of::precip2_rate, mc::precip2},
    quantity_row{qt::precip2_amount, "EDCS_AC_PRECIPITATION_ACCUMULATED_SNOW", "accumulated snow",
                 &units_of::precip2_amount, mc::precip2},
    quantity_row{qt::precip2_type, "EDCS_AC_PRECIPITATION_TYPE_SNOW", "snow precipitation type",
                 nullptr, mc::precip2_type},
    quantity_row{qt::low_amount, "EDCS_AC_CLOUD_COVER_FRACTION_LOW", "low cloud amount", nullptr,
                 mc::low_amount},
    quantity_row{qt::low_height, "EDCS_AC_CLOUD_BASE_HEIGHT_LOW_LEVEL", "low cloud base height",
                 &units_of::low_height, mc::low_height},
    quantity_row{qt::low_type, "EDCS_AC_CLOUD_LOW_TYPE", "low cloud type", nullptr, mc::low_type},
    quantity_row{qt::mid_amount, "EDCS_AC_CLOUD_COVER_FRACTION_MIDDLE", "middle cloud amount",
                 nullptr, mc::mid_amount},
    quantity_row{qt::mid_height, "EDCS_AC_CLOUD_BASE_HEIGHT_MIDDLE_LEVEL",
                 "middle cloud base height", &units_of::mid_height, mc::mid_height},
    quantity_row{qt::mid_type, "EDCS_AC_CLOUD_MIDDLE_TYPE", "middle cloud type", nullptr,
                 mc::mid_type},
    quantity_row{qt::high_amount, "EDCS_AC_CLOUD_COVER_FRACTION_HIGH", "high cloud amount", nullptr,
                 mc::high_amount},
    quantity_row{qt::high_height, "EDCS_AC_CLOUD_BASE_HEIGHT_HIGH_LEVEL", "high cloud base height",
                 &units_of::high_height, mc::high_height},
    quantity_row{qt::high_type, "EDCS_AC_CLOUD_HIGH_TYPE", "high cloud type", nullptr,
                 mc::high_type},
    quantity_row{qt::sw_total, "RADIATION_SOLAR_GLOBAL", "total shortwave radiation", nullptr,
                 mc::sw_total},
    quantity_row{qt::sw_direct, "EDCS_AC_RADIATION_SOLAR_DIRECT", "direct shortwave radiation",
                 nullptr, mc::sw_direct},
    quantity_row{qt::sw_diffuse, "EDCS_AC_RADIATION_SOLAR_DIFFUSED", "diffuse shortwave radiation",
                 nullptr, mc::sw_diffuse},
    quantity_row{qt::sw_up, "RADIATION_SOLAR_REFLECTED", "reflected shortwave radiation", nullptr,
                 mc::sw_up},
    quantity_row{qt::ir_down, "EDCS_AC_RADIATION_HEAT_FLUX_INFRARED", "downwelling infrared",
                 nullptr, mc::ir_down},
    quantity_row{qt::ir_up, "RADIATION_HEAT_FLUX_INFRARED_REFLECTED", "upwelling infrared", nullptr,
                 mc::ir_up},
    // The elevation key names the zenith-angle column.
    quantity_row{qt::zenith, "EDCS_AC_ANGLE_ELEVATION_SOLAR_HORIZONTAL", "solar zenith angle",
                 nullptr, mc::zenith},
    quantity_row{qt::azimuth, "EDCS_AC_ANGLE_AZIMUTH_SOLAR_TRUE_NORTH", "solar azimuth", nullptr,
                 mc::azimuth},
    quantity_row{qt::snow_depth, "EDCS_AC_PRECIPITATION_SNOW_DEPTH", "snow depth",
                 &units_of::snow_depth, mc::snow_depth},
    quantity_row{qt::ground_temperature, "EDCS_AC_SOIL_TEMPERATURE_SURFACE_LAYER",
                 "ground temperature", &units_of::ground_temperature, mc::ground_temp},
    quantity_row{qt::visibility, "VISIBILITY_DISTANCE", "visibility distance",
                 &units_of::visibility, mc::visibility},
    quantity_row{qt::visibility_type, "VISIBILITY_TYPE", "visibility type", nullptr, mc::aerosol},
    quantity_row{qt::density, "EDCS_AC_DENSITY_MATERIAL", "material density", &units_of::density,
                 mc::snow_density},
    quantity_row{qt::particle_diameter, "PRECIPITATION_DIAMETER", "particle diameter",
                 &units_of::particle_diameter, mc::particle_diameter},
};

static_assert(quantities.size() == quantity_count);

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
    quantity col;  // for period_of: the quantity whose period this is
    rule how;
    const quantity_unit* unit = nullptr;  // when it has a unit word
    fixed_text<1> gb::*kind = nullptr;
    std::string_view kind_code = {};
};

// The key of a row, read as always: its column and unit from the row.
constexpr quantity_key qk(quantity q)
{
    const quantity_row& r = row_of(q);
    return {r.key, r.id, rule::always, r.unit};
}
// Another rule or key for a row's column and unit.
constexpr quantity_key qk(quantity q, rule how, fixed_text<1> gb::*kind = nullptr,
                          std::string_view kind_code = {}, std::string_view key = {})
{
    const quantity_row& r = row_of(q);
    return {key.empty() ? r.key : key, r.id, how, r.unit, kind, kind_code};
}

inline constexpr std::array quantity_keys{
    qk(qt::day),
    qk(qt::hour),
    qk(qt::minute),
    qk(qt::pressure, rule::millibar_unless),
    qk(qt::air_temperature, rule::first_kind, &gb::ttflag, "1"),
    qk(qt::air_temperature, rule::while_no_kind, &gb::ttflag, "2", "EDCS_AC_AIR_TEMPERATURE_MEAN"),
    qk(qt::min_temperature, rule::while_no_kind, &gb::ttflag),
    qk(qt::max_temperature, rule::while_no_kind, &gb::ttflag),
    quantity_key{"EDCS_AC_AIR_TEMPERATURE_MINIMUM_PERIOD", qt::min_temperature, rule::period_of,
                 &units_of::period},
    quantity_key{"EDCS_AC_AIR_TEMPERATURE_MAXIMUM_PERIOD", qt::max_temperature, rule::period_of,
                 &units_of::period},
    qk(qt::humidity),
    qk(qt::dew_point),
    qk(qt::dew_point_depression),
    qk(qt::wind_speed),
    qk(qt::wind_direction),
    qk(qt::precip_rate, rule::own_kind, &gb::prcp_flag, "1"),
    qk(qt::precip_type),
    qk(qt::precip_amount, rule::while_no_kind, &gb::prcp_flag, "3"),
    qk(qt::precip2_rate, rule::own_kind, &gb::prcp2_flag, "1"),
    qk(qt::precip2_type),
    qk(qt::precip2_amount, rule::while_no_kind, &gb::prcp2_flag, "3"),
    qk(qt::low_amount),
    qk(qt::low_type),
    qk(qt::low_height),
    qk(qt::mid_amount),
    qk(qt::mid_type),
    qk(qt::mid_height),
    qk(qt::high_amount),
    qk(qt::high_type),
    qk(qt::high_height),
    qk(qt::sw_total),
    qk(qt::sw_direct),
    qk(qt::sw_diffuse),
    qk(qt::sw_up),
    qk(qt::ir_down),
    qk(qt::ir_up),
    qk(qt::zenith),
    qk(qt::azimuth),
    qk(qt::ground_temperature),
    qk(qt::snow_depth, rule::always, &gb::sdflag1, "1"),
    qk(qt::snow_depth, rule::while_no_kind, &gb::sdflag1, "2",
       "EDCS_AC_PRECIPITATION_SNOW_DEPTH_EQUIVALENT"),
    qk(qt::density),
    qk(qt::particle_diameter),
    qk(qt::visibility),
    qk(qt::visibility_type),
};

// Every row's key is in the key table, for the row's column and unit; the
// year's is read by the translation itself.
static_assert([] {
    for (const quantity_row& r : quantities) {
        bool found = r.id == quantity::year;
        for (const quantity_key& k : quantity_keys) {
            found = found || (k.key == r.key && k.col == r.id && k.unit == r.unit);
        }
        if (!found) return false;
    }
    return true;
}());

}  // namespace zarbet::metadata_keys
