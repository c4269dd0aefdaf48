// How the NetCDF file holds the columns of the met file: what it says of
// each (CF's standard names and units), the type it holds each in, and the
// place of each among the columns of its type; all known at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "common/met_columns.hpp"
#include "common/provenance.hpp"
#include "output/met_block.hpp"

namespace zarbet::netcdf_layout {

// What the file says of a column of the met file; the names and units are
// CF's where it has the quantity, UDUNITS' otherwise.
struct column_meta {
    met_col col;
    std::string_view standard_name;  // empty: CF has none
    std::string_view units;          // empty: a code
    std::string_view long_name;
    std::string_view cell_methods;
    std::string_view comment;
};

inline constexpr std::array<column_meta, prov_ncol> columns{{
    {met_col::pressure, "air_pressure", "hPa", "air pressure", "", ""},
    {met_col::temperature, "air_temperature", "degC", "air temperature", "", ""},
    {met_col::humidity, "relative_humidity", "%", "relative humidity", "", ""},
    {met_col::wind_speed, "wind_speed", "m s-1", "wind speed", "", ""},
    {met_col::wind_direction, "wind_from_direction", "degree", "direction the wind comes from", "",
     ""},
    {met_col::precip, "precipitation_amount", "kg m-2", "precipitation in the time step",
     "time: sum", "millimetres of water per time step"},
    {met_col::precip_type, "", "", "precipitation type", "", "1 none, 2 rain, 3 snow"},
    {met_col::precip2, "snowfall_amount", "kg m-2", "snow precipitation in the time step",
     "time: sum", "millimetres of water per time step"},
    {met_col::precip2_type, "", "", "snow precipitation type", "", "1 none, 3 snow"},
    {met_col::low_amount, "low_type_cloud_area_fraction", "1", "low cloud amount", "", ""},
    {met_col::low_height, "cloud_base_altitude", "km", "low cloud base height", "", ""},
    {met_col::low_type, "", "", "low cloud type code", "", ""},
    {met_col::mid_amount, "medium_type_cloud_area_fraction", "1", "middle cloud amount", "", ""},
    {met_col::mid_height, "cloud_base_altitude", "km", "middle cloud base height", "", ""},
    {met_col::mid_type, "", "", "middle cloud type code", "", ""},
    {met_col::high_amount, "high_type_cloud_area_fraction", "1", "high cloud amount", "", ""},
    {met_col::high_height, "cloud_base_altitude", "km", "high cloud base height", "", ""},
    {met_col::high_type, "", "", "high cloud type code", "", ""},
    {met_col::sw_total, "surface_downwelling_shortwave_flux_in_air", "W m-2",
     "total short-wave radiation", "", ""},
    {met_col::sw_direct, "surface_direct_downwelling_shortwave_flux_in_air", "W m-2",
     "direct short-wave radiation", "", ""},
    {met_col::sw_diffuse, "surface_diffuse_downwelling_shortwave_flux_in_air", "W m-2",
     "diffuse short-wave radiation", "", ""},
    {met_col::sw_up, "surface_upwelling_shortwave_flux_in_air", "W m-2",
     "reflected short-wave radiation", "", ""},
    {met_col::ir_down, "surface_downwelling_longwave_flux_in_air", "W m-2",
     "downwelling infrared radiation", "", ""},
    {met_col::ir_up, "surface_upwelling_longwave_flux_in_air", "W m-2",
     "upwelling infrared radiation", "", ""},
    {met_col::zenith, "solar_zenith_angle", "degree", "solar zenith angle", "", ""},
    {met_col::azimuth, "solar_azimuth_angle", "degree", "solar azimuth", "",
     "180 is the sun at noon in both hemispheres"},
    {met_col::snow_depth, "surface_snow_thickness", "m", "snow depth", "", ""},
    {met_col::ground_temp, "surface_temperature", "K", "ground surface temperature", "", ""},
    {met_col::visibility, "visibility_in_air", "km", "visibility", "", ""},
    {met_col::aerosol, "", "", "aerosol code", "", ""},
}};

constexpr bool columns_in_order()
{
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (number(columns[k].col) != number(prov_first) + static_cast<int>(k)) return false;
    }
    return true;
}
static_assert(columns_in_order());

enum class kind : unsigned char { packed, i32, f64 };

constexpr const field_edit& edit_of(std::size_t k)
{
    return record_layout[static_cast<std::size_t>(number(prov_first)) - 1 + k];
}

// A field of w characters prints fewer than 10^(w-1) as its digits.
constexpr kind kind_of(std::size_t k)
{
    const field_edit& e = edit_of(k);
    return e.d < 0 ? kind::i32 : e.w - 1 <= 9 ? kind::packed : kind::f64;
}

// The column's place among the columns of its type: the integer columns
// (packed or not) and the double columns.
inline constexpr std::array<std::size_t, prov_ncol> slots = [] {
    std::array<std::size_t, prov_ncol> s{};
    std::size_t ints = 0, doubles = 0;
    for (std::size_t k = 0; k < prov_ncol; ++k) s[k] = kind_of(k) == kind::f64 ? doubles++ : ints++;
    return s;
}();

constexpr std::size_t count_of(kind t)
{
    std::size_t n = 0;
    for (std::size_t k = 0; k < prov_ncol; ++k) n += kind_of(k) == t ? 1 : 0;
    return n;
}

// The codes in the order of the summaries, each flagged by its character,
// with the word of the provenance file's table.
inline constexpr std::array<std::string_view, prov_codes.size()> code_words{
    "observed", "derived", "modelled", "persisted", "default",
    "replaced", "gap",     "kept",     "missing"};
static_assert(prov_codes[0] == prov::observed && prov_codes[8] == prov::missing);

// Records per chunk of the record dimension, stations per chunk of the
// station dimension; the fastest deflate level.
inline constexpr std::size_t obs_chunk = 8192;
inline constexpr std::size_t station_chunk = 512;
inline constexpr int deflate_level = 1;

}  // namespace zarbet::netcdf_layout
