#include "metadata/datatrans.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/met_global.hpp"
#include "common/run_stop.hpp"
#include "common/text_io.hpp"
#include "test_support.hpp"

namespace {

using zarbet::met_global;

// ---------------------------------------------------------------------------
// The shared state by name, as text: columns and counts as integers, reals in
// their shortest exact form, codes trimmed ("none" when no code was recorded).

std::string show(int v)
{
    return std::to_string(v);
}

std::string show(double v)
{
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <std::size_t N>
std::string show(const zarbet::fixed_text<N>& f)
{
    bool none = true;
    for (char c : f.c) none = none && c == '\0';
    if (none) return "none";
    std::string s(f.c, N);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

struct field {
    std::string_view name;
    std::string (*get)();
};

#define FIELD(x)                              \
    field                                     \
    {                                         \
#x, [] { return show(met_global.x); } \
    }

// The raw-column indices come from zarbet::raw_columns; these are the rest.
const field fields[] = {
    FIELD(nlines),     FIELD(ndatpos), FIELD(mxcol),   FIELD(ncols),   FIELD(ave_period),
    FIELD(year0),      FIELD(lat),     FIELD(mlong),   FIELD(elev),    FIELD(timeoffset),
    FIELD(timstep),    FIELD(mflag),   FIELD(iheight), FIELD(ttflag),  FIELD(prcp_flag),
    FIELD(prcp2_flag), FIELD(sdflag1), FIELD(tflag),   FIELD(t2flag),  FIELD(t3flag),
    FIELD(dtflag),     FIELD(ddflag),  FIELD(stflag),  FIELD(apflag),  FIELD(wsflag),
    FIELD(pflag),      FIELD(p2flag),  FIELD(paflag),  FIELD(pa2flag), FIELD(sdflag2),
    FIELD(lcflag),     FIELD(mcflag),  FIELD(hcflag),  FIELD(pdflag),  FIELD(vdflag),
    FIELD(dflag),
};

#undef FIELD

// What one run of datatrans left behind.
struct translation {
    int nhrd_lines = -1;
    int nsubhrd_lines = -1;
    std::string out;                       // standard output
    std::optional<zarbet::run_stop> stop;  // the stop, when the run ended
};

// A metadata file and the state it must leave ("name=value" pairs).
struct state_case {
    std::string file;
    std::string expect;
};

class Datatrans : public ::testing::Test {
protected:
    // Each file translates without a stop into its state.
    template <std::size_t N>
    void expect_cases(const state_case (&cases)[N])
    {
        for (const state_case& c : cases) {
            SCOPED_TRACE(c.file);
            const translation t = translate(c.file);
            ASSERT_FALSE(t.stop) << t.stop->what();
            expect_state(t, c.expect);
        }
    }

    // Runs datatrans over a metadata file holding content. Unless told to
    // keep them, every variable first gets its load-time value, as at program
    // start.
    translation translate(const std::string& content, bool keep_state = false)
    {
        if (!keep_state) met_global = zarbet::met_global_block{};
        zarbet_test::write_file(path(), content);
        zarbet::text_reader meta("metadata file", path().string());
        EXPECT_EQ(meta.open(), 0);
        translation t;
        testing::internal::CaptureStdout();
        try {
            zarbet::datatrans(t.nhrd_lines, t.nsubhrd_lines, meta);
        } catch (const zarbet::run_stop& s) {
            t.stop = s;
        }
        t.out = testing::internal::GetCapturedStdout();
        return t;
    }

    // expect: "name=value" pairs separated by blanks.
    static void expect_state(const translation& t, std::string_view expect)
    {
        std::string_view rest = expect;
        while (!rest.empty()) {
            const std::size_t sp = rest.find(' ');
            const std::string_view pair = rest.substr(0, sp);
            rest = sp == std::string_view::npos ? std::string_view{} : rest.substr(sp + 1);
            if (pair.empty()) continue;
            const std::size_t eq = pair.find('=');
            ASSERT_NE(eq, std::string_view::npos) << pair;
            const std::string_view name = pair.substr(0, eq);
            const std::string_view want = pair.substr(eq + 1);
            EXPECT_EQ(value_of(t, name), want) << "for " << name;
        }
    }

    static std::string value_of(const translation& t, std::string_view name)
    {
        if (name == "nhrd_lines") return show(t.nhrd_lines);
        if (name == "nsubhrd_lines") return show(t.nsubhrd_lines);
        for (const zarbet::raw_column& c : zarbet::raw_columns) {
            if (c.name == name) return show(met_global.*c.field);
        }
        for (const field& f : fields) {
            if (f.name == name) return f.get();
        }
        ADD_FAILURE() << "no field " << name;
        return {};
    }

    zarbet_test::fs::path path() const { return dir_ / "site.mta"; }

private:
    zarbet_test::temp_dir dir_;
};

// ---------------------------------------------------------------------------

TEST_F(Datatrans, ValueFormsOfFileAndSiteKeys)
{
    const state_case cases[] = {
        // int(w): the first w characters; a short value is padded with blanks.
        {"NHRD_LINES 123\nNSUBHRD_LINES 1\n", "nhrd_lines=12 nsubhrd_lines=1"},
        {"NHRD_LINES 12x\nNSUBHRD_LINES +7\n", "nhrd_lines=12 nsubhrd_lines=7"},
        {"NO_OBSERVATIONS 123456789\n", "nlines=12345678"},
        {"NO_OBSERVATIONS 8760\n", "nlines=8760"},
        {"NO_DATA_COLUMNS 123456\n", "mxcol=1234"},
        {"NO_POSITIONS 1234567\n", "ndatpos=12345"},
        {"NO_POSITIONS -3\n", "ndatpos=-3"},
        {"EDCS_AC_AVERAGING_PERIOD 17\n", "ave_period=17"},
        {"EDCS_AC_WIND_SPEED 123456\n", "ws_col=1234"},
        // fixed: two implied decimals without a point, as written with one.
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 38\n", "lat=0.38"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 38.0\n", "lat=38"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 3855\n", "lat=38.55"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 5\n", "lat=0.05"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE -5\n", "lat=-0.05"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE +12.5\n", "lat=12.5"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE .5\n", "lat=0.5"},
        {"EDCS_AC_SPATIAL_GEODETIC_LONGITUDE -105.12345\n", "mlong=-105.123"},
        {"EDCS_AC_SPATIAL_GEODETIC_LONGITUDE -10512345\n", "mlong=-10512.34"},
        // An exponent scales the mantissa after its implied decimals.
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 38E1\n", "lat=3.8"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 3.85D1\n", "lat=38.5"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 385e-1\n", "lat=0.385"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 1.5+1\n", "lat=15"},
        {"EDCS_CC_TERRAIN_ELEVATION 1000.0 EDCS_UNITS_FOOT\n", "elev=304.8"},
        {"EDCS_CC_TERRAIN_ELEVATION 1000.0 EDCS_UNITS_METER\n", "elev=1000"},
        {"EDCS_CC_TERRAIN_ELEVATION 1000\n", "elev=10"},
        // free: the first number in the 10 characters.
        {"GMT-LOCAL_TIME 5\n", "timeoffset=5"},
        {"GMT-LOCAL_TIME -7.5\n", "timeoffset=-7.5"},
        {"GMT-LOCAL_TIME 2,5\n", "timeoffset=2"},
        {"TIME_STEP 30 EDCS_UNITS_MINUTE\n", "timstep=0.5"},
        {"TIME_STEP 30\n", "timstep=30"},
        {"TIME_STEP 1 EDCS_UNITS_HOUR\n", "timstep=1"},
        {"MISSING_FLAG -999.0\n", "mflag=-999"},
        {"MISSING_FLAG -9.99D2\n", "mflag=-999"},
        {"MISSING_FLAG 1e-3\n", "mflag=0.001"},
        {"INSTRUMENT_HEIGHT 10 EDCS_UNITS_FOOT\n", "iheight=3.048"},
        {"INSTRUMENT_HEIGHT 2.5\n", "iheight=2.5"},
    };
    expect_cases(cases);
}

TEST_F(Datatrans, LineFormat)
{
    const std::string past_120 = "TIME_STEP 30" + std::string(108, ' ') + " EDCS_UNITS_MINUTE\n";
    const state_case cases[] = {
        // A key must start in the first character and match exactly.
        {" NO_POSITIONS 3\n", "ndatpos=0"},
        {"\tNO_POSITIONS 3\n", "ndatpos=0"},
        {"no_positions 3\n", "ndatpos=0"},
        {"NO_POSITIONS_X 3\nUNKNOWN_KEY abc\n", "ndatpos=0"},
        // Empty and blank lines are skipped; a carriage return is dropped.
        {"\n   \nNO_POSITIONS 3\r\n\r\n", "ndatpos=3"},
        {"NO_POSITIONS 3", "ndatpos=3"},
        // A repeated key replaces the earlier value.
        {"NO_POSITIONS 3\nNO_POSITIONS 4\n", "ndatpos=4"},
        // Only the first 120 characters are read: the unit is lost.
        {past_120, "timstep=30"},
        // Words after the third are ignored.
        {"TIME_STEP 30 EDCS_UNITS_MINUTE EDCS_UNITS_HOUR\n", "timstep=0.5"},
    };
    expect_cases(cases);
}

TEST_F(Datatrans, FirstYearLineGivesTheYearLaterOnesTheColumn)
{
    const state_case cases[] = {
        {"EDCS_AC_YEAR_COMMON_ERA 2005\n", "year0=2005 y_col=-901 ncols=-901"},
        {"EDCS_AC_YEAR_COMMON_ERA 2005\nEDCS_AC_YEAR_COMMON_ERA 1\n", "year0=2005 y_col=1"},
        {"EDCS_AC_YEAR_COMMON_ERA 2005\nEDCS_AC_YEAR_COMMON_ERA 1\nEDCS_AC_YEAR_COMMON_ERA 2\n",
         "year0=2005 y_col=2"},
        {"EDCS_AC_HOUR_OF_DAY 3\nEDCS_AC_YEAR_COMMON_ERA 2005\n", "year0=2005 y_col=-901"},
    };
    expect_cases(cases);
}

// Each quantity key sets its own column and no other; ncols takes every
// column but minimum and maximum temperature, dew point and its depression.
TEST_F(Datatrans, EveryQuantityKeyStoresItsColumn)
{
    struct key_case {
        std::string_view key;
        std::string_view col;
        bool in_ncols;
    };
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
    for (const key_case& c : cases) {
        SCOPED_TRACE(std::string(c.key));
        const translation t = translate("NO_DATA_COLUMNS 40\n" + std::string(c.key) + " 33\n");
        ASSERT_FALSE(t.stop) << t.stop->what();
        for (const zarbet::raw_column& col : zarbet::raw_columns) {
            EXPECT_EQ(show(met_global.*col.field), col.name == c.col ? "33" : "-901")
                << "for " << col.name;
        }
        expect_state(t, c.in_ncols ? "ncols=33" : "ncols=-901");
    }
}

// ncols is the largest index of its columns as stored, even when every one
// of them lies below the absent marker.
TEST_F(Datatrans, NcolsIsTheLargestIndexEvenBelowTheAbsentMarker)
{
    std::string file = "EDCS_AC_YEAR_COMMON_ERA 2005\nEDCS_AC_YEAR_COMMON_ERA -950\n";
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
        file += std::string(key) + " -950\n";
    }
    // The highest of them, and a column that does not count set higher.
    file += "EDCS_AC_WIND_SPEED -920\nEDCS_AC_DEWPOINT_TEMPERATURE -910\n";
    const translation t = translate(file);
    ASSERT_FALSE(t.stop) << t.stop->what();
    expect_state(t, "ncols=-920 y_col=-950 pa_col=-950 pa2_col=-950 dt_col=-910");
}

TEST_F(Datatrans, UnitWordsSelectCodesOnlyWithinTheirGroup)
{
    const state_case cases[] = {
        {"EDCS_AC_AIR_TEMPERATURE 6 EDCS_UNITS_DEGREE_CELSIUS\n", "ttflag=1 tflag=tc"},
        {"EDCS_AC_AIR_TEMPERATURE 6 EDCS_UNITS_DEGREE_FAHRENHEIT\n", "ttflag=1 tflag=tf"},
        {"EDCS_AC_AIR_TEMPERATURE 6 EDCS_UNITS_KELVIN\n", "ttflag=1 tflag=tk"},
        {"EDCS_AC_AIR_TEMPERATURE 6\n", "ttflag=1 tflag=none"},
        {"EDCS_AC_AIR_TEMPERATURE_MAXIMUM 8 EDCS_UNITS_KELVIN\n", "ttflag=0 tflag=none t2flag=tk"},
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
    expect_cases(cases);
}

TEST_F(Datatrans, OrderOfAlternativeLines)
{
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
         "ttflag=1 tflag=tc tmp_col=6 tmp1_col=-901 tmp2_col=-901 t2flag=none"},
        // Lines not read are not parsed either.
        {"EDCS_AC_AIR_TEMPERATURE 6\nEDCS_AC_AIR_TEMPERATURE_MEAN abc\n", "ttflag=1 tmp_col=6"},
        {"EDCS_AC_AIR_TEMPERATURE_MINIMUM 7 EDCS_UNITS_KELVIN\n"
         "EDCS_AC_AIR_TEMPERATURE_MAXIMUM 8 EDCS_UNITS_DEGREE_FAHRENHEIT\n"
         "EDCS_AC_AIR_TEMPERATURE 6 EDCS_UNITS_DEGREE_CELSIUS\n",
         "ttflag=1 tflag=tc tmp1_col=7 tmp2_col=8 t2flag=tf tmp_col=6"},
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
        // Period lines look at the minimum or maximum column as it stands.
        {"EDCS_AC_AIR_TEMPERATURE_MINIMUM 7\nEDCS_AC_AIR_TEMPERATURE_MINIMUM_PERIOD 24 "
         "EDCS_UNITS_HOUR\n",
         "t3flag=h"},
        {"EDCS_AC_AIR_TEMPERATURE_MINIMUM 7\nEDCS_AC_AIR_TEMPERATURE_MINIMUM_PERIOD 30 "
         "EDCS_UNITS_MINUTE\n",
         "t3flag=m"},
        {"EDCS_AC_AIR_TEMPERATURE_MAXIMUM 8\nEDCS_AC_AIR_TEMPERATURE_MAXIMUM_PERIOD 1 "
         "EDCS_UNITS_DAY\n",
         "t3flag=d"},
        {"EDCS_AC_AIR_TEMPERATURE_MINIMUM_PERIOD 24 EDCS_UNITS_HOUR\n"
         "EDCS_AC_AIR_TEMPERATURE_MINIMUM 7\n",
         "t3flag=none tmp1_col=7"},
        {"EDCS_AC_AIR_TEMPERATURE_MINIMUM 7\nEDCS_AC_AIR_TEMPERATURE_MAXIMUM_PERIOD 1 "
         "EDCS_UNITS_DAY\n",
         "t3flag=none"},
        {"EDCS_AC_AIR_TEMPERATURE_MINIMUM 7\nEDCS_AC_AIR_TEMPERATURE_MINIMUM_PERIOD 24 "
         "EDCS_UNITS_SECOND\n",
         "t3flag=none"},
        {"EDCS_AC_AIR_TEMPERATURE_MINIMUM -901\nEDCS_AC_AIR_TEMPERATURE_MINIMUM_PERIOD 24 "
         "EDCS_UNITS_HOUR\n",
         "t3flag=none"},
    };
    expect_cases(cases);
}

