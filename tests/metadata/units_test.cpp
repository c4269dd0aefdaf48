// The unit table: the code each word selects in its group, and the
// conversion each stored code stands for, to the last bit.
#include "metadata/units.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "metadata/unit_meaning.hpp"

namespace {

using zarbet::table_unit;
using zarbet::unit_group;

// A code as the configuration holds it: padded with blanks to its length.
template <std::size_t N>
zarbet::fixed_text<N> code_of(std::string_view s)
{
    zarbet::fixed_text<N> f;
    f.set(s);
    return f;
}

TEST(UnitTable, ConversionOfEachCodeToItsTableUnit)
{
    struct case_t {
        const char* what;
        unit_group group;
        table_unit to;
        const char* code;
        double raw;
        double want;  // the formula's value in doubles, operations in its order
    };
    using g = unit_group;
    using to = table_unit;
    const case_t cases[] = {
        // (x - 32) * 5 / 9, not x times 5/9: the last bit differs here.
        {"Fahrenheit to Celsius", g::temperature, to::celsius, "tf", -39.9, -39.94444444444444},
        {"kelvin to Celsius", g::temperature, to::celsius, "tk", 250.3, -22.849999999999966},
        {"Celsius stays", g::temperature, to::celsius, "tc", 21.7, 21.7},
        // (59.3 - 32) * 5 / 9 + 273.15
        {"Fahrenheit to kelvin", g::temperature, to::kelvin, "tf", 59.3, 288.31666666666666},
        {"Celsius to kelvin", g::temperature, to::kelvin, "tc", 15.2, 288.34999999999997},
        {"kelvin stays kelvin", g::temperature, to::kelvin, "tk", 280.5, 280.5},
        // A difference: 8.3 * 5 / 9 (times 5/9 it is 4.611111111111112); a
        // kelvin is a degree Celsius.
        {"Fahrenheit difference", g::temperature, to::celsius_difference, "tf", 8.3,
         4.611111111111111},
        {"kelvin difference", g::temperature, to::celsius_difference, "tk", 3.5, 3.5},
        {"pascal", g::pressure, to::millibar, "pa", 101325.3, 1013.253},
        {"feet per second", g::speed, to::metre_per_second, "fps", 0.7, 0.21336},
        {"inches per hour", g::rate, to::mm_per_hour, "iph", 0.1, 2.54},
        {"metres per hour", g::rate, to::mm_per_hour, "mph", 2.1, 2100.0},
        {"feet to mm", g::length, to::millimetre, "f", 0.7, 213.35999999999999},
        // 1.1 * 0.0254 directly: through millimetres it is 0.027940000000000003.
        {"inches to m", g::length, to::metre, "i", 1.1, 0.02794},
        {"millimetres to m", g::length, to::metre, "m", 2.1, 0.0021000000000000003},
        {"metres stay m", g::length, to::metre, "a", 2.1, 2.1},
        {"miles of cloud height", g::height, to::kilometre, "m", 7.0, 11.265408},
        {"miles of visibility", g::visibility, to::kilometre, "m", 7.0, 11.265408},
        {"pounds per cubic foot", g::density, to::g_per_cm3, "p", 10.0, 0.1602},
        {"metres of diameter", g::diameter, to::millimetre, "m", 2.1, 2100.0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        const zarbet::unit_conversion u = zarbet::conversion_of(c.group, c.to, code_of<3>(c.code));
        EXPECT_EQ(zarbet::convert(u, c.raw), c.want);
    }
}

TEST(UnitTable, CodeNotListedMeansTheTableUnit)
{
    struct case_t {
        unit_group group;
        table_unit to;
        const char* code;
    };
    const case_t cases[] = {
        {unit_group::temperature, table_unit::celsius, "tx"},
        {unit_group::speed, table_unit::metre_per_second, "mps"},
        {unit_group::pressure, table_unit::millibar, "mb"},
        // A length code is no code of the diameter group.
        {unit_group::diameter, table_unit::millimetre, "a"},
        {unit_group::length, table_unit::millimetre, "m"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.code);
        const zarbet::unit_conversion u = zarbet::conversion_of(c.group, c.to, code_of<3>(c.code));
        EXPECT_EQ(zarbet::convert(u, 123.456), 123.456);
    }
    // No code recorded at all: every position holds character code 0.
    const zarbet::fixed_text<2> unset{};
    EXPECT_EQ(zarbet::convert(
                  zarbet::conversion_of(unit_group::temperature, table_unit::kelvin, unset), 15.0),
              15.0);
}

TEST(UnitTable, WordsSelectCodesOnlyInTheirGroup)
{
    EXPECT_EQ(zarbet::unit_code(unit_group::height, "EDCS_UNITS_MILE"), "m");
    EXPECT_EQ(zarbet::unit_code(unit_group::visibility, "EDCS_UNITS_MILE"), "m");
    EXPECT_EQ(zarbet::unit_code(unit_group::length, "EDCS_UNITS_MILE"), "");
    EXPECT_EQ(zarbet::unit_code(unit_group::length, "EDCS_UNITS_METER"), "a");
    EXPECT_EQ(zarbet::unit_code(unit_group::diameter, "EDCS_UNITS_METER"), "");
    EXPECT_EQ(zarbet::unit_code(unit_group::diameter, "EDCS_UNITS_METERS"), "m");
    EXPECT_EQ(zarbet::unit_code(unit_group::temperature, ""), "");
}

}  // namespace

// The unit a word names, in the spellings a user types: the advice on an
// unknown word offers only words of that unit.
TEST(UnitMeaning, SpellingsNameTheirUnit)
{
    using u = zarbet::physical_unit;
    struct case_t {
        const char* word;
        std::optional<u> unit;
    };
    const case_t cases[] = {
        {"hPa", u::millibar},
        {"EDCS_UNITS_HECTOPASCAL", u::millibar},
        {"EDCS_UNITS_PASCAL", u::pascal},
        {"kPa", u::kilopascal},
        {"inHg", u::inch_of_mercury},
        {"km/h", u::km_per_hour},
        {"EDCS_UNITS_KILOMETRES", u::kilometre},
        {"edcs_units_meters_per_second", u::metre_per_second},
        {"m/s", u::metre_per_second},
        {"%", u::percent},
        {"EDCS_UNITS_DEGREE_FARENHEIT", std::nullopt},
        {"EDCS_UNITS_", std::nullopt},
        {"", std::nullopt},
    };
    for (const case_t& c : cases) {
        EXPECT_EQ(zarbet::unit_meant(c.word), c.unit) << c.word;
    }
}
