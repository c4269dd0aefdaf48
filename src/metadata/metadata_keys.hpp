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

// The raw columns of the configuration, one row each: the key that names
// it, the name the warnings give it, its field of met_config, its unit, the
// met column it fills and whether it counts toward ncols. The key table,
// the column-count check, the unit resolution of ingestion and the column
// checks read them; a new raw column is a field of met_config plus its row
// here (and its ingestion rule).
enum class quantity : unsigned char {
    year,
    day,
    hour,
    minute,
    pressure,
    air_temperature,
    min_temperature,
    max_temperature,
    humidity,
    dew_point,
    dew_point_depression,
    wind_speed,
    wind_direction,
    precip_rate,
    precip_amount,
    precip_type,
    precip2_rate,
    precip2_amount,
    precip2_type,
    low_amount,
    low_height,
    low_type,
    mid_amount,
    mid_height,
    mid_type,
    high_amount,
    high_height,
    high_type,
    sw_total,
    sw_direct,
    sw_diffuse,
    sw_up,
    ir_down,
    ir_up,
    zenith,
    azimuth,
    snow_depth,
    ground_temperature,
    visibility,
    visibility_type,
    density,
    particle_diameter,
};

// Whether a raw column counts toward ncols, the highest index among them.
enum class in_ncols : bool { no, yes };

struct quantity_row {
    quantity id;
    std::string_view key;  // the key that names its column
    std::string_view name;
    int gb::*raw;
    const quantity_unit* unit;  // none: read as written, no unit word
    met_col met;
    in_ncols counted = in_ncols::yes;
};

using qt = quantity;
using mc = met_col;