TEST_F(Datatrans, ColumnCountMessage)
{
    const std::string head =
        "Calculated number of columns does not agree with the maximum number of columns in the "
        "mta file.\n";
    const state_case cases[] = {
        {"NO_DATA_COLUMNS 10\nEDCS_AC_WIND_SPEED 12\n",
         head + " calculated           12 mta file           10\n"},
        {"EDCS_AC_WIND_SPEED 12\nNO_DATA_COLUMNS 12\n", ""},
        {"EDCS_AC_YEAR_COMMON_ERA 2005\nEDCS_AC_YEAR_COMMON_ERA 15\nNO_DATA_COLUMNS 14\n"
         "EDCS_AC_HOUR_OF_DAY 3\n",
         head + " calculated           15 mta file           14\n"},
        // Columns outside the record are stored and only show here.
        {"NO_DATA_COLUMNS 10\nEDCS_AC_WIND_SPEED 0\nVISIBILITY_TYPE 9999\n",
         head + " calculated         9999 mta file           10\n"},
        // Columns that do not count toward ncols.
        {"NO_DATA_COLUMNS 5\nEDCS_AC_AIR_TEMPERATURE_MINIMUM 9\nEDCS_AC_AIR_TEMPERATURE_MAXIMUM "
         "9\nEDCS_AC_DEWPOINT_TEMPERATURE 9\nEDCS_AC_DEWPOINT_DEPRESSION 9\n",
         ""},
        {"NO_DATA_COLUMNS -999\n", head + " calculated         -901 mta file         -999\n"},
    };
    for (const state_case& c : cases) {
        SCOPED_TRACE(c.file);
        const translation t = translate(c.file);
        ASSERT_FALSE(t.stop) << t.stop->what();
        EXPECT_EQ(t.out, c.expect);
    }
    // The run goes on: the values read stay.
    const translation t = translate("NO_DATA_COLUMNS 10\nEDCS_AC_WIND_SPEED 12\nNHRD_LINES 3\n");
    expect_state(t, "ws_col=12 mxcol=10 ncols=12 nhrd_lines=3");
}

