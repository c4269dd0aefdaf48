// The smallest whole run of the driver tests that run the program: station
// 42 with day, hour and temperature columns, its control file, and an
// earlier output whose bytes a text rewrite would not keep.
#pragma once

#include <string>
#include <string_view>

namespace minimal_run {

// Metadata of positions data positions of records hourly records each.
inline std::string metadata_of(int positions, int records)
{
    return "NHRD_LINES 2\n"
           "NSUBHRD_LINES 1\n"
           "NO_POSITIONS " +
           std::to_string(positions) +
           "\n"
           "MISSING_FLAG -999\n"
           "TIME_STEP 1\n"
           "GMT-LOCAL_TIME 7\n"
           "EDCS_AC_SPATIAL_GEODETIC_LATITUDE 40.01\n"
           "EDCS_AC_SPATIAL_GEODETIC_LONGITUDE -105.27\n"
           "EDCS_CC_TERRAIN_ELEVATION 1600.0\n"
           "NO_OBSERVATIONS " +
           std::to_string(records) +
           "\n"
           "NO_DATA_COLUMNS 3\n"
           "EDCS_AC_YEAR_COMMON_ERA 2005\n"
           "EDCS_AC_DAY_OF_YEAR 1\n"
           "EDCS_AC_HOUR_OF_DAY 2\n"
           "EDCS_AC_AIR_TEMPERATURE 3\n";
}

inline constexpr std::string_view site_line = "LAT 40.01 LON -105.27 ELE 1655.0 MET 42\n";

// The raw file of one position: its file header, site line and records.
inline std::string raw_with(std::string_view records)
{
    return "station file\n" + std::string(site_line) + std::string(records);
}

inline constexpr std::string_view base_control = "site.mta\nraw.txt\nout.met\n0\n0.2 0.5\n";

inline const std::string earlier_output = std::string("earlier output\r\n\0\xff end", 22);

}  // namespace minimal_run
