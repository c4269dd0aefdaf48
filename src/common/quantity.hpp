// The raw quantities that a metadata key can place in a column of the raw
// file, in the order of the metadata's quantity rows. The run's
// configuration holds one raw-column index per quantity; the comment of
// each gives the short name its index goes by in the descriptions of the
// format and what it holds.
#pragma once

#include <cstddef>

namespace zarbet {

enum class quantity : unsigned char {
    year,                  // y_col: year
    day,                   // jday_col: day of the year
    hour,                  // hr_col: hour
    minute,                // m_col: minute
    pressure,              // ap_col: air pressure
    air_temperature,       // tmp_col: air temperature or its mean
    min_temperature,       // tmp1_col: minimum air temperature
    max_temperature,       // tmp2_col: maximum air temperature
    humidity,              // rh_col: relative humidity
    dew_point,             // dt_col: dew point
    dew_point_depression,  // dd_col: dew point depression
    wind_speed,            // ws_col: wind speed
    wind_direction,        // wd_col: wind direction
    precip_rate,           // prcp_col: precipitation rate
    precip_amount,         // pa_col: accumulated precipitation
    precip_type,           // pt_col: precipitation type
    precip2_rate,          // prcp2_col: snow precipitation rate
    precip2_amount,        // pa2_col: accumulated snow
    precip2_type,          // pt2_col: snow precipitation type
    low_amount,            // lcld_col: low cloud amount
    low_height,            // lhgt_col: low cloud base height
    low_type,              // lct_col: low cloud type
    mid_amount,            // mcld_col: middle cloud amount
    mid_height,            // mhgt_col: middle cloud base height
    mid_type,              // mct_col: middle cloud type
    high_amount,           // hcld_col: high cloud amount
    high_height,           // hhgt_col: high cloud base height
    high_type,             // hct_col: high cloud type
    sw_total,              // tsol_col: total shortwave
    sw_direct,             // dirsol_col: direct shortwave
    sw_diffuse,            // difsol_col: diffuse shortwave
    sw_up,                 // upsol_col: reflected shortwave
    ir_down,               // ir_col: downwelling infrared
    ir_up,                 // irup_col: upwelling infrared
    zenith,                // zen_col: solar zenith angle
    azimuth,               // az_col: solar azimuth
    snow_depth,            // sndepth_col: snow depth or water equiv.
    ground_temperature,    // tsoil_col: ground surface temperature
    visibility,            // visdis_col: visibility distance
    visibility_type,       // vistype_col: visibility (aerosol) type
    density,               // denmat_col: material density
    particle_diameter,     // precdiam_col: particle diameter
};

inline constexpr std::size_t quantity_count =
    static_cast<std::size_t>(quantity::particle_diameter) + 1;

}  // namespace zarbet