TEST_F(Datatrans, LongitudeMustAgreeWithGmtOffset)
{
    struct lon_case {
        std::string lon, offset;
        bool stops;
    };
    const lon_case cases[] = {
        {"-77.0", "5", false}, {"12.5", "1", true},   {"12.5", "-1", false},  {"-77.0", "-5", true},
        {"0.0", "5", false},   {"-77.0", "0", false}, {"-.01", "0.5", false},  // fixed form: -0.01
    };
    for (const lon_case& c : cases) {
        const std::string file =
            "EDCS_AC_SPATIAL_GEODETIC_LONGITUDE " + c.lon + "\nGMT-LOCAL_TIME " + c.offset + "\n";
        SCOPED_TRACE(file);
        const translation t = translate(file);
        if (c.stops) {
            ASSERT_TRUE(t.stop);
            EXPECT_EQ(t.stop->stdout_text(), " longitude does not agree with the gmt offset\n");
            EXPECT_EQ(t.stop->stderr_text(), "");
        } else {
            EXPECT_FALSE(t.stop);
        }
        EXPECT_EQ(t.out, "");
    }
    // Both checks fail: the column message comes first, then the stop.
    const translation t = translate(
        "NO_DATA_COLUMNS 1\nEDCS_AC_WIND_SPEED 2\nEDCS_AC_SPATIAL_GEODETIC_LONGITUDE 12.5\n"
        "GMT-LOCAL_TIME 1\n");
    ASSERT_TRUE(t.stop);
    EXPECT_NE(t.out.find("mta file            1\n"), std::string::npos) << t.out;
}

