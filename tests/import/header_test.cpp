// What a header cell tells: the quantity and the unit it carries.
#include <gtest/gtest.h>

#include "import/quantities.hpp"
#include "import/unit_library.hpp"

using namespace zarbet::import;

namespace {

// The unit may stand in brackets, after a dash or as a word of the name, even in the middle:
// BP_mbar_Avg gives mbar. Some fixed column names imply one without writing it, as TMAX does degC,
// while Temp_max tells none.
TEST(ImportHeaders, TellsQuantityAndUnitFromNamesOfEveryKindOfSource)
{
    static const unit_library units;
    struct header_case {
        const char* cell;
        field what;
        // Empty where neither the cell nor its name tells a unit.
        const char* unit;
    };
    // An ignored column is one that is recognised but not used, and its unit is still read (wind
    // gusts in km/h); an unknown one is not recognised at all (battery voltage).
    const header_case cases[] = {
        {"temperature_2m (°C)", field::air_temperature, "°C"},
        {"Luftdruck [hPa]", field::air_pressure, "hPa"},
        {"Temp_F", field::air_temperature, "F"},
        {"Wind_mph", field::wind_speed, "mph"},
        {"Pressure_inHg", field::air_pressure, "inHg"},
        {"wspd_ft/s", field::wind_speed, "ft/s"},
        {"BP_mbar_Avg", field::air_pressure, "mbar"},
        {"AirTC_Avg", field::air_temperature, "degC"},
        {"air_temp", field::air_temperature, ""},  // one name, not "air" in "temp"
        {"RH", field::relative_humidity, ""},
        {"Dew Point", field::dew_point, ""},
        {"TMAX", field::air_temperature_max, "degC"},
        {"PRCP", field::precipitation, "mm"},
        {"SNWD", field::snow_depth, "mm"},
        {"AWND", field::wind_speed, "m/s"},
        {"surface_downwelling_shortwave_flux_in_air", field::shortwave_global, ""},
        {"pressure_msl (hPa)", field::sea_level_pressure, "hPa"},
        {"cloud_okta", field::cloud_total, "okta"},
        {"wind_gusts_10m (km/h)", field::ignored, "km/h"},
        {"TIMESTAMP", field::timestamp, ""},
        {"battery voltage", field::unknown, ""},
        {"Temp_furlong", field::unknown, ""},  // a unit of another quantity: not told
        {"Temp_max", field::air_temperature_max, ""},
        {"Wind Dir (0-360)", field::wind_direction, "0-360"},
        {"Precip. Accum (in)", field::precipitation_total, "in"},
        {"Precip. Rate (in/hr)", field::precipitation_rate, "in/hr"},
        {"Relative Pressure - inHg", field::sea_level_pressure, "inHg"},
        {"Absolute Pressure (hPa)", field::air_pressure, "hPa"},
        {"SNOW", field::fresh_snow, "mm"},  // new snow, not water
        {"WESF", field::snowfall, "mm"},
        {"P", field::sea_level_pressure, "hPa"},
        {"P0", field::air_pressure, "hPa"},
        {"FG_LBERG", field::shortwave_global, "J/cm2"},
        {"V_N", field::cloud_total, "okta"},
        {"RS_IND", field::ignored, ""},
        {"Temperatur", field::air_temperature, ""},
        {"TEMPÉRATURE (°C)", field::air_temperature, "°C"},
        {"Précipitations (mm)", field::precipitation, "mm"},
        {"Vitesse du vent", field::wind_speed, ""},
        {"Rayonnement global", field::shortwave_global, ""},
        {"relative Feuchte", field::relative_humidity, ""},
    };
    for (const header_case& c : cases) {
        SCOPED_TRACE(c.cell);
        const header_reading r = read_header(c.cell, units);
        EXPECT_EQ(r.what, c.what);
        // Compared as text: °C must come back as °C, not as degC, although both mean the same.
        EXPECT_EQ(r.unit, c.unit);
    }
}

// A plain pressure name still reads as air_pressure, but with level_told false. The import then
// judges the level by the values and the site's elevation, so a true given too freely would keep
// sea-level values as station pressure.
TEST(ImportHeaders, APressureSaysItsLevelOnlyByANameThatSaysStation)
{
    static const unit_library units;
    EXPECT_TRUE(read_header("Absolute Pressure (hPa)", units).level_told);
    EXPECT_TRUE(read_header("station_pressure", units).level_told);
    EXPECT_TRUE(read_header("P0", units).level_told);
    EXPECT_FALSE(read_header("Pressure (inHg)", units).level_told);
    EXPECT_FALSE(read_header("BP_mbar_Avg", units).level_told);
    EXPECT_FALSE(read_header("Luftdruck [hPa]", units).level_told);
}

// Here the quantity is given by the caller, as a --map does, and only the unit is looked for. The
// name before it need not be one that is known.
TEST(ImportHeaders, AMapKeepsTheUnitTheHeaderWrites)
{
    static const unit_library units;
    EXPECT_EQ(unit_in_header("Outdoor Temperature - °F", field::air_temperature, units), "°F");
    EXPECT_EQ(unit_in_header("Sol Rad (MJ/m2)", field::shortwave_global, units), "MJ/m2");
    EXPECT_EQ(unit_in_header("Xtmp_F", field::air_temperature, units), "F");
    // No unit in the header gives an empty text, not a default for the quantity.
    EXPECT_EQ(unit_in_header("Outdoor Temperature", field::air_temperature, units), "");
}

// Hyphens and blanks count as underscores, so "sea-level pressure" is sea_level_pressure. The
// names are stricter than those of headers: read_header takes "Temperatur", but a map name
// "temperatur" stays unknown.
TEST(ImportHeaders, MapNamesAreTheFieldNamesAndAFewWords)
{
    EXPECT_EQ(field_of_map_name("air_temperature"), field::air_temperature);
    EXPECT_EQ(field_of_map_name("sea-level pressure"), field::sea_level_pressure);
    EXPECT_EQ(field_of_map_name("TMAX"), field::air_temperature_max);
    EXPECT_EQ(field_of_map_name("skip"), field::ignored);
    EXPECT_EQ(field_of_map_name("temperatur"), field::unknown);
}

}  // namespace
