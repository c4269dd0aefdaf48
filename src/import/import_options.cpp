/*
 * Turns the arguments of the import command into one import_request and holds the command's help
 * text. walk_options goes through the arguments and hands flags, values and operands to
 * import_handler, which passes them to the readers that fill the request. Text that a reader
 * refuses ends in stop_import_usage, which throws, so no half-read request is returned. Rules that
 * span several options are checked after the walk, when the order in which they were given no
 * longer matters. Headers, quantity names and units are kept as text, since no table has been
 * opened yet.
 */
#include "import/import_options.hpp"

#include <cmath>

#include "common/gnu_options.hpp"
#include "common/option_values.hpp"
#include "common/run_stop.hpp"

namespace zarbet::import {

namespace {

// Reads into a local array first, so the request changes only when all three numbers and their
// ranges have passed.
void read_site(import_request& r, std::string_view value, const std::string& opt)
{
    double v[3] = {};
    std::string_view rest = value;
    for (int k = 0; k < 3; ++k) {
        const std::size_t comma = rest.find(',');
        const std::string_view part = rest.substr(0, comma);
        // Exactly two commas are required. "47,8" stops at k = 1, where no comma follows the 8;
        // "47,8,400,1" stops at k = 2, where one still does. Without the second test the extra
        // number would be dropped unnoticed.
        if (!read_real_number(part, v[k]) || (k < 2 && comma == std::string_view::npos) ||
            (k == 2 && comma != std::string_view::npos)) {
            stop_import_usage(
                needs_found(opt, "LAT,LON,ELEV (degrees north, degrees east, metres)", value));
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    // Both ways of writing a longitude pass, -170 as well as 190. The limits themselves are
    // allowed.
    if (std::fabs(v[0]) > 90.0 || std::fabs(v[1]) > 360.0) {
        stop_import_usage("option " + opt +
                          ": latitude beyond 90 or longitude beyond 360 degrees " + "in " +
                          quoted_text(value));
    }
    // The message spells out the limits, so it has to change together with min_elevation and
    // max_elevation.
    if (v[2] < min_elevation || v[2] > max_elevation) {
        stop_import_usage("option " + opt + ": an elevation outside -500 to 9000 m in " +
                          quoted_text(value));
    }
    r.lat = v[0];
    r.lon = v[1];
    r.elev = v[2];
    // A repeated --site overwrites the three values above but adds another entry here.
    r.sites.push_back({v[0], v[1], v[2]});
}

void read_map(import_request& r, std::string_view value, const std::string& opt)
{
    // The last '=' splits, so a header may hold one itself: "a=b=dew_point:degC" gives header
    // "a=b", quantity "dew_point" and unit "degC".
    const std::size_t eq = value.rfind('=');
    // Refuses a value without '=', with nothing before it or with nothing after it.
    if (eq == std::string_view::npos || eq == 0 || eq + 1 == value.size()) {
        stop_import_usage(needs_found(opt, "HEADER=QUANTITY[:UNIT]", value));
    }
    column_map m;
    m.header = std::string(value.substr(0, eq));
    const std::string_view q = value.substr(eq + 1);
    // Searched only after the '=', so colons in the header do no harm. The first one splits, and
    // later ones stay in the unit.
    const std::size_t colon = q.find(':');
    m.quantity = std::string(q.substr(0, colon));
    // A colon with nothing after it leaves the unit empty, the same as no colon.
    if (colon != std::string_view::npos) m.unit = std::string(q.substr(colon + 1));
    r.maps.push_back(std::move(m));
}

// Without '=' the whole value is the meaning and the header stays empty, which stands for the
// table. With one, "TIMESTAMP=end" sets a single column.
void read_stamps(import_request& r, std::string_view value, const std::string& opt)
{
    const std::size_t eq = value.rfind('=');
    column_stamps s;
    if (eq != std::string_view::npos) s.header = std::string(value.substr(0, eq));
    s.meaning = std::string(eq == std::string_view::npos ? value : value.substr(eq + 1));
    // "=end" is refused here because its empty header would otherwise pass for the whole table.
    // The words are compared exactly, so "End" is refused too.
    if ((eq != std::string_view::npos && s.header.empty()) ||
        (s.meaning != "start" && s.meaning != "middle" && s.meaning != "end" &&
         s.meaning != "instant")) {
        stop_import_usage(
            needs_found(opt, "start, middle, end or instant, or HEADER=start and the like", value));
    }
    r.stamps.push_back(std::move(s));
}

// --missing WORD for every column, or HEADER=WORD for one.
void read_missing(import_request& r, std::string_view value)
{
    const std::size_t eq = value.rfind('=');
    // Splits only when text stands on both sides of the last '='. "Flag=-999" is for column Flag,
    // while "=-999" and "x=" are kept whole as words for every column, so nothing is refused here.
    if (eq != std::string_view::npos && eq > 0 && eq + 1 < value.size()) {
        r.column_missing.push_back(
            {std::string(value.substr(0, eq)), std::string(value.substr(eq + 1))});
    } else {
        r.missing.emplace_back(value);
    }
}

// A number option; false when o is none.
bool take_number(import_request& r, const import_option& o, const std::string& opt,
                 std::string_view value)
{
    // Each case hands over stop_import_usage, so that a bad number ends with this command's usage
    // line and exit status. The ranges are also written out in the texts and have to be kept in
    // step with the constants.
    switch (o.id) {
        case import_option_id::utc_offset:
            r.utc_offset = ranged_number_value(value, opt, "hours east of UTC", -14.0, 14.0,
                                               "hours from -14 to 14", stop_import_usage);
            return true;
        case import_option_id::height:
            r.height = ranged_number_value(value, opt, "a height in metres", min_height, max_height,
                                           "a height from 0 to 100 m", stop_import_usage);
            return true;
        case import_option_id::albedo:
            r.albedo = ranged_number_value(value, opt, "an albedo from 0 to 1", 0.0, 1.0,
                                           "an albedo from 0 to 1", stop_import_usage);
            return true;
        case import_option_id::rain_snow:
            r.rain_snow =
                ranged_number_value(value, opt, "a temperature in C", min_rain_snow, max_rain_snow,
                                    "a temperature from -10 to 10 C", stop_import_usage);
            return true;
        // Tells take_value to go on with the options that are not numbers.
        default:
            return false;
    }
}

void take_value(import_request& r, const import_option& o, const std::string& opt,
                std::string_view value)
{
    // Number options are done after this call; the switch below sees only the others.
    if (take_number(r, o, opt, value)) return;
    switch (o.id) {
        case import_option_id::directory:
            // A repeated folder or zone replaces the one before, while --map, --missing and
            // --stamps add to their lists.
            r.directory = named_value(value, opt, "a folder name", stop_import_usage);
            break;
        case import_option_id::site:
            read_site(r, value, opt);
            break;
        case import_option_id::timezone:
            r.timezone = named_value(value, opt, "a zone name", stop_import_usage);
            break;
        case import_option_id::map:
            read_map(r, value, opt);
            break;
        case import_option_id::missing:
            read_missing(r, value);
            break;
        case import_option_id::stamps:
            read_stamps(r, value, opt);
            break;
        // A new option that takes a value needs a case here or in take_number; without one it
        // would be accepted and have no effect.
        default:
            break;
    }
}

// Flags are only ever set, so repeating one changes nothing. An id not named here is passed over.
void take_flag(import_request& r, const import_option& o)
{
    if (o.id == import_option_id::help) r.help = true;
    if (o.id == import_option_id::force) r.force = true;
    if (o.id == import_option_id::strict) r.strict = true;
}

// The receiver that walk_options is given. It holds a reference, so the request must outlive it.
struct import_handler {
    import_request& r;
    void flag(const import_option& o) { take_flag(r, o); }
    void value(const import_option& o, const std::string& opt, std::string_view v)
    {
        take_value(r, o, opt, v);
    }
    // The order is kept and matters: the first table gives the output files their stem, and the
    // clock is told from its layout.
    void operand(std::string_view arg) { r.tables.emplace_back(arg); }
    [[noreturn]] void usage(const std::string& line) { stop_import_usage(line); }
};

}  // namespace

[[noreturn]] void stop_import_usage(const std::string& line)
{
    // Thrown rather than exiting on the spot, so that destructors on the way out still run. The 2
    // is the exit status that the help text promises.
    throw run_stop(
        {}, "zarbet import: " + line + "\nTry 'zarbet import --help' for more information.", 2);
}

import_request parse_import_line(int argc, const char* const* argv)
{
    import_request r;
    import_handler h{r};
    walk_options(argc, argv, import_option_table, h);
    // Returned before the checks below, so that --help works without naming a table.
    if (r.help) return r;
    if (r.tables.empty()) stop_import_usage("name at least one TABLE to import");
    // Both options set the same clock. Passed on together, the NetCDF path would take the offset
    // and silently drop the zone. The test asks whether each was given, so --utc-offset 0 counts
    // as well.
    if (r.utc_offset && r.timezone) {
        stop_import_usage("give the clock once: --utc-offset H or --timezone NAME");
    }
    return r;
}

std::string import_help_text()
{
    // The text around the option list is kept by hand: quantity names, short names and meanings
    // must be changed here when the code that reads them changes.
    std::string t =
        "Usage: zarbet import [OPTION]... TABLE...\n"
        "  or:  zarbet import [OPTION]... FILE.nc\n"
        "\n"
        "Reads tables of observations (comma, semicolon, tab or blank separated;\n"
        "a preamble, a units row and a station column are recognised) and writes\n"
        "the control file weather.inp, a metadata file and a raw file in zarbet's\n"
        "own layout, so that 'zarbet' then runs on them in that folder. Prints a\n"
        "table of every column: what it was taken for, in which unit, and how\n"
        "that was told.\n"
        "\n"
        "A NetCDF file is read alone: CF station time series (featureType\n"
        "timeSeries) give one position per station; a grid of time, latitude and\n"
        "longitude one per --site, at its nearest cell, or one per cell without\n"
        "--site. Variables by standard_name or short name (t2m, d2m, sp, msl, u10,\n"
        "v10, tp, ssrd, strd, tcc, lcc, mcc, hcc, sd, sf) or --map VARIABLE=...;\n"
        "accumulations become amounts per step, times UTC (standard and\n"
        "proleptic Gregorian calendars only).\n"
        "\n"
        "Options:\n";
    // Made from the same table that the parser walks, so a new row there shows up in the help by
    // itself.
    t += option_lines(import_option_table);
    t += "\n"
         "QUANTITY is one of: air_temperature, air_temperature_min,\n"
         "air_temperature_max, dew_point, relative_humidity, air_pressure,\n"
         "sea_level_pressure, wind_speed, wind_direction, precipitation (per\n"
         "record), precipitation_rate, precipitation_total (running total),\n"
         "snowfall (water), fresh_snow (a depth of new snow, never taken for\n"
         "water), snow_depth, shortwave_global, shortwave_direct,\n"
         "shortwave_diffuse, longwave_down, cloud_total, cloud_low, cloud_middle,\n"
         "cloud_high, visibility; or time, date, clock, year, month, day, hour,\n"
         "minute, day_of_year, hhmm, station, latitude, longitude, elevation,\n"
         "ignore. UNIT is a unit text such as degF, hPa, mph, W/m2, MJ/m2, okta,\n"
         "0.1 degC; without one, --map keeps the unit of the header or units row.\n"
         "\n"
         "Missing are empty cells, NA, NaN, null, each --missing VALUE (a number\n"
         "matches as a number: -999 matches -999.0), and in a column the common\n"
         "flags (-99.9, -999, -9999 and the like) found in two cells or more far\n"
         "outside the quantity's range, which the column table names.\n"
         "\n"
         "MEANING is start, middle or end (the stamp's place in the interval that a\n"
         "mean or a sum covers) or instant (a sample), for the table or, as\n"
         "HEADER=MEANING, for one column. Without it a logger's processing row\n"
         "tells (Avg, Tot, Max, Min, WVc end their interval at the stamp, Smp is\n"
         "an instant), else the observed short-wave radiation against the sun,\n"
         "else every stamp is an instant. A record of an interval is written at\n"
         "its middle.\n"
         "\n"
         "Existing files are never replaced without --force. Exit status: 0 when\n"
         "the files are written, 1 when the import stops, 2 for what the tables\n"
         "do not tell (the site, the clock, a unit): the line names the option.\n";
    return t;
}

}  // namespace zarbet::import