TEST_F(Datatrans, UnreadableValueStopsWithReadError)
{
    struct error_case {
        std::string file;
        std::string message;  // after "zarbet: metadata file '<path>', "
    };
    const error_case cases[] = {
        {"NO_OBSERVATIONS abc\n", "line 1: NO_OBSERVATIONS: expected a whole number, found 'abc'"},
        {"NO_OBSERVATIONS 12.5\n",
         "line 1: NO_OBSERVATIONS: expected a whole number, found '12.5'"},
        // A key without a value reads its own last character.
        {"NHRD_LINES 2\n\n   \nNO_POSITIONS\n",
         "line 4: NO_POSITIONS: expected a whole number, found 'S'"},
        {"NHRD_LINES 1x\n", "line 1: NHRD_LINES: expected a whole number, found '1x'"},
        {"EDCS_AC_WIND_SPEED 8a EDCS_UNITS_FEET_PER_SECOND\n",
         "line 1: EDCS_AC_WIND_SPEED: expected a whole number, found '8a'"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE abc\n",
         "line 1: EDCS_AC_SPATIAL_GEODETIC_LATITUDE: expected a number, found 'abc'"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 1.2.3\n",
         "line 1: EDCS_AC_SPATIAL_GEODETIC_LATITUDE: expected a number, found '1.2.3'"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE 38E\n",
         "line 1: EDCS_AC_SPATIAL_GEODETIC_LATITUDE: expected a number, found '38E'"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE -\n",
         "line 1: EDCS_AC_SPATIAL_GEODETIC_LATITUDE: expected a number, found '-'"},
        {"EDCS_AC_SPATIAL_GEODETIC_LATITUDE\n",
         "line 1: EDCS_AC_SPATIAL_GEODETIC_LATITUDE: expected a number, found 'E'"},
        {"GMT-LOCAL_TIME x5\n", "line 1: GMT-LOCAL_TIME: expected a number, found 'x5'"},
        {"MISSING_FLAG nan\n", "line 1: MISSING_FLAG: expected a number, found 'nan'"},
        {"TIME_STEP 1e999\n", "line 1: TIME_STEP: expected a number, found '1e999'"},
        // A period line is always read, even with no column to apply to.
        {"EDCS_AC_AIR_TEMPERATURE_MAXIMUM_PERIOD 24h EDCS_UNITS_HOUR\n",
         "line 1: EDCS_AC_AIR_TEMPERATURE_MAXIMUM_PERIOD: expected a number, found '24h'"},
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.file);
        const translation t = translate(c.file);
        ASSERT_TRUE(t.stop);
        EXPECT_EQ(t.stop->stderr_text(),
                  "zarbet: metadata file '" + path().string() + "', " + c.message);
        EXPECT_EQ(t.stop->stdout_text(), "");
    }
}

