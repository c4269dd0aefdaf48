// The unit words of the metadata file: for each word its group, the code the
// configuration stores, and the conversion of a raw value in that unit to
// each table unit the group is converted to. Data only.
#pragma once

#include <array>
#include <string_view>

namespace zarbet {

// The quantities whose keys take unit words; a word counts only in its group.
enum class unit_group : unsigned char {
    temperature,
    period,
    speed,
    rate,
    length,
    height,
    density,
    diameter,
    pressure,
    visibility,
};

// The unit a raw value is converted to, that of its column of the met table.
enum class table_unit : unsigned char {
    celsius,             // air temperature, dew point
    celsius_difference,  // dew-point depression
    kelvin,              // ground surface temperature
    recorded,            // period of a minimum or maximum: never converted
    metre_per_second,
    mm_per_hour,
    millimetre,  // accumulated precipitation, particle diameter
    metre,       // snow depth
    kilometre,   // cloud base height, visibility
    g_per_cm3,
    millibar,
};

// The arithmetic of a conversion. The operations and their order are part
// of the results: x * 5 / 9 and x * (5 / 9) differ in the last bit.
enum class conversion_form : unsigned char {
    none,                   // x
    scale,                  // x * k
    shift,                  // x + k
    fahrenheit,             // (x - 32) * 5 / 9
    fahrenheit_shift,       // (x - 32) * 5 / 9 + k
    fahrenheit_difference,  // x * 5 / 9
};

struct unit_conversion {
    conversion_form form = conversion_form::none;
    double k = 0.0;
};

struct unit_word {
    unit_group group;
    std::string_view word;
    std::string_view code;
    table_unit to;
    unit_conversion conversion;
};

namespace unit_table_detail {
constexpr unit_conversion none{};
constexpr unit_conversion scale(double k)
{
    return {conversion_form::scale, k};
}
constexpr unit_conversion shift(double k)
{
    return {conversion_form::shift, k};
}
constexpr double mile_km = 1.609344;
constexpr double foot_m = 0.3048;
}  // namespace unit_table_detail

// A word that converts to several table units has a row for each; the rows
// of one word agree on its code. The pressure code "mb" is set by the
// pressure key itself, not by a word.
inline constexpr auto unit_words = [] {
    using namespace unit_table_detail;
    using g = unit_group;
    using to = table_unit;
    using f = conversion_form;
    return std::array{
        unit_word{g::temperature, "EDCS_UNITS_DEGREE_CELSIUS", "tc", to::celsius, none},
        unit_word{g::temperature, "EDCS_UNITS_DEGREE_CELSIUS", "tc", to::celsius_difference, none},
        unit_word{g::temperature, "EDCS_UNITS_DEGREE_CELSIUS", "tc", to::kelvin, shift(273.15)},
        unit_word{
            g::temperature, "EDCS_UNITS_DEGREE_FAHRENHEIT", "tf", to::celsius, {f::fahrenheit}},
        unit_word{g::temperature,
                  "EDCS_UNITS_DEGREE_FAHRENHEIT",
                  "tf",
                  to::celsius_difference,
                  {f::fahrenheit_difference}},
        unit_word{g::temperature,
                  "EDCS_UNITS_DEGREE_FAHRENHEIT",
                  "tf",
                  to::kelvin,
                  {f::fahrenheit_shift, 273.15}},
        // x + (-273.15) is x - 273.15 to the last bit.
        unit_word{g::temperature, "EDCS_UNITS_KELVIN", "tk", to::celsius, shift(-273.15)},
        // A kelvin is a degree Celsius.
        unit_word{g::temperature, "EDCS_UNITS_KELVIN", "tk", to::celsius_difference, none},
        unit_word{g::temperature, "EDCS_UNITS_KELVIN", "tk", to::kelvin, none},
        unit_word{g::period, "EDCS_UNITS_HOUR", "h", to::recorded, none},
        unit_word{g::period, "EDCS_UNITS_MINUTE", "m", to::recorded, none},
        unit_word{g::period, "EDCS_UNITS_DAY", "d", to::recorded, none},
        unit_word{g::speed, "EDCS_UNITS_METERS_PER_SECOND", "mps", to::metre_per_second, none},
        unit_word{g::speed, "EDCS_UNITS_FEET_PER_SECOND", "fps", to::metre_per_second,
                  scale(foot_m)},
        unit_word{g::rate, "EDCS_UNITS_MILLIMETERS_PER_HOUR", "mmh", to::mm_per_hour, none},
        unit_word{g::rate, "EDCS_UNITS_METERS_PER_HOUR", "mph", to::mm_per_hour, scale(1000.0)},
        unit_word{g::rate, "EDCS_UNITS_FEET_PER_HOUR", "fph", to::mm_per_hour, scale(304.8)},
        unit_word{g::rate, "EDCS_UNITS_INCHES_PER_HOUR", "iph", to::mm_per_hour, scale(25.4)},
        unit_word{g::length, "EDCS_UNITS_METER", "a", to::millimetre, scale(1000.0)},
        unit_word{g::length, "EDCS_UNITS_METER", "a", to::metre, none},
        unit_word{g::length, "EDCS_UNITS_INCH", "i", to::millimetre, scale(25.4)},
        unit_word{g::length, "EDCS_UNITS_INCH", "i", to::metre, scale(0.0254)},
        unit_word{g::length, "EDCS_UNITS_FOOT", "f", to::millimetre, scale(304.8)},
        unit_word{g::length, "EDCS_UNITS_FOOT", "f", to::metre, scale(foot_m)},
        unit_word{g::length, "EDCS_UNITS_MILLIMETER", "m", to::millimetre, none},
        unit_word{g::length, "EDCS_UNITS_MILLIMETER", "m", to::metre, scale(0.001)},
        unit_word{g::length, "EDCS_UNITS_CENTIMETER", "c", to::millimetre, scale(10.0)},
        unit_word{g::length, "EDCS_UNITS_CENTIMETER", "c", to::metre, scale(0.01)},
        unit_word{g::height, "EDCS_UNITS_KILOMETER", "k", to::kilometre, none},
        unit_word{g::height, "EDCS_UNITS_MILE", "m", to::kilometre, scale(mile_km)},
        unit_word{g::density, "EDCS_UNITS_KILOGRAMS_PER_CUBIC_METER", "k", to::g_per_cm3,
                  scale(0.001)},
        unit_word{g::density, "EDCS_UNITS_POUNDS_PER_CUBIC_FOOT", "p", to::g_per_cm3,
                  scale(0.01602)},
        // Diameters take the plural words for metres and centimetres.
        unit_word{g::diameter, "EDCS_UNITS_METERS", "m", to::millimetre, scale(1000.0)},
        unit_word{g::diameter, "EDCS_UNITS_CENTIMETERS", "c", to::millimetre, scale(10.0)},
        unit_word{g::diameter, "EDCS_UNITS_FOOT", "f", to::millimetre, scale(304.8)},
        unit_word{g::diameter, "EDCS_UNITS_INCH", "i", to::millimetre, scale(25.4)},
        unit_word{g::pressure, "EDCS_UNITS_PASCAL", "pa", to::millibar, scale(0.01)},
        unit_word{g::visibility, "EDCS_UNITS_MILE", "m", to::kilometre, scale(mile_km)},
    };
}();

}  // namespace zarbet