inline constexpr std::array quantities{
    // The first year line gives the year of the data, a later one this column.
    quantity_row{qt::year, "EDCS_AC_YEAR_COMMON_ERA", "year", &gb::y_col, nullptr, mc::year},
    quantity_row{qt::day, "EDCS_AC_DAY_OF_YEAR", "day of the year", &gb::jday_col, nullptr,
                 mc::day},
    quantity_row{qt::hour, "EDCS_AC_HOUR_OF_DAY", "hour", &gb::hr_col, nullptr, mc::hour},
    quantity_row{qt::minute, "EDCS_AC_MINUTE_OF_HOUR", "minute", &gb::m_col, nullptr, mc::minute},
    quantity_row{qt::pressure, "EDCS_AC_ATMOSPHERIC_PRESSURE", "air pressure", &gb::ap_col,
                 &units_of::pressure, mc::pressure},
    quantity_row{qt::air_temperature, "EDCS_AC_AIR_TEMPERATURE", "air temperature", &gb::tmp_col,
                 &units_of::air_temperature, mc::temperature},
    quantity_row{qt::min_temperature, "EDCS_AC_AIR_TEMPERATURE_MINIMUM", "minimum air temperature",
                 &gb::tmp1_col, &units_of::air_temperature, mc::temperature, in_ncols::no},
    quantity_row{qt::max_temperature, "EDCS_AC_AIR_TEMPERATURE_MAXIMUM", "maximum air temperature",
                 &gb::tmp2_col, &units_of::maximum_temperature, mc::temperature, in_ncols::no},
    quantity_row{qt::humidity, "EDCS_AC_RELATIVE_HUMIDITY", "relative humidity", &gb::rh_col,
                 nullptr, mc::humidity},
    quantity_row{qt::dew_point, "EDCS_AC_DEWPOINT_TEMPERATURE", "dew point", &gb::dt_col,
                 &units_of::dew_point, mc::humidity, in_ncols::no},
    quantity_row{qt::dew_point_depression, "EDCS_AC_DEWPOINT_DEPRESSION", "dew point depression",
                 &gb::dd_col, &units_of::dew_point_depression, mc::humidity, in_ncols::no},
    quantity_row{qt::wind_speed, "EDCS_AC_WIND_SPEED", "wind speed", &gb::ws_col,
                 &units_of::wind_speed, mc::wind_speed},
    quantity_row{qt::wind_direction, "EDCS_AC_WIND_DIRECTION", "wind direction", &gb::wd_col,
                 nullptr, mc::wind_direction},
    quantity_row{qt::precip_rate, "EDCS_AC_PRECIPITATION_RATE", "precipitation rate", &gb::prcp_col,
                 &units_of::precip_rate, mc::precip},
    quantity_row{qt::precip_amount, "EDCS_AC_PRECIPITATION_ACCUMULATED",
                 "accumulated precipitation", &gb::pa_col, &units_of::precip_amount, mc::precip},
    quantity_row{qt::precip_type, "EDCS_AC_PRECIPITATION_TYPE", "precipitation type", &gb::pt_col,
                 nullptr, mc::precip_type},
    quantity_row{qt::precip2_rate, "EDCS_AC_PRECIPITATION_RATE_SNOW", "snow precipitation rate",
                 &gb::prcp2_col, &units_of::precip2_rate, mc::precip2},
    quantity_row{qt::precip2_amount, "EDCS_AC_PRECIPITATION_ACCUMULATED_SNOW", "accumulated snow",
                 &gb::pa2_col, &units_of::precip2_amount, mc::precip2},
    quantity_row{qt::precip2_type, "EDCS_AC_PRECIPITATION_TYPE_SNOW", "snow precipitation type",
                 &gb::pt2_col, nullptr, mc::precip2_type},
    quantity_row{qt::low_amount, "EDCS_AC_CLOUD_COVER_FRACTION_LOW", "low cloud amount",
                 &gb::lcld_col, nullptr, mc::low_amount},
    quantity_row{qt::low_height, "EDCS_AC_CLOUD_BASE_HEIGHT_LOW_LEVEL", "low cloud base height",
                 &gb::lhgt_col, &units_of::low_height, mc::low_height},
    quantity_row{qt::low_type, "EDCS_AC_CLOUD_LOW_TYPE", "low cloud type", &gb::lct_col, nullptr,
                 mc::low_type},
    quantity_row{qt::mid_amount, "EDCS_AC_CLOUD_COVER_FRACTION_MIDDLE", "middle cloud amount",
                 &gb::mcld_col, nullptr, mc::mid_amount},
    quantity_row{qt::mid_height, "EDCS_AC_CLOUD_BASE_HEIGHT_MIDDLE_LEVEL",
                 "middle cloud base height", &gb::mhgt_col, &units_of::mid_height, mc::mid_height},
    quantity_row{qt::mid_type, "EDCS_AC_CLOUD_MIDDLE_TYPE", "middle cloud type", &gb::mct_col,
                 nullptr, mc::mid_type},
    quantity_row{qt::high_amount, "EDCS_AC_CLOUD_COVER_FRACTION_HIGH", "high cloud amount",
                 &gb::hcld_col, nullptr, mc::high_amount},
    quantity_row{qt::high_height, "EDCS_AC_CLOUD_BASE_HEIGHT_HIGH_LEVEL", "high cloud base height",
                 &gb::hhgt_col, &units_of::high_height, mc::high_height},
    quantity_row{qt::high_type, "EDCS_AC_CLOUD_HIGH_TYPE", "high cloud type", &gb::hct_col, nullptr,
                 mc::high_type},
    quantity_row{qt::sw_total, "RADIATION_SOLAR_GLOBAL", "total shortwave radiation", &gb::tsol_col,
                 nullptr, mc::sw_total},
    quantity_row{qt::sw_direct, "EDCS_AC_RADIATION_SOLAR_DIRECT", "direct shortwave radiation",
                 &gb::dirsol_col, nullptr, mc::sw_direct},
    quantity_row{qt::sw_diffuse, "EDCS_AC_RADIATION_SOLAR_DIFFUSED", "diffuse shortwave radiation",
                 &gb::difsol_col, nullptr, mc::sw_diffuse},
    quantity_row{qt::sw_up, "RADIATION_SOLAR_REFLECTED", "reflected shortwave radiation",
                 &gb::upsol_col, nullptr, mc::sw_up},
    quantity_row{qt::ir_down, "EDCS_AC_RADIATION_HEAT_FLUX_INFRARED", "downwelling infrared",
                 &gb::ir_col, nullptr, mc::ir_down},
    quantity_row{qt::ir_up, "RADIATION_HEAT_FLUX_INFRARED_REFLECTED", "upwelling infrared",
                 &gb::irup_col, nullptr, mc::ir_up},
    // The elevation key names the zenith-angle column.
    quantity_row{qt::zenith, "EDCS_AC_ANGLE_ELEVATION_SOLAR_HORIZONTAL", "solar zenith angle",
                 &gb::zen_col, nullptr, mc::zenith},
    quantity_row{qt::azimuth, "EDCS_AC_ANGLE_AZIMUTH_SOLAR_TRUE_NORTH", "solar azimuth",
                 &gb::az_col, nullptr, mc::azimuth},
    quantity_row{qt::snow_depth, "EDCS_AC_PRECIPITATION_SNOW_DEPTH", "snow depth", &gb::sndepth_col,
                 &units_of::snow_depth, mc::snow_depth},
    quantity_row{qt::ground_temperature, "EDCS_AC_SOIL_TEMPERATURE_SURFACE_LAYER",
                 "ground temperature", &gb::tsoil_col, &units_of::ground_temperature,
                 mc::ground_temp},
    quantity_row{qt::visibility, "VISIBILITY_DISTANCE", "visibility distance", &gb::visdis_col,
                 &units_of::visibility, mc::visibility},
    quantity_row{qt::visibility_type, "VISIBILITY_TYPE", "visibility type", &gb::vistype_col,
                 nullptr, mc::aerosol},
    quantity_row{qt::density, "EDCS_AC_DENSITY_MATERIAL", "material density", &gb::denmat_col,
                 &units_of::density, mc::snow_density},
    quantity_row{qt::particle_diameter, "PRECIPITATION_DIAMETER", "particle diameter",
                 &gb::precdiam_col, &units_of::particle_diameter, mc::particle_diameter},
};