TEST_F(Datatrans, EmptyFileLeavesEveryVariableAtItsResetValue)
{
    for (const std::string file : {"", "\n", "   \n\n \r\n"}) {
        SCOPED_TRACE("file '" + file + "'");
        // Values of an earlier run that the reset must clear.
        met_global.ws_col = 8;
        met_global.ncols = 40;
        met_global.year0 = 2005;
        met_global.mflag = -999.0;
        met_global.ttflag.set("2");
        met_global.dflag.set("k");
        const translation t = translate(file, true);
        ASSERT_FALSE(t.stop);
        EXPECT_EQ(t.out, "");
        expect_state(t,
                     "nhrd_lines=0 nsubhrd_lines=0 ncols=-901 nlines=0 ndatpos=0 mxcol=0 "
                     "ave_period=0 year0=0 lat=0 mlong=0 elev=0 iheight=0 timeoffset=0 "
                     "timstep=0 mflag=0 ttflag=0 prcp_flag=0 prcp2_flag=0 sdflag1=0 pdflag=0 "
                     "vdflag=0 dflag=0 tflag=none wsflag=none apflag=none");
        for (const zarbet::raw_column& c : zarbet::raw_columns) {
            EXPECT_EQ(show(met_global.*c.field), "-901") << "for " << c.name;
        }
    }
}

}  // namespace
