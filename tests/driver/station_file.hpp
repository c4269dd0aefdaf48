// A small deterministic multi-station run: a metadata file, a raw file of
// several data positions (each with its site line) and the control file.
// Some positions hold wind values out of range, so that their log has
// blocks, and each station starts on a day of its own.
#pragma once

#include <string>

#include "test_support.hpp"

namespace zarbet_test {

struct station_run {
    int positions = 5;
    int records = 30;        // hourly records per position
    int first_day = 100;     // day of the first record of station 1
    int station_base = 40;   // station p is numbered station_base + p
    int stride = 2;          // days between the first records of two stations
    int odd_station = 0;     // this position's station is numbered 1000 higher
    bool site_lines = true;  // false: no position headers, the metadata's site
};

inline std::string station_metadata(const station_run& s)
{
    return std::string(s.site_lines ? "NHRD_LINES 2\nNSUBHRD_LINES 1\n"
                                    : "NHRD_LINES 1\nNSUBHRD_LINES 0\n") +
           "NO_POSITIONS " + std::to_string(s.positions) +
           "\n"
           "MISSING_FLAG -999\n"
           "TIME_STEP 1\n"
           "GMT-LOCAL_TIME 7\n"
           "INSTRUMENT_HEIGHT 2.0\n"
           "EDCS_AC_YEAR_COMMON_ERA 2005\n"
           "EDCS_AC_SPATIAL_GEODETIC_LATITUDE 39.25\n"
           "EDCS_AC_SPATIAL_GEODETIC_LONGITUDE -101.5\n"
           "NO_OBSERVATIONS " +
           std::to_string(s.records) +
           "\n"
           "NO_DATA_COLUMNS 6\n"
           "EDCS_AC_DAY_OF_YEAR 1\n"
           "EDCS_AC_HOUR_OF_DAY 2\n"
           "EDCS_AC_AIR_TEMPERATURE 3 EDCS_UNITS_DEGREE_CELSIUS\n"
           "EDCS_AC_RELATIVE_HUMIDITY 4\n"
           "EDCS_AC_WIND_SPEED 5 EDCS_UNITS_METERS_PER_SECOND\n"
           "EDCS_AC_WIND_DIRECTION 6\n";
}

// Station p (from 1) starts on first_day + stride (p - 1) at hour 0.
inline int station_first_day(const station_run& s, int p)
{
    return s.first_day + s.stride * (p - 1);
}

inline int station_number(const station_run& s, int p)
{
    return s.station_base + p + (p == s.odd_station ? 1000 : 0);
}

inline std::string station_raw(const station_run& s)
{
    std::string raw = "generated stations\n";
    for (int p = 1; p <= s.positions; ++p) {
        if (s.site_lines) {
            raw += "LAT " + std::to_string(38 + p % 7) + ".25 LON -10" + std::to_string(p % 10) +
                   ".5 ELE " + std::to_string(1500 + 10 * p) + ".0 MET " +
                   std::to_string(station_number(s, p)) + "\n";
        }
        for (int i = 0; i < s.records; ++i) {
            const int day = station_first_day(s, p) + i / 24;
            const int wind = p % 3 == 1 && i == 5 ? 150 : 1 + (i + p) % 5;
            const int dir = p % 4 == 2 && i == 7 ? 400 : (37 * i + 11 * p) % 360;
            raw += std::to_string(day) + " " + std::to_string(i % 24) + " " +
                   std::to_string(-8 + (7 * p + 3 * i) % 25) + ".5 " +
                   std::to_string(35 + (11 * i + p) % 60) + " " + std::to_string(wind) + " " +
                   std::to_string(dir) + "\n";
        }
    }
    return raw;
}

// Writes site.mta, raw.txt and weather.inp (output out.met; with an initmet
// file named, a continuation of it).
inline void write_station_run(const fs::path& dir, const station_run& s,
                              const std::string& initmet = "")
{
    write_file(dir / "site.mta", station_metadata(s));
    write_file(dir / "raw.txt", station_raw(s));
    write_file(dir / "weather.inp",
               initmet.empty() ? "site.mta\nraw.txt\nout.met\n0\n0.2 0.5\n"
                               : "site.mta\nraw.txt\nout.met\n1\n" + initmet + "\n0.2 0.5\n");
}

}  // namespace zarbet_test
