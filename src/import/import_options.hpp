// The command line of "zarbet import": GNU-style options from one table,
// which also makes its --help, and one or more tables as operands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/gnu_options.hpp"

namespace zarbet::import {

enum class import_option_id : unsigned char {
    directory,
    site,
    utc_offset,
    timezone,
    map,
    missing,
    stamps,
    height,
    albedo,
    rain_snow,
    strict,
    force,
    help,
};

using import_option = option_row<import_option_id>;

// The ranges of the values the import writes, beyond which they describe
// no station: the site's elevation, the instrument height (m) and the
// rain/snow threshold (°C).
inline constexpr double min_elevation = -500.0, max_elevation = 9000.0;
inline constexpr double min_height = 0.0, max_height = 100.0;
inline constexpr double min_rain_snow = -10.0, max_rain_snow = 10.0;

inline constexpr import_option import_option_table[] = {
    {import_option_id::directory, 'd', "directory", "DIR",
     "write the files into DIR (default: the working folder)"},
    {import_option_id::site, '\0', "site", "LAT,LON,ELEV",
     "the site: degrees N, E and metres; repeatable for NetCDF"},
    {import_option_id::utc_offset, '\0', "utc-offset", "H",
     "stamps without an offset are H hours east of UTC"},
    {import_option_id::timezone, '\0', "timezone", "NAME",
     "stamps without an offset are wall-clock time in NAME"},
    {import_option_id::map, '\0', "map", "HEADER=QUANTITY[:UNIT]",
     "take column HEADER for QUANTITY (in UNIT); repeatable"},
    {import_option_id::missing, '\0', "missing", "[HEADER=]VALUE",
     "a cell VALUE (of column HEADER) is missing; repeatable"},
    {import_option_id::stamps, '\0', "stamps", "[HEADER=]MEANING",
     "a stamp is the start, middle or end of an interval, or an instant"},
    {import_option_id::height, '\0', "height", "M", "instrument height, metres (2)"},
    {import_option_id::albedo, '\0', "albedo", "A", "ground albedo of the control file (0.2)"},
    {import_option_id::rain_snow, '\0', "rain-snow", "C",
     "rain/snow air temperature threshold, C (1.0)"},
    {import_option_id::strict, '\0', "strict", "",
     "treat every warning as an error: exit 1, no file"},
    {import_option_id::force, 'f', "force", "", "replace files that exist"},
    {import_option_id::help, 'h', "help", "", "print this help and exit"},
};

struct column_map {
    std::string header;  // as written in the table
    std::string quantity;
    std::string unit;  // empty: from the header or the default
};

struct import_site {
    double lat = 0, lon = 0, elev = 0;
};

// --missing 'HEADER=VALUE': a missing value of one column.
struct column_value {
    std::string header;
    std::string value;
};

// What --stamps says: for the table (an empty header) or one column.
struct column_stamps {
    std::string header;
    std::string meaning;  // start, middle, end or instant
};

struct import_request {
    bool help = false;
    bool force = false;
    bool strict = false;
    std::string directory = ".";
    std::vector<std::string> tables;
    std::optional<double> lat, lon, elev;  // --site, the last one given
    std::vector<import_site> sites;        // every --site, for a NetCDF grid
    std::optional<double> utc_offset;      // hours east of UTC
    std::optional<std::string> timezone;
    std::vector<column_map> maps;
    std::vector<std::string> missing;          // of every column
    std::vector<column_value> column_missing;  // of one column
    std::vector<column_stamps> stamps;
    double height = 2.0;
    double albedo = 0.2;
    double rain_snow = 1.0;
};

// The arguments after "import". A usage error stops with exit status 2.
import_request parse_import_line(int argc, const char* const* argv);

// The help of "zarbet import".
std::string import_help_text();

// A usage error of "zarbet import": exit status 2, the line and the hint.
[[noreturn]] void stop_import_usage(const std::string& line);

}  // namespace zarbet::import
