// What a table column holds: a part of the time stamp, the station or its
// site, or a quantity; the names that tell it, and the column of the raw
// file that each quantity goes to, with its unit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarbet::import {

enum class field : std::uint8_t {
    unknown,
    ignored,  // told, and deliberately not used (a gust, a record number)
    // time
    timestamp,
    date,
    clock,
    year,
    month,
    day,
    hour,
    minute,
    day_of_year,
    hhmm,
    // station and site
    station,
    latitude,
    longitude,
    elevation,
    // quantities
    air_temperature,
    air_temperature_min,
    air_temperature_max,
    dew_point,
    relative_humidity,
    air_pressure,
    sea_level_pressure,
    wind_speed,
    wind_direction,
    precipitation,        // amount per record
    precipitation_rate,   // amount per time
    precipitation_total,  // running total of a gauge
    snowfall,             // amount per record, of water
    fresh_snow,           // depth of new snow per record: no water amount
    snow_depth,
    shortwave_global,
    shortwave_direct,
    shortwave_diffuse,
    longwave_down,
    cloud_total,
    cloud_low,
    cloud_middle,
    cloud_high,
    visibility,
};

// The columns of the raw file after the four time columns, in this order.
enum class slot : std::uint8_t {
    temperature,
    dew_point,
    humidity,
    pressure,
    wind_speed,
    wind_direction,
    precipitation,
    snow,
    snow_depth,
    shortwave_global,
    shortwave_direct,
    shortwave_diffuse,
    longwave_down,
    cloud_low,
    cloud_middle,
    cloud_high,
    visibility,
    none,
};
inline constexpr int slot_count = static_cast<int>(slot::none);

struct field_info {
    field what;
    std::string_view name;          // for --map and the printed table
    slot goes_to;                   // slot::none for time, site and ignored fields
    std::string_view target;        // the unit written to the raw file (library text)
    std::string_view default_unit;  // a column without a unit is read in this
    std::string_view also;          // a second dimension accepted (energy per record)
};

inline constexpr std::array field_table{
    field_info{field::unknown, "unknown", slot::none, "", "", ""},
    field_info{field::ignored, "ignore", slot::none, "", "", ""},
    field_info{field::timestamp, "time", slot::none, "", "", ""},
    field_info{field::date, "date", slot::none, "", "", ""},
    field_info{field::clock, "clock", slot::none, "", "", ""},
    field_info{field::year, "year", slot::none, "", "", ""},
    field_info{field::month, "month", slot::none, "", "", ""},
    field_info{field::day, "day", slot::none, "", "", ""},
    field_info{field::hour, "hour", slot::none, "", "", ""},
    field_info{field::minute, "minute", slot::none, "", "", ""},
    field_info{field::day_of_year, "day_of_year", slot::none, "", "", ""},
    field_info{field::hhmm, "hhmm", slot::none, "", "", ""},
    field_info{field::station, "station", slot::none, "", "", ""},
    field_info{field::latitude, "latitude", slot::none, "degree", "degree", ""},
    field_info{field::longitude, "longitude", slot::none, "degree", "degree", ""},
    field_info{field::elevation, "elevation", slot::none, "m", "m", ""},
    field_info{field::air_temperature, "air_temperature", slot::temperature, "degC", "degC", ""},
    field_info{field::air_temperature_min, "air_temperature_min", slot::temperature, "degC", "degC",
               ""},
    field_info{field::air_temperature_max, "air_temperature_max", slot::temperature, "degC", "degC",
               ""},
    field_info{field::dew_point, "dew_point", slot::dew_point, "degC", "degC", ""},
    field_info{field::relative_humidity, "relative_humidity", slot::humidity, "percent", "percent",
               ""},
    field_info{field::air_pressure, "air_pressure", slot::pressure, "hPa", "hPa", ""},
    field_info{field::sea_level_pressure, "sea_level_pressure", slot::pressure, "hPa", "hPa", ""},
    field_info{field::wind_speed, "wind_speed", slot::wind_speed, "m/s", "m/s", ""},
    field_info{field::wind_direction, "wind_direction", slot::wind_direction, "degree", "degree",
               ""},
    field_info{field::precipitation, "precipitation", slot::precipitation, "mm", "mm", ""},
    field_info{field::precipitation_rate, "precipitation_rate", slot::precipitation, "mm/h", "mm/h",
               ""},
    field_info{field::precipitation_total, "precipitation_total", slot::precipitation, "mm", "mm",
               ""},
    field_info{field::snowfall, "snowfall", slot::snow, "mm", "mm", ""},
    field_info{field::fresh_snow, "fresh_snow", slot::none, "mm", "mm", ""},
    field_info{field::snow_depth, "snow_depth", slot::snow_depth, "m", "m", ""},
    field_info{field::shortwave_global, "shortwave_global", slot::shortwave_global, "W/m2", "W/m2",
               "J/m2"},
    field_info{field::shortwave_direct, "shortwave_direct", slot::shortwave_direct, "W/m2", "W/m2",
               "J/m2"},
    field_info{field::shortwave_diffuse, "shortwave_diffuse", slot::shortwave_diffuse, "W/m2",
               "W/m2", "J/m2"},
    field_info{field::longwave_down, "longwave_down", slot::longwave_down, "W/m2", "W/m2", "J/m2"},
    field_info{field::cloud_total, "cloud_total", slot::cloud_low, "1", "1", ""},
    field_info{field::cloud_low, "cloud_low", slot::cloud_low, "1", "1", ""},
    field_info{field::cloud_middle, "cloud_middle", slot::cloud_middle, "1", "1", ""},
    field_info{field::cloud_high, "cloud_high", slot::cloud_high, "1", "1", ""},
    field_info{field::visibility, "visibility", slot::visibility, "km", "km", ""},
};

