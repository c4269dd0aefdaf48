// Unit conversions and kind codes of every ingestion step, looked up in the
// unit table once per call of read_met from the codes of the shared run
// state, so that no code is compared per value.
#pragma once

#include <array>

#include "metadata/units.hpp"

namespace zarbet {

struct ingest_units {
    unit_conversion air_temperature;  // also the mean of minimum and maximum
    unit_conversion dew_point;
    unit_conversion dew_point_depression;  // a temperature difference
    unit_conversion pressure;
    unit_conversion wind_speed;
    unit_conversion precip_rate;
    unit_conversion precip2_rate;
    unit_conversion precip_amount;
    unit_conversion precip2_amount;
    std::array<unit_conversion, 3> cloud_height;  // low, middle, high
    unit_conversion ground_temperature;
    unit_conversion snow_depth;
    unit_conversion density;
    unit_conversion visibility;
    unit_conversion particle_diameter;
    bool temperature_kind = false;       // ttflag names an air temperature column ("1" or "2")
    bool precip_is_rate = false;         // prcp_flag names a precipitation rate ("1")
    bool precip2_is_rate = false;        // prcp2_flag names a second precipitation rate ("1")
    bool snow_water_equivalent = false;  // sdflag1 names a water equivalent ("2")
};

// Reads the codes of met_global.
void resolve_units(ingest_units& u) noexcept;

}  // namespace zarbet
