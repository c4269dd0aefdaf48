// Shared by the fuzzing harnesses: a scratch folder for the files of a run,
// fixed inputs, and the checks that every whole run must pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarbet_fuzz {

// Once per process, from LLVMFuzzerInitialize: creates the scratch folder,
// sends standard output to /dev/null and, when the command line sets no
// -artifact_prefix, adds one for the folder the fuzzer was started in (the
// runs change the working folder, so a relative prefix would land in the
// scratch folder).
void init(int* argc, char*** argv, std::string_view harness);

// Files in the scratch folder.
void put(std::string_view name, std::string_view content);
void put(std::string_view name, const std::uint8_t* data, std::size_t size);
std::string get(std::string_view name);
std::string path_of(std::string_view name);

// Prints what went wrong and aborts, which libFuzzer reports as a crash.
[[noreturn]] void violation(std::string_view what, std::string_view detail = {});

// Runs zarbet on weather.inp in the scratch folder and checks what the run
// leaves: exit status 0 or 1, no temporary output file, an earlier output
// (out.met) kept byte for byte when the run stops, a well-formed met file
// with one block per data position when it completes, and the input named
// unchanged left as it was.
void run_and_check(std::string_view unchanged = {});

// Control file of the run: metadata site.mta, raw file raw.txt, output
// out.met; with initmet the earlier met file earlier.met is continued.
inline constexpr std::string_view control_new = "site.mta\nraw.txt\nout.met\n0\n0.2 0.5\n";
inline constexpr std::string_view control_initmet =
    "site.mta\nraw.txt\nout.met\n1\nearlier.met\n0.2 0.5\n";

// A metadata file that names all 36 columns, in station units, for two data
// positions of up to 48 hourly records.
inline constexpr std::string_view all_columns_metadata =
    "NHRD_LINES 2\n"
    "NSUBHRD_LINES 1\n"
    "NO_POSITIONS 2\n"
    "MISSING_FLAG -999\n"
    "TIME_STEP 1\n"
    "GMT-LOCAL_TIME 7\n"
    "INSTRUMENT_HEIGHT 2.0\n"
    "EDCS_AC_YEAR_COMMON_ERA 2006\n"
    "EDCS_AC_SPATIAL_GEODETIC_LATITUDE 40.0\n"
    "EDCS_AC_SPATIAL_GEODETIC_LONGITUDE -105.0\n"
    "EDCS_CC_TERRAIN_ELEVATION 1600.0\n"
    "NO_OBSERVATIONS 48\n"
    "NO_DATA_COLUMNS 36\n"
    "EDCS_AC_YEAR_COMMON_ERA 1\n"
    "EDCS_AC_DAY_OF_YEAR 2\n"
    "EDCS_AC_HOUR_OF_DAY 3\n"
    "EDCS_AC_MINUTE_OF_HOUR 4\n"
    "EDCS_AC_ATMOSPHERIC_PRESSURE 5 EDCS_UNITS_PASCAL\n"
    "EDCS_AC_AIR_TEMPERATURE 6 EDCS_UNITS_DEGREE_FAHRENHEIT\n"
    "EDCS_AC_RELATIVE_HUMIDITY 7\n"
    "EDCS_AC_WIND_SPEED 8 EDCS_UNITS_FEET_PER_SECOND\n"
    "EDCS_AC_WIND_DIRECTION 9\n"
    "EDCS_AC_PRECIPITATION_RATE 10 EDCS_UNITS_INCHES_PER_HOUR\n"
    "EDCS_AC_PRECIPITATION_TYPE 11\n"
    "EDCS_AC_PRECIPITATION_ACCUMULATED_SNOW 12 EDCS_UNITS_INCH\n"
    "EDCS_AC_PRECIPITATION_TYPE_SNOW 13\n"
    "EDCS_AC_CLOUD_COVER_FRACTION_LOW 14\n"
    "EDCS_AC_CLOUD_BASE_HEIGHT_LOW_LEVEL 15 EDCS_UNITS_MILE\n"
    "EDCS_AC_CLOUD_LOW_TYPE 16\n"
    "EDCS_AC_CLOUD_COVER_FRACTION_MIDDLE 17\n"
    "EDCS_AC_CLOUD_BASE_HEIGHT_MIDDLE_LEVEL 18 EDCS_UNITS_MILE\n"
    "EDCS_AC_CLOUD_MIDDLE_TYPE 19\n"
    "EDCS_AC_CLOUD_COVER_FRACTION_HIGH 20\n"
    "EDCS_AC_CLOUD_BASE_HEIGHT_HIGH_LEVEL 21 EDCS_UNITS_KILOMETER\n"
    "EDCS_AC_CLOUD_HIGH_TYPE 22\n"
    "RADIATION_SOLAR_GLOBAL 23\n"
    "EDCS_AC_RADIATION_SOLAR_DIRECT 24\n"
    "EDCS_AC_RADIATION_SOLAR_DIFFUSED 25\n"
    "RADIATION_SOLAR_REFLECTED 26\n"
    "EDCS_AC_RADIATION_HEAT_FLUX_INFRARED 27\n"
    "RADIATION_HEAT_FLUX_INFRARED_REFLECTED 28\n"
    "EDCS_AC_ANGLE_ELEVATION_SOLAR_HORIZONTAL 29\n"
    "EDCS_AC_ANGLE_AZIMUTH_SOLAR_TRUE_NORTH 30\n"
    "EDCS_AC_PRECIPITATION_SNOW_DEPTH 31 EDCS_UNITS_INCH\n"
    "EDCS_AC_SOIL_TEMPERATURE_SURFACE_LAYER 32 EDCS_UNITS_KELVIN\n"
    "VISIBILITY_DISTANCE 33 EDCS_UNITS_MILE\n"
    "VISIBILITY_TYPE 34\n"
    "EDCS_AC_DENSITY_MATERIAL 35 EDCS_UNITS_POUNDS_PER_CUBIC_FOOT\n"
    "PRECIPITATION_DIAMETER 36 EDCS_UNITS_INCH\n";

