#include "metadata/word.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct word_case {
    std::string line;
    int n;  // positions considered; -1: the whole line
    std::string key, value, unit;
};

TEST(Word, SplitsKeyValueAndUnit)
{
    const std::string long_key(130, 'K');
    const std::string long_unit = "EDCS_UNITS_" + std::string(120, 'U');
    const word_case cases[] = {
        {"NHRD_LINES 2", -1, "NHRD_LINES", "2", "2"},
        {"EDCS_AC_AIR_TEMPERATURE\t6   EDCS_UNITS_DEGREE_CELSIUS", -1, "EDCS_AC_AIR_TEMPERATURE",
         "6", "EDCS_UNITS_DEGREE_CELSIUS"},
        // A leading blank leaves the first word empty.
        {"  TIME_STEP 1", -1, "", "TIME_STEP", "1"},
        {"\tEDCS_AC_WIND_SPEED 8 EDCS_UNITS_FEET_PER_SECOND", -1, "", "EDCS_AC_WI", "8"},
        // A word that never begins is the last character of the line.
        {"NO_POSITIONS", -1, "NO_POSITIONS", "S", "S"},
        {"NO_POSITIONS 23", -1, "NO_POSITIONS", "23", "3"},
        {"X", -1, "X", "X", "X"},
        // The value is cut to 10 characters, the key to 100.
        {"NO_OBSERVATIONS 123456789012 EDCS_UNITS_HOUR", -1, "NO_OBSERVATIONS", "1234567890",
         "EDCS_UNITS_HOUR"},
        {"NO_OBSERVATIONS 123456789012", -1, "NO_OBSERVATIONS", "1234567890", "2"},
        {long_key + " 5 U", -1, std::string(100, 'K'), "5", "U"},
        // The unit is held in 100 characters.
        {"EDCS_AC_DENSITY_MATERIAL 35 EDCS_UNITS_KILOGRAMS_PER_CUBIC_METER", -1,
         "EDCS_AC_DENSITY_MATERIAL", "35", "EDCS_UNITS_KILOGRAMS_PER_CUBIC_METER"},
        {"K 1 " + long_unit, -1, "K", "1", long_unit.substr(0, 100)},
        // Runs of blanks and tabs separate; commas belong to words; a fourth
        // word is ignored.
        {"K \t \t5\t\t  U", -1, "K", "5", "U"},
        {"K,1 2,3 U,V W", -1, "K,1", "2,3", "U,V"},
        // Positions after n are not looked at.
        {"KEY 5 UNIT", 5, "KEY", "5", "5"},
        {"KEY 56 UNIT", 6, "KEY", "56", "6"},
    };
    for (const word_case& c : cases) {
        SCOPED_TRACE("line '" + c.line + "'");
        std::string_view w1, w2, w3;
        const int n = c.n >= 0 ? c.n : static_cast<int>(c.line.size());
        zarbet::word(c.line, n, w1, w2, w3);
        EXPECT_EQ(w1, c.key);
        EXPECT_EQ(w2, c.value);
        EXPECT_EQ(w3, c.unit);
    }
}

}  // namespace
