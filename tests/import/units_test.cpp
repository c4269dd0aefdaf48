// Unit texts of tables: the spellings the unit library would misread, and
// the refusal of a conversion across dimensions.
#include <gtest/gtest.h>

#include "import/unit_library.hpp"

using zarbet::import::linear_map;
using zarbet::import::unit_library;
using zarbet::import::unit_result;

namespace {

const unit_library& units()
{
    static const unit_library u;
    return u;
}

struct conversion_case {
    const char* text;
    const char* target;
    bool temperature;
    double in, out;
};

TEST(ImportUnits, ConvertsTheSpellingsOfTablesIntoTheTargetUnit)
{
    const conversion_case cases[] = {
        {"Deg C", "degC", true, 21.5, 21.5},
        {"°C", "degC", true, 0.0, 0.0},
        {"F", "degC", true, 212.0, 100.0},  // a lone F of a temperature is Fahrenheit
        {"degF", "degC", true, 32.0, 0.0},
        {"K", "degC", true, 273.15, 0.0},
        {"mph", "m/s", false, 10.0, 4.4704},  // miles per hour, not milliphot
        {"km/h", "m/s", false, 36.0, 10.0},
        {"knots", "m/s", false, 1.0, 0.514444444444},
        {"mb", "hPa", false, 1013.0, 1013.0},  // millibar, not millibarn
        {"inHg", "hPa", false, 29.92, 1013.2},
        {"Pa", "hPa", false, 101325.0, 1013.25},
        {"in", "mm", false, 1.0, 25.4},
        {"in/hr", "mm/h", false, 0.1, 2.54},
        {"%", "1", false, 75.0, 0.75},
        {"okta", "1", false, 4.0, 0.5},
        {"W/m^2", "W/m2", false, 500.0, 500.0},
        {"kW/m2", "W/m2", false, 0.5, 500.0},
        {"MJ/m2/d", "W/m2", false, 8.64, 100.0},
        {"degrees", "degree", false, 270.0, 270.0},
        {"ft", "m", false, 1000.0, 304.8},
        // A scaled temperature: the scale first, then the offset.
        {"0.1 degC", "degC", true, 259.0, 25.9},
        {"degC/10", "degC", true, -15.0, -1.5},
        {"0.1 degF", "degC", true, 770.0, 25.0},
        {"0.1 K", "degC", true, 2731.5, 0.0},
        {"10 mm", "mm", false, 2.0, 20.0},
        // Spellings in another case.
        {"w/m²", "W/m2", false, 300.0, 300.0},
        {"HPA", "hPa", false, 1000.0, 1000.0},
        {"KM/H", "m/s", false, 36.0, 10.0},
        {"DEG C", "degC", true, 5.0, 5.0},
        {"J/cm2", "J/m2", false, 1.0, 10000.0},
    };
    for (const conversion_case& c : cases) {
        SCOPED_TRACE(c.text);
        linear_map m;
        ASSERT_EQ(units().conversion(c.text, c.target, c.temperature, m), unit_result::ok);
        EXPECT_NEAR(m(c.in), c.out, 1e-3 * (1.0 + std::abs(c.out)));
    }
}

TEST(ImportUnits, RefusesUnknownUnitsAndOtherDimensions)
{
    linear_map m;
    EXPECT_EQ(units().conversion("bananas per hour", "m/s", false, m), unit_result::unknown);
    EXPECT_EQ(units().conversion("Deg X", "degC", true, m), unit_result::unknown);
    // A C that is not a temperature is the coulomb, no temperature.
    EXPECT_EQ(units().conversion("C", "degC", false, m), unit_result::other_dimension);
    EXPECT_EQ(units().conversion("mph", "hPa", false, m), unit_result::other_dimension);
    EXPECT_EQ(units().conversion("mm", "W/m2", false, m), unit_result::other_dimension);
    EXPECT_EQ(units().conversion("J/m2", "W/m2", false, m), unit_result::other_dimension);
}

}  // namespace