// A raw file of two stations (42 and 43), four records of 36 numbers each,
// with missing values, commas and a record over two lines.
inline constexpr std::string_view all_columns_raw =
    "all columns, station units\n"
    "LAT 40.01 LON -105.27 ELE 1655.0 MET 42\n"
    "2006 45 9 0 84100 28.4 0.85 6.5 350 0.00 1 0.0 1 0.9 0.5 6 0.4 2.5 3 0.2 7.5 5 210 150 60 "
    "40 250 300 55.2 130.0 4.0 270.5 6.0 2 12.5 0.04\n"
    "2006 45 10 0 84050 30.2 0.80 8.2 355 0.02 2 0.0 1 1.0 0.4 6 0.5 2.5 4 0.1 7.5 5 -999 -999 "
    "-999 -999 -999 -999 -999 -999 4.5 271.0 5.0 2 12.0 0.05\n"
    "2006 45 11 0 -999 31.1 -999 -999 -999 0.10 -999 0.4 -999 -999 -999 -999 -999 -999 -999 "
    "-999 -999 -999 350 200 150 60 270 310 47.0 150.0 4.2 272.0 -999 -999 -999 -999\n"
    "2006 45 12 0,83950,33.0,78,9.8,5,0.05,3,0.9,3,0.7,0.3,7,0.6,2.0,4,0.3,8.0,2,400 250 150 "
    "70 280 320 44.5 170.0 4.3 273.2 4.0 3 11.0 0.06\n"
    "LAT 39.50 LON -104.80 ELE 1800.0 MET 43\n"
    "2006 45 9 0 83000 25.0 0.90 3.0 180 0.00 1 0.0 1 0.2 0.8 8 -999 -999 -999 -999 -999 -999 "
    "-999 -999 -999 -999 -999 -999 -999 -999 0.0 268.0 10.0 1 -999 -999\n"
    "2006 45 10 0 82950 26.5 0.88 4.0 190 0.01 2 0.02 3 0.4 0.8 8 0.1 3.0 4 0.0 0 0 -999 -999\n"
    "-999 -999 -999 -999 -999 -999 0.1 268.5 9.0 1 0.2 0.01\n"
    "2006 45 11 0 82900 24.0 1.0 5.0 200 0.20 3 0.10 3 1.0 0.3 9 1.0 2.0 5 1.0 6.0 6 100 -999 "
    "-999 -999 300 -999 50.0 160.0 0.2 266.0 0.5 4 0.15 1.5\n"
    "2006 45 12 0 82850 20.0 1.0 6.0 210 0.05 -999 0.0 -999 1.0 0.3 9 -999 -999 -999 -999 -999 "
    "-999 -999 -999 -999 -999 -999 -999 -999 -999 -999 -999 -999 -999 -999 -999\n";

}  // namespace zarbet_fuzz
