// Unit conversions and kind codes of the time, atmosphere and precipitation
// steps, decided once per call of read_met from the codes of the shared run
// state so that no code is compared per value.
#pragma once

namespace zarbet {

enum class temp_unit : unsigned char { celsius, kelvin, fahrenheit };

struct ingest_units {
    temp_unit t = temp_unit::celsius;   // air temperature and the mean of min and max
    temp_unit dt = temp_unit::celsius;  // dew point
    temp_unit dd = temp_unit::celsius;  // dew-point depression, a temperature difference
    double ap = 1.0;                    // air pressure to mbar
    double ws = 1.0;                    // wind speed to m/s
    double p = 1.0;                     // precipitation rate to mm/h
    double p2 = 1.0;                    // second precipitation rate to mm/h
    double pa = 1.0;                    // accumulated precipitation to mm
    double pa2 = 1.0;                   // second accumulated precipitation to mm
    bool tmp_kind = false;              // ttflag names an air temperature column ("1" or "2")
    bool rate = false;                  // prcp_flag names a precipitation rate ("1")
    bool rate2 = false;                 // prcp2_flag names a second precipitation rate ("1")
};

// Reads the codes of met_global; a unit code not listed keeps the table unit.
void resolve_units(ingest_units& u) noexcept;

// A temperature difference in degrees Celsius: a kelvin is a degree Celsius,
// a degree Fahrenheit five ninths of one.
[[nodiscard]] inline double difference_to_celsius(double x, temp_unit u) noexcept
{
    return u == temp_unit::fahrenheit ? x * 5.0 / 9.0 : x;
}

[[nodiscard]] inline double to_celsius(double x, temp_unit u) noexcept
{
    switch (u) {
        case temp_unit::kelvin:
            return x - 273.15;
        case temp_unit::fahrenheit:
            return (x - 32.0) * 5.0 / 9.0;
        case temp_unit::celsius:
            break;
    }
    return x;
}

}  // namespace zarbet
