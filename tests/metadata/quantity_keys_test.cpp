// Quantity keys of the metadata file: the column each stores, the unit
// codes its unit words select, and the order rules of alternative keys.
#include <gtest/gtest.h>

#include <string>

#include "datatrans_fixture.hpp"

namespace {

using namespace datatrans_test;

// Checks what single key lines, and sequences of them, leave in the configuration. The tests that
// translate build metadata text, pass it through the Datatrans fixture and compare columns, kinds
// and unit codes with expected text; one test instead compares the quantity rows with raw_fields
// and runs no translation. A column that was not set shows as -901, and much of the checking is
// that neighbouring fields still have that value or "none". Since line order decides between
// alternative keys, the order of lines within a case is part of what it tests.
TEST_F(Datatrans, EveryQuantityKeyStoresItsColumn)
{
    struct key_case {
        std::string_view key;
        // A name from raw_fields; a name that is not in that list would match no column, and the
        // key's own column would then be expected to stay at -901.
        std::string_view col;
        // Whether the column counts toward ncols. It is false for four keys: minimum and maximum
        // temperature, dew point and dew point depression.
        bool in_ncols;
    };
    // Two pairs of keys share a column: the plain and the mean air temperature both store tmp_col,
    // and the snow depth and its equivalent both store sndepth_col. The year key is left out
    // because its first line gives the year and only a later one the column.
    const key_case cases[] = {
        {"EDCS_AC_DAY_OF_YEAR", "jday_col", true},
        {"EDCS_AC_HOUR_OF_DAY", "hr_col", true},
        {"EDCS_AC_MINUTE_OF_HOUR", "m_col", true},
        {"EDCS_AC_ATMOSPHERIC_PRESSURE", "ap_col", true},
        {"EDCS_AC_AIR_TEMPERATURE", "tmp_col", true},
        {"EDCS_AC_AIR_TEMPERATURE_MEAN", "tmp_col", true},
        {"EDCS_AC_AIR_TEMPERATURE_MINIMUM", "tmp1_col", false},
        {"EDCS_AC_AIR_TEMPERATURE_MAXIMUM", "tmp2_col", false},
        {"EDCS_AC_RELATIVE_HUMIDITY", "rh_col", true},
        {"EDCS_AC_DEWPOINT_TEMPERATURE", "dt_col", false},
        {"EDCS_AC_DEWPOINT_DEPRESSION", "dd_col", false},
        {"EDCS_AC_WIND_SPEED", "ws_col", true},
        {"EDCS_AC_WIND_DIRECTION", "wd_col", true},
        {"EDCS_AC_PRECIPITATION_RATE", "prcp_col", true},
        {"EDCS_AC_PRECIPITATION_TYPE", "pt_col", true},
        {"EDCS_AC_PRECIPITATION_ACCUMULATED", "pa_col", true},
        {"EDCS_AC_PRECIPITATION_RATE_SNOW", "prcp2_col", true},
        {"EDCS_AC_PRECIPITATION_TYPE_SNOW", "pt2_col", true},
        {"EDCS_AC_PRECIPITATION_ACCUMULATED_SNOW", "pa2_col", true},
        {"EDCS_AC_CLOUD_COVER_FRACTION_LOW", "lcld_col", true},
        {"EDCS_AC_CLOUD_LOW_TYPE", "lct_col", true},
        {"EDCS_AC_CLOUD_BASE_HEIGHT_LOW_LEVEL", "lhgt_col", true},
        {"EDCS_AC_CLOUD_COVER_FRACTION_MIDDLE", "mcld_col", true},
        {"EDCS_AC_CLOUD_MIDDLE_TYPE", "mct_col", true},
        {"EDCS_AC_CLOUD_BASE_HEIGHT_MIDDLE_LEVEL", "mhgt_col", true},
        {"EDCS_AC_CLOUD_COVER_FRACTION_HIGH", "hcld_col", true},
        {"EDCS_AC_CLOUD_HIGH_TYPE", "hct_col", true},
        {"EDCS_AC_CLOUD_BASE_HEIGHT_HIGH_LEVEL", "hhgt_col", true},
        {"RADIATION_SOLAR_GLOBAL", "tsol_col", true},
        {"EDCS_AC_RADIATION_SOLAR_DIRECT", "dirsol_col", true},
        {"EDCS_AC_RADIATION_SOLAR_DIFFUSED", "difsol_col", true},
        {"RADIATION_SOLAR_REFLECTED", "upsol_col", true},
        {"EDCS_AC_RADIATION_HEAT_FLUX_INFRARED", "ir_col", true},
        {"RADIATION_HEAT_FLUX_INFRARED_REFLECTED", "irup_col", true},
        {"EDCS_AC_ANGLE_ELEVATION_SOLAR_HORIZONTAL", "zen_col", true},
        {"EDCS_AC_ANGLE_AZIMUTH_SOLAR_TRUE_NORTH", "az_col", true},
        {"EDCS_AC_SOIL_TEMPERATURE_SURFACE_LAYER", "tsoil_col", true},
        {"EDCS_AC_PRECIPITATION_SNOW_DEPTH", "sndepth_col", true},
        {"EDCS_AC_PRECIPITATION_SNOW_DEPTH_EQUIVALENT", "sndepth_col", true},
        {"EDCS_AC_DENSITY_MATERIAL", "denmat_col", true},
        {"PRECIPITATION_DIAMETER", "precdiam_col", true},
        {"VISIBILITY_DISTANCE", "visdis_col", true},
        {"VISIBILITY_TYPE", "vistype_col", true},
    };
    // Each key is translated in a file of its own, so no other quantity line can affect which
    // column it stores.
    for (const key_case& c : cases) {
        SCOPED_TRACE(std::string(c.key));
        // Declaring 40 columns leaves room for column 33, so the column count check at the end has
        // nothing to report.
        const translation t = translate("NO_DATA_COLUMNS 40\n" + std::string(c.key) + " 33\n");
        ASSERT_FALSE(t.stop) << t.stop->what();
        for (const raw_field& col : raw_fields) {
            // Goes through all raw columns, so a key that also wrote to a second column would fail
            // as surely as one that missed its own.
            EXPECT_EQ(show(t.config.col(col.col)), col.name == c.col ? "33" : "-901")
                << "for " << col.name;
        }
        // A key that does not count leaves ncols at its reset value of -901, although its own
        // column holds 33.
        expect_state(t, c.in_ncols ? "ncols=33" : "ncols=-901");
    }
}

// Every raw column of the configuration has its row of quantities: the
// compile-time checks find only the columns that a key of the key table
// names, and the year's has none.
TEST(Quantities, EveryRawColumnHasOneRow)
{
    // The check runs from the hand-written list to the rows: a quantity that is missing from
    // raw_fields is not looked for.
    for (const raw_field& f : raw_fields) {
        // Counted afresh for each column, so that 0 shows a missing row and 2 a duplicate one.
        int rows = 0;
        for (const zarbet::metadata_keys::quantity_row& q : zarbet::metadata_keys::quantities) {
            if (q.id == f.col) ++rows;
        }
        EXPECT_EQ(rows, 1) << "for " << f.name;
    }
}

// ncols is the largest index of its columns as stored, even when every one
// of them lies below the absent marker.
TEST_F(Datatrans, NcolsIsTheLargestIndexEvenBelowTheAbsentMarker)
{
    // The first year line gives the year and the second the column. Without the second, y_col
    // would stay at -901 and be the largest index itself, hiding the -920 this test looks for.
    std::string file = "EDCS_AC_YEAR_COMMON_ERA 2005\nEDCS_AC_YEAR_COMMON_ERA -950\n";
    // Every other column that counts has to be lowered too, for the same reason as the year's. The
    // order matters for precipitation: an accumulated line that follows a rate line is not read,
    // so each accumulated key stands before its rate key. The other way round pa_col or pa2_col
    // would stay at -901 and become the maximum.
    for (const char* key : {"EDCS_AC_DAY_OF_YEAR",
                            "EDCS_AC_HOUR_OF_DAY",
                            "EDCS_AC_MINUTE_OF_HOUR",
                            "EDCS_AC_ATMOSPHERIC_PRESSURE",
                            "EDCS_AC_AIR_TEMPERATURE",
                            "EDCS_AC_RELATIVE_HUMIDITY",
                            "EDCS_AC_WIND_DIRECTION",
                            "EDCS_AC_PRECIPITATION_ACCUMULATED",
                            "EDCS_AC_PRECIPITATION_RATE",
                            "EDCS_AC_PRECIPITATION_TYPE",
                            "EDCS_AC_PRECIPITATION_ACCUMULATED_SNOW",
                            "EDCS_AC_PRECIPITATION_RATE_SNOW",
                            "EDCS_AC_PRECIPITATION_TYPE_SNOW",
                            "EDCS_AC_CLOUD_COVER_FRACTION_LOW",
                            "EDCS_AC_CLOUD_LOW_TYPE",
                            "EDCS_AC_CLOUD_BASE_HEIGHT_LOW_LEVEL",
                            "EDCS_AC_CLOUD_COVER_FRACTION_MIDDLE",
                            "EDCS_AC_CLOUD_MIDDLE_TYPE",
                            "EDCS_AC_CLOUD_BASE_HEIGHT_MIDDLE_LEVEL",
                            "EDCS_AC_CLOUD_COVER_FRACTION_HIGH",
                            "EDCS_AC_CLOUD_HIGH_TYPE",
                            "EDCS_AC_CLOUD_BASE_HEIGHT_HIGH_LEVEL",
                            "RADIATION_SOLAR_GLOBAL",
                            "EDCS_AC_RADIATION_SOLAR_DIRECT",
                            "EDCS_AC_RADIATION_SOLAR_DIFFUSED",
                            "RADIATION_SOLAR_REFLECTED",
                            "EDCS_AC_RADIATION_HEAT_FLUX_INFRARED",
                            "RADIATION_HEAT_FLUX_INFRARED_REFLECTED",
                            "EDCS_AC_ANGLE_ELEVATION_SOLAR_HORIZONTAL",
                            "EDCS_AC_ANGLE_AZIMUTH_SOLAR_TRUE_NORTH",
                            "EDCS_AC_SOIL_TEMPERATURE_SURFACE_LAYER",
                            "EDCS_AC_PRECIPITATION_SNOW_DEPTH",
                            "EDCS_AC_DENSITY_MATERIAL",
                            "PRECIPITATION_DIAMETER",
                            "VISIBILITY_DISTANCE",
                            "VISIBILITY_TYPE"}) {
        // -950 lies below the absent marker -901, so it is stored like an ordinary index and does
        // not count as absent.
        file += std::string(key) + " -950\n";
    }
    // The highest of them, and a column that does not count set higher.
    file += "EDCS_AC_WIND_SPEED -920\nEDCS_AC_DEWPOINT_TEMPERATURE -910\n";
    // No NO_DATA_COLUMNS line is needed: mxcol is 0 after the reset, which is already above -920.
    const translation t = translate(file);
    ASSERT_FALSE(t.stop) << t.stop->what();
    // The maximum over -950 and -920 is -920. A result of -901 would mean that the search started
    // from the absent marker or that a counted column was left unset, and -910 that the dew point
    // was counted. The two accumulated columns are checked because they are the ones a wrong line
    // order would leave unread.
    expect_state(t, "ncols=-920 y_col=-950 pa_col=-950 pa2_col=-950 dt_col=-910");
}

// Each key accepts its own set of unit words, spelled exactly. Any other word leaves the code at
// its reset value, which is "none" for most codes but "0" for dflag, pdflag and vdflag. The kind
// does not depend on the unit: a rate line with EDCS_UNITS_INCH still sets prcp_flag to 1 while
// pflag stays "none". Pressure differs, as a present column without the pascal word gets mb.
TEST_F(Datatrans, UnitWordsSelectCodesOnlyWithinTheirGroup)
{
    // The one-letter codes have a meaning only within their group: m stands for millimetres in
    // paflag and sdflag2, for miles in mcflag and vdflag, and for metres in pdflag, while metres
    // in paflag are a. A code must therefore not be carried from one group to another. A maximum
    // temperature line alone leaves both ttflag and tflag unset, even with a unit word that the
    // plain temperature line accepts.
    const state_case cases[] = {
        {"EDCS_AC_AIR_TEMPERATURE 6 EDCS_UNITS_DEGREE_CELSIUS\n", "ttflag=1 tflag=tc"},
        {"EDCS_AC_AIR_TEMPERATURE 6 EDCS_UNITS_DEGREE_FAHRENHEIT\n", "ttflag=1 tflag=tf"},
        {"EDCS_AC_AIR_TEMPERATURE 6 EDCS_UNITS_KELVIN\n", "ttflag=1 tflag=tk"},
        {"EDCS_AC_AIR_TEMPERATURE 6\n", "ttflag=1 tflag=none"},
        {"EDCS_AC_AIR_TEMPERATURE_MAXIMUM 8 EDCS_UNITS_KELVIN\n", "ttflag=0 tflag=none tmp2_col=8"},
        {"EDCS_AC_DEWPOINT_TEMPERATURE 7 EDCS_UNITS_KELVIN\n", "dtflag=tk tflag=none"},
        {"EDCS_AC_DEWPOINT_DEPRESSION 7 EDCS_UNITS_DEGREE_FAHRENHEIT\n", "ddflag=tf"},
        {"EDCS_AC_SOIL_TEMPERATURE_SURFACE_LAYER 9 EDCS_UNITS_DEGREE_CELSIUS\n", "stflag=tc"},
        {"EDCS_AC_WIND_SPEED 8 EDCS_UNITS_FEET_PER_SECOND\n", "ws_col=8 wsflag=fps"},
        {"EDCS_AC_WIND_SPEED 8 EDCS_UNITS_METERS_PER_SECOND\n", "wsflag=mps"},
        {"EDCS_AC_WIND_SPEED 8\n", "ws_col=8 wsflag=none"},
        {"EDCS_AC_WIND_SPEED 8 EDCS_UNITS_METERS_PER_HOUR\n", "wsflag=none"},
        {"EDCS_AC_PRECIPITATION_RATE 10 EDCS_UNITS_MILLIMETERS_PER_HOUR\n", "pflag=mmh"},
        {"EDCS_AC_PRECIPITATION_RATE 10 EDCS_UNITS_METERS_PER_HOUR\n", "pflag=mph"},
        {"EDCS_AC_PRECIPITATION_RATE 10 EDCS_UNITS_FEET_PER_HOUR\n", "pflag=fph"},
        {"EDCS_AC_PRECIPITATION_RATE 10 EDCS_UNITS_INCHES_PER_HOUR\n", "pflag=iph"},
        {"EDCS_AC_PRECIPITATION_RATE 10 EDCS_UNITS_INCH\n", "prcp_flag=1 pflag=none"},
        {"EDCS_AC_PRECIPITATION_RATE_SNOW 12 EDCS_UNITS_INCHES_PER_HOUR\n",
         "prcp2_flag=1 p2flag=iph prcp_flag=0 pflag=none"},
        // Length units are singular.
        {"EDCS_AC_PRECIPITATION_ACCUMULATED 10 EDCS_UNITS_METER\n", "prcp_flag=3 paflag=a"},
        {"EDCS_AC_PRECIPITATION_ACCUMULATED 10 EDCS_UNITS_INCH\n", "paflag=i"},
        {"EDCS_AC_PRECIPITATION_ACCUMULATED 10 EDCS_UNITS_FOOT\n", "paflag=f"},
        {"EDCS_AC_PRECIPITATION_ACCUMULATED 10 EDCS_UNITS_MILLIMETER\n", "paflag=m"},
        {"EDCS_AC_PRECIPITATION_ACCUMULATED 10 EDCS_UNITS_CENTIMETER\n", "paflag=c"},
        {"EDCS_AC_PRECIPITATION_ACCUMULATED 10 EDCS_UNITS_METERS\n", "prcp_flag=3 paflag=none"},
        {"EDCS_AC_PRECIPITATION_ACCUMULATED_SNOW 12 EDCS_UNITS_CENTIMETER\n",
         "prcp2_flag=3 pa2flag=c paflag=none"},
        {"EDCS_AC_PRECIPITATION_SNOW_DEPTH 20 EDCS_UNITS_MILLIMETER\n", "sdflag1=1 sdflag2=m"},
        {"EDCS_AC_PRECIPITATION_SNOW_DEPTH 20 EDCS_UNITS_CENTIMETERS\n", "sdflag1=1 sdflag2=none"},
        {"EDCS_AC_CLOUD_BASE_HEIGHT_LOW_LEVEL 15 EDCS_UNITS_KILOMETER\n", "lcflag=k"},
        {"EDCS_AC_CLOUD_BASE_HEIGHT_MIDDLE_LEVEL 18 EDCS_UNITS_MILE\n", "mcflag=m lcflag=none"},
        {"EDCS_AC_CLOUD_BASE_HEIGHT_HIGH_LEVEL 21 EDCS_UNITS_KILOMETER\n", "hcflag=k"},
        {"EDCS_AC_CLOUD_BASE_HEIGHT_LOW_LEVEL 15 EDCS_UNITS_METER\n", "lcflag=none"},
        {"EDCS_AC_DENSITY_MATERIAL 35 EDCS_UNITS_KILOGRAMS_PER_CUBIC_METER\n", "dflag=k"},
        {"EDCS_AC_DENSITY_MATERIAL 35 EDCS_UNITS_POUNDS_PER_CUBIC_FOOT\n", "dflag=p"},
        {"EDCS_AC_DENSITY_MATERIAL 35 EDCS_UNITS_KILOGRAM_PER_CUBIC_METER\n", "dflag=0"},
        // Diameter units are plural for metres and centimetres.
        {"PRECIPITATION_DIAMETER 36 EDCS_UNITS_METERS\n", "pdflag=m"},
        {"PRECIPITATION_DIAMETER 36 EDCS_UNITS_CENTIMETERS\n", "pdflag=c"},
        {"PRECIPITATION_DIAMETER 36 EDCS_UNITS_FOOT\n", "pdflag=f"},
        {"PRECIPITATION_DIAMETER 36 EDCS_UNITS_INCH\n", "pdflag=i"},
        {"PRECIPITATION_DIAMETER 36 EDCS_UNITS_METER\n", "pdflag=0"},
        {"PRECIPITATION_DIAMETER 36 EDCS_UNITS_CENTIMETER\n", "pdflag=0"},
        {"VISIBILITY_DISTANCE 33 EDCS_UNITS_MILE\n", "vdflag=m"},
        {"VISIBILITY_DISTANCE 33 EDCS_UNITS_KILOMETER\n", "vdflag=0"},
        {"EDCS_AC_ATMOSPHERIC_PRESSURE 5 EDCS_UNITS_PASCAL\n", "ap_col=5 apflag=pa"},
        {"EDCS_AC_ATMOSPHERIC_PRESSURE 5\n", "ap_col=5 apflag=mb"},
        {"EDCS_AC_ATMOSPHERIC_PRESSURE 5 EDCS_UNITS_HECTOPASCAL\n", "apflag=mb"},
        {"EDCS_AC_HOUR_OF_DAY 3\n", "ap_col=-901 apflag=none"},
        // A column of -901 is absent: no kind and no unit are recorded.
        {"EDCS_AC_WIND_SPEED -901 EDCS_UNITS_FEET_PER_SECOND\n", "ws_col=-901 wsflag=none"},
        {"EDCS_AC_AIR_TEMPERATURE -901 EDCS_UNITS_KELVIN\n", "tmp_col=-901 ttflag=0 tflag=none"},
        {"EDCS_AC_ATMOSPHERIC_PRESSURE -901 EDCS_UNITS_PASCAL\n", "ap_col=-901 apflag=none"},
        {"EDCS_AC_PRECIPITATION_SNOW_DEPTH -901 EDCS_UNITS_INCH\n", "sdflag1=0 sdflag2=none"},
        {"EDCS_AC_PRECIPITATION_ACCUMULATED -901 EDCS_UNITS_INCH\n", "prcp_flag=0 paflag=none"},
    };
    // Only the fields named in a case are compared, so a case that must leave a neighbouring group
    // alone names that group too, as the snow rate does with prcp_flag=0 and pflag=none.
    expect_cases(cases);
}

// For air temperature, ttflag is 1 for the plain line and 2 for the mean. Once a plain line has
// set the kind, later mean, minimum and maximum lines are skipped before their value is parsed, so
// "abc" causes no stop. A plain line after a minimum line replaces the unit code only if it has a
// unit word of its own: kelvin stays tk when the plain line has none. A plain line with column
// -901 sets no kind, so the mean line after it still applies.
TEST_F(Datatrans, OrderOfAlternativeLines)
{
    // For precipitation the kind is 1 for a rate and 3 for an amount. A rate after an amount
    // changes the kind from 3 to 1 but keeps pa_col and paflag; an amount after a rate is ignored,
    // and so is a second amount. A second rate replaces the column, 11 by 12, yet the first unit
    // mmh stays. The snow keys follow the same rules with their own fields. For snow depth the
    // kind is 1 for the depth and 2 for the equivalent, and a depth line replaces column, kind and
    // unit of an equivalent one.
    const state_case cases[] = {
        // Air temperature: the first kind wins; the plain line still stores
        // its column.
        {"EDCS_AC_AIR_TEMPERATURE_MEAN 5 EDCS_UNITS_DEGREE_FAHRENHEIT\n"
         "EDCS_AC_AIR_TEMPERATURE 6 EDCS_UNITS_DEGREE_CELSIUS\n",
         "ttflag=2 tflag=tf tmp_col=6"},
        {"EDCS_AC_AIR_TEMPERATURE 6 EDCS_UNITS_DEGREE_CELSIUS\n"
         "EDCS_AC_AIR_TEMPERATURE_MEAN 5 EDCS_UNITS_DEGREE_FAHRENHEIT\n"
         "EDCS_AC_AIR_TEMPERATURE_MINIMUM 7 EDCS_UNITS_KELVIN\n"
         "EDCS_AC_AIR_TEMPERATURE_MAXIMUM 8 EDCS_UNITS_KELVIN\n",
         "ttflag=1 tflag=tc tmp_col=6 tmp1_col=-901 tmp2_col=-901"},
        // Lines not read are not parsed either.
        {"EDCS_AC_AIR_TEMPERATURE 6\nEDCS_AC_AIR_TEMPERATURE_MEAN abc\n", "ttflag=1 tmp_col=6"},
        {"EDCS_AC_AIR_TEMPERATURE_MINIMUM 7 EDCS_UNITS_KELVIN\n"
         "EDCS_AC_AIR_TEMPERATURE_MAXIMUM 8 EDCS_UNITS_DEGREE_FAHRENHEIT\n"
         "EDCS_AC_AIR_TEMPERATURE 6 EDCS_UNITS_DEGREE_CELSIUS\n",
         "ttflag=1 tflag=tc tmp1_col=7 tmp2_col=8 tmp_col=6"},
        {"EDCS_AC_AIR_TEMPERATURE_MINIMUM 7 EDCS_UNITS_KELVIN\nEDCS_AC_AIR_TEMPERATURE 6\n",
         "ttflag=1 tflag=tk tmp1_col=7"},
        {"EDCS_AC_AIR_TEMPERATURE -901 EDCS_UNITS_DEGREE_CELSIUS\n"
         "EDCS_AC_AIR_TEMPERATURE_MEAN 5 EDCS_UNITS_DEGREE_FAHRENHEIT\n",
         "ttflag=2 tflag=tf tmp_col=5"},
        // Precipitation: a rate line wins in either order.
        {"EDCS_AC_PRECIPITATION_ACCUMULATED 10 EDCS_UNITS_INCH\n"
         "EDCS_AC_PRECIPITATION_RATE 11 EDCS_UNITS_MILLIMETERS_PER_HOUR\n",
         "pa_col=10 prcp_col=11 prcp_flag=1 paflag=i pflag=mmh"},
        {"EDCS_AC_PRECIPITATION_RATE 11 EDCS_UNITS_MILLIMETERS_PER_HOUR\n"
         "EDCS_AC_PRECIPITATION_ACCUMULATED 10 EDCS_UNITS_INCH\n",
         "prcp_col=11 prcp_flag=1 pa_col=-901 paflag=none pflag=mmh"},
        {"EDCS_AC_PRECIPITATION_RATE 11 EDCS_UNITS_MILLIMETERS_PER_HOUR\n"
         "EDCS_AC_PRECIPITATION_RATE 12 EDCS_UNITS_INCHES_PER_HOUR\n",
         "prcp_col=12 prcp_flag=1 pflag=mmh"},
        {"EDCS_AC_PRECIPITATION_ACCUMULATED 10 EDCS_UNITS_INCH\n"
         "EDCS_AC_PRECIPITATION_ACCUMULATED 12 EDCS_UNITS_FOOT\n",
         "pa_col=10 prcp_flag=3 paflag=i"},
        {"EDCS_AC_PRECIPITATION_ACCUMULATED_SNOW 10 EDCS_UNITS_CENTIMETER\n"
         "EDCS_AC_PRECIPITATION_RATE_SNOW 11 EDCS_UNITS_FEET_PER_HOUR\n"
         "EDCS_AC_PRECIPITATION_ACCUMULATED_SNOW 13 EDCS_UNITS_INCH\n",
         "pa2_col=10 prcp2_col=11 prcp2_flag=1 pa2flag=c p2flag=fph prcp_flag=0"},
        // Snow depth: the depth line wins in either order.
        {"EDCS_AC_PRECIPITATION_SNOW_DEPTH_EQUIVALENT 20 EDCS_UNITS_MILLIMETER\n"
         "EDCS_AC_PRECIPITATION_SNOW_DEPTH 21 EDCS_UNITS_INCH\n",
         "sndepth_col=21 sdflag1=1 sdflag2=i"},
        {"EDCS_AC_PRECIPITATION_SNOW_DEPTH 21 EDCS_UNITS_INCH\n"
         "EDCS_AC_PRECIPITATION_SNOW_DEPTH_EQUIVALENT 20 EDCS_UNITS_MILLIMETER\n",
         "sndepth_col=21 sdflag1=1 sdflag2=i"},
        {"EDCS_AC_PRECIPITATION_SNOW_DEPTH_EQUIVALENT 20 EDCS_UNITS_CENTIMETER\n",
         "sndepth_col=20 sdflag1=2 sdflag2=c"},
        // Pressure: the last line decides.
        {"EDCS_AC_ATMOSPHERIC_PRESSURE 5 EDCS_UNITS_PASCAL\nEDCS_AC_ATMOSPHERIC_PRESSURE 5\n",
         "ap_col=5 apflag=mb"},
        {"EDCS_AC_ATMOSPHERIC_PRESSURE 5\nEDCS_AC_ATMOSPHERIC_PRESSURE 6 EDCS_UNITS_PASCAL\n",
         "ap_col=6 apflag=pa"},
        // Period lines are read (their value must be a number) and change no
        // column; no stage converts by their unit.
        {"EDCS_AC_AIR_TEMPERATURE_MINIMUM 7\nEDCS_AC_AIR_TEMPERATURE_MINIMUM_PERIOD 24 "
         "EDCS_UNITS_HOUR\n",
         "tmp1_col=7"},
        {"EDCS_AC_AIR_TEMPERATURE_MINIMUM 7\nEDCS_AC_AIR_TEMPERATURE_MINIMUM_PERIOD 30 "
         "EDCS_UNITS_MINUTE\n",
         "tmp1_col=7"},
        {"EDCS_AC_AIR_TEMPERATURE_MAXIMUM 8\nEDCS_AC_AIR_TEMPERATURE_MAXIMUM_PERIOD 1 "
         "EDCS_UNITS_DAY\n",
         "tmp2_col=8"},
        {"EDCS_AC_AIR_TEMPERATURE_MINIMUM_PERIOD 24 EDCS_UNITS_HOUR\n"
         "EDCS_AC_AIR_TEMPERATURE_MINIMUM 7\n",
         "tmp1_col=7"},
        {"EDCS_AC_AIR_TEMPERATURE_MINIMUM 7\nEDCS_AC_AIR_TEMPERATURE_MAXIMUM_PERIOD 1 "
         "EDCS_UNITS_DAY\n",
         "tmp1_col=7 tmp2_col=-901"},
        {"EDCS_AC_AIR_TEMPERATURE_MINIMUM 7\nEDCS_AC_AIR_TEMPERATURE_MINIMUM_PERIOD 24 "
         "EDCS_UNITS_SECOND\n",
         "tmp1_col=7"},
        {"EDCS_AC_AIR_TEMPERATURE_MINIMUM -901\nEDCS_AC_AIR_TEMPERATURE_MINIMUM_PERIOD 24 "
         "EDCS_UNITS_HOUR\n",
         "tmp1_col=-901"},
    };
    // Pressure has no such memory: a second line without a unit word sets pa back to mb. Period
    // lines are expected to leave the columns alone whether they stand before or after their
    // temperature line.
    expect_cases(cases);
}

}  // namespace