[[nodiscard]] constexpr const field_info& info(field f) noexcept
{
    return field_table[static_cast<std::size_t>(f)];
}
static_assert([] {
    for (std::size_t i = 0; i < field_table.size(); ++i) {
        if (static_cast<std::size_t>(field_table[i].what) != i) return false;
    }
    return true;
}());

[[nodiscard]] constexpr bool is_temperature(field f) noexcept
{
    return f == field::air_temperature || f == field::air_temperature_min ||
           f == field::air_temperature_max || f == field::dew_point;
}
[[nodiscard]] constexpr bool is_quantity(field f) noexcept
{
    return info(f).goes_to != slot::none;
}
[[nodiscard]] constexpr bool is_time(field f) noexcept
{
    return f >= field::timestamp && f <= field::hhmm;
}

// The name and unit of a raw column in the raw file's header line; its
// metadata key and unit word are the metadata writer's.
struct slot_info {
    slot which;
    std::string_view shown;
};

inline constexpr std::array slot_table{
    slot_info{slot::temperature, "air_temperature_C"},
    slot_info{slot::dew_point, "dew_point_C"},
    slot_info{slot::humidity, "relative_humidity_%"},
    slot_info{slot::pressure, "pressure_mbar"},
    slot_info{slot::wind_speed, "wind_speed_m/s"},
    slot_info{slot::wind_direction, "wind_direction_deg"},
    slot_info{slot::precipitation, "precipitation_mm"},
    slot_info{slot::snow, "snowfall_mm"},
    slot_info{slot::snow_depth, "snow_depth_m"},
    slot_info{slot::shortwave_global, "shortwave_global_W/m2"},
    slot_info{slot::shortwave_direct, "shortwave_direct_W/m2"},
    slot_info{slot::shortwave_diffuse, "shortwave_diffuse_W/m2"},
    slot_info{slot::longwave_down, "longwave_down_W/m2"},
    slot_info{slot::cloud_low, "cloud_low_fraction"},
    slot_info{slot::cloud_middle, "cloud_middle_fraction"},
    slot_info{slot::cloud_high, "cloud_high_fraction"},
    slot_info{slot::visibility, "visibility_km"},
};
static_assert(slot_table.size() == slot_count);
static_assert([] {
    for (std::size_t i = 0; i < slot_table.size(); ++i) {
        if (static_cast<std::size_t>(slot_table[i].which) != i) return false;
    }
    return true;
}());

// A header cell taken apart: the name and the unit it carries, if any.
struct header_reading {
    field what = field::unknown;
    std::string unit;            // as written in the header; empty: none
    std::string_view unit_from;  // "name" (the name implies it), "header", ""
    bool level_told = false;     // a pressure whose name says station level
};

// The name in lower case, blanks, dots, dashes and slashes as '_', runs of
// '_' as one, none at either end.
[[nodiscard]] std::string normalized(std::string_view name);

// The field a name tells, with the unit the name itself implies (an
// element code such as TMAX is in tenths of nothing: its table's default
// unit); field::unknown when no name matches.
[[nodiscard]] field field_of_name(std::string_view normalized_name, std::string_view& unit);

// Whether a pressure's name says it is measured at the station
// ("station_pressure", "Absolute Pressure", "P0"), not only "pressure".
[[nodiscard]] bool says_station_level(std::string_view normalized_name);

// The field a --map quantity name names; unknown when none.
[[nodiscard]] field field_of_map_name(std::string_view name);

class unit_library;

// The header cells (read in header_cell.cpp).

// A header cell: "Temp (°C)", "pres[hPa]", "Temp_F", "Wind_mph", "RH". A
// trailing word is taken for a unit when the rest is a name and the unit
// library knows the word ("Temp_F", but "air_temp" is one name).
[[nodiscard]] header_reading read_header(std::string_view cell, const unit_library& units);

// The unit a header cell writes for a column taken for f (by --map): in
// brackets, after " in ", ", " or " - ", or a last word that is a unit of
// f ("Outdoor Temperature - °F", "Sol Rad (MJ/m2)"); empty when none.
[[nodiscard]] std::string unit_in_header(std::string_view cell, field f, const unit_library& units);

}  // namespace zarbet::import