inline constexpr std::size_t quantity_count = quantities.size();

[[nodiscard]] constexpr const quantity_row& row_of(quantity q) noexcept
{
    return quantities[static_cast<std::size_t>(q)];
}

// Each row stands at its own index, so that row_of needs no search, and no
// two rows share a field of met_config.
static_assert([] {
    for (std::size_t i = 0; i < quantities.size(); ++i) {
        if (static_cast<std::size_t>(quantities[i].id) != i) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (quantities[j].raw == quantities[i].raw) return false;
        }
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

inline constexpr std::array quantity_keys{
    qk(qt::day),
    qk(qt::hour),
    qk(qt::minute),
    qk(qt::pressure, rule::millibar_unless),
    qk(qt::air_temperature, rule::first_kind, &gb::ttflag, "1"),
    qk(qt::air_temperature, rule::while_no_kind, &gb::ttflag, "2", "EDCS_AC_AIR_TEMPERATURE_MEAN"),
    qk(qt::min_temperature, rule::while_no_kind, &gb::ttflag),
    qk(qt::max_temperature, rule::while_no_kind, &gb::ttflag),
    quantity_key{"EDCS_AC_AIR_TEMPERATURE_MINIMUM_PERIOD", &gb::tmp1_col, rule::period_of,
                 &units_of::period},
    quantity_key{"EDCS_AC_AIR_TEMPERATURE_MAXIMUM_PERIOD", &gb::tmp2_col, rule::period_of,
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
// year's is read by the translation itself. And every key names the column
// of a row, so that a column with a key but no row does not compile.
static_assert([] {
    for (const quantity_row& r : quantities) {
        bool found = r.id == quantity::year;
        for (const quantity_key& k : quantity_keys) {
            found = found || (k.key == r.key && k.col == r.raw && k.unit == r.unit);
        }
        if (!found) return false;
    }
    for (const quantity_key& k : quantity_keys) {
        bool found = false;
        for (const quantity_row& r : quantities) found = found || k.col == r.raw;
        if (!found) return false;
    }
    return true;
}());

}  // namespace zarbet::metadata_keys
