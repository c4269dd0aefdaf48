/*
 * Works out how a NetCDF file is organised, from its attributes and variable names, before its
 * data are used. read_nc_layout decides between a station file and a grid, then has find_time and
 * find_geometry fill one nc_layout with variable and dimension indices, where a negative index
 * means not found. The time units go through a small parser that eats a string_view from the
 * front, each helper leaving the rest for the next. What the import cannot work with ends in
 * nc_file::stop, which does not return.
 */
#include "import/netcdf_layout.hpp"

#include <charconv>
#include <cstdio>
#include <initializer_list>

#include "common/text.hpp"
#include "import/calendar.hpp"
#include "import/import_stop.hpp"
#include "import/problems.hpp"

namespace zarbet::import {

// The path goes in front of the line recorded in found, and the stop is then left to
// found.stop_if_any. stop_import throws in any case, so control never comes back; callers rely on
// this, as find_time does when it dereferences the unit right after its check.
void nc_file::stop(const std::string& line) const
{
    found.add(problem::table, path + ": " + line);
    found.stop_if_any();
    stop_import(line);
}

// Changes A to Z only, whatever the locale; other bytes, such as those of UTF-8 letters, stay as
// they are.
std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Fixed notation with exactly the given number of decimals, trailing zeros kept: 2.5 with 3
// decimals gives "2.500".
std::string number_text(double v, int decimals)
{
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

std::string stamp_of(std::int64_t utc)
{
    return stamp_text(utc) + " UTC";
}

namespace {

// Takes a leading integer off s. from_chars accepts leading zeros and a minus but no plus and no
// leading space; on failure, overflow included, s and v are unchanged.
bool read_int(std::string_view& s, int& v)
{
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr == s.data()) return false;
    s.remove_prefix(static_cast<std::size_t>(r.ptr - s.data()));
    return true;
}

// Takes one expected character off s; when it is not there s stays whole, so a caller can use this
// to test for an optional part.
bool skip(std::string_view& s, char c)
{
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

// The minutes of a unit word of time; 0 when it is none.
double minutes_of_word(std::string_view word)
{
    struct unit_words {
        double minutes;
        std::initializer_list<std::string_view> words;
    };
    for (const unit_words& u : {unit_words{1.0 / 60.0, {"seconds", "second", "secs", "sec", "s"}},
                                unit_words{1.0, {"minutes", "minute", "mins", "min"}},
                                unit_words{60.0, {"hours", "hour", "hrs", "hr", "h"}},
                                unit_words{1440.0, {"days", "day", "d"}}}) {
        for (const std::string_view w : u.words) {
            if (w == word) return u.minutes;
        }
    }
    // Words outside the table, such as months, also end here, and read_time_unit then refuses the
    // whole text.
    return 0.0;
}

// The date and time of an epoch, "1900-01-01 00:00:00.0" or
// "1970-01-01T00:00", on the clock it is written in: whole minutes since
// 1970 and the seconds after them.
struct epoch_clock {
    std::int64_t minutes = 0;
    double seconds = 0.0;
};

// Reads the date and the optional time off the front of s and leaves what follows, the zone, in s.
// The time may end after the hour or the minute; the parts left out count as 0.
std::optional<epoch_clock> clock_of(std::string_view& s)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0.0;
    if (!read_int(s, year) || !skip(s, '-') || !read_int(s, month) || !skip(s, '-') ||
        !read_int(s, day))
        return std::nullopt;
    // The T of an ISO stamp is a small t here, because read_time_unit lowers the text first. Once
    // the separator is taken, an hour must follow.
    if (!s.empty() && (s.front() == ' ' || s.front() == 't')) {
        s.remove_prefix(1);
        if (!read_int(s, hour)) return std::nullopt;
        if (skip(s, ':')) {
            if (!read_int(s, minute)) return std::nullopt;
            if (skip(s, ':')) {
                const auto r = std::from_chars(s.data(), s.data() + s.size(), second);
                if (r.ec != std::errc()) return std::nullopt;
                s.remove_prefix(static_cast<std::size_t>(r.ptr - s.data()));
            }
        }
    }
    std::int64_t days = 0;
    // days_of refuses a date it cannot count. Hour 24 is let through and gives the midnight that
    // ends the day, 1440 minutes after its start.
    if (!days_of(year, month, day, days) || hour > 24 || minute > 59) return std::nullopt;
    return epoch_clock{days * 1440 + hour * 60 + minute, second};
}

// The zone after an epoch's time, minutes east of UTC: none, Z, UTC, GMT,
// +hh, +hh:mm or +hhmm.
std::optional<int> zone_minutes(std::string_view s)
{
    // An epoch without a zone is taken as UTC.
    if (s == "z" || s == "utc" || s == "gmt" || s.empty()) return 0;
    if (s.front() != '+' && s.front() != '-') return std::nullopt;
    const int sign = s.front() == '-' ? -1 : 1;
    s.remove_prefix(1);
    int zh = 0, zm = 0;
    if (!read_int(s, zh)) return std::nullopt;
    if (skip(s, ':') && !read_int(s, zm)) return std::nullopt;
    // Anything left after the offset makes the zone unreadable, rather than being ignored.
    if (!s.empty()) return std::nullopt;
    // Without a colon the digits were read as one number: +0130 gives 130, split into 1 hour and
    // 30 minutes, so 90.
    if (zh >= 100) {  // +0130
        zm = zh % 100;
        zh /= 100;
    }
    // The sign covers the hours and the minutes together: -03:30 gives -210, not -150.
    return sign * (zh * 60 + zm);
}

}  // namespace

// Splits the text at " since " into the unit word and the epoch, and gives nothing if any part
// cannot be read. For "hours since 1970-01-01 02:00 +02:00" the unit is 60 minutes, the clock 120
// and the zone 120, so the epoch is 0.
std::optional<time_axis_unit> read_time_unit(std::string_view text)
{
    const std::string t = lower(trimmed_spaces(text));
    const std::size_t since = t.find(" since ");
    if (since == std::string::npos) return std::nullopt;
    time_axis_unit u;
    u.minutes_per_unit = minutes_of_word(std::string_view(t).substr(0, since));
    if (u.minutes_per_unit == 0.0) return std::nullopt;
    std::string_view s = std::string_view(t).substr(since + 7);
    s = without_leading_spaces(s);
    const std::optional<epoch_clock> clock = clock_of(s);
    if (!clock) return std::nullopt;
    s = without_leading_spaces(s);
    const std::optional<int> zone = zone_minutes(s);
    if (!zone) return std::nullopt;
    // A clock east of UTC is ahead of it, so its offset is subtracted to get UTC minutes since
    // 1970; the seconds become a fraction of a minute.
    u.epoch = static_cast<double>(clock->minutes - *zone) + clock->seconds / 60.0;
    return u;
}

namespace {

// The time variable: by its standard name or axis, else by its name; its
// calendar must count the days of the Gregorian calendar.
void find_time(const nc_file& file, nc_layout& layout)
{
    const netcdf_reader& nc = file.nc;
    const auto& vars = nc.variables();
    // Ends at the first match. A variable with the right attributes but more than one dimension is
    // passed over here, so that a later one can still be found.
    for (std::size_t k = 0; k < vars.size() && layout.time_var < 0; ++k) {
        const int v = static_cast<int>(k);
        const std::string sn = lower(nc.text(v, "standard_name").value_or(""));
        const std::string ax = lower(nc.text(v, "axis").value_or(""));
        if ((sn == "time" || ax == "t") && vars[k].dims.size() == 1) layout.time_var = v;
    }
    for (const char* name : {"time", "valid_time"}) {
        if (layout.time_var < 0) layout.time_var = nc.find(name);
    }
    // The names were looked up without regard to dimensions, so the check is made again here;
    // dims[0] below depends on it.
    if (layout.time_var < 0 || vars[static_cast<std::size_t>(layout.time_var)].dims.size() != 1) {
        file.stop(
            "no time variable (one with standard_name \"time\" or axis \"T\", or named "
            "time or valid_time, of one dimension)");
    }
    const std::string tname = vars[static_cast<std::size_t>(layout.time_var)].name;
    // A missing calendar attribute means the standard calendar, as in the CF conventions.
    layout.calendar =
        lower(trimmed_spaces(nc.text(layout.time_var, "calendar").value_or("standard")));
    const std::string& calendar = layout.calendar;
    if (calendar != "standard" && calendar != "gregorian" && calendar != "proleptic_gregorian") {
        file.stop("the time variable '" + tname + "' counts in the calendar '" + calendar +
                  "', whose dates are no days of the Gregorian calendar that the run counts; the "
                  "import reads the calendars standard, gregorian and proleptic_gregorian");
    }
    const std::string unit = nc.text(layout.time_var, "units").value_or("");
    const std::optional<time_axis_unit> u = read_time_unit(unit);
    if (!u) {
        file.stop("the time variable '" + tname + "' has the units '" + unit +
                  "', which are no \"UNIT since DATE\" of seconds, minutes, hours or days");
    }
    layout.time_unit = *u;
    layout.dim_time = vars[static_cast<std::size_t>(layout.time_var)].dims[0];
}

// The first variable with one of the standard names, else the first with
// one of the names; -1 when none.
int variable_by(const netcdf_reader& nc, std::initializer_list<const char*> standard,
                std::initializer_list<const char*> names)
{
    const auto& vars = nc.variables();
    // All variables are searched for a standard name before any plain name is tried, so a variable
    // marked latitude wins over one merely called "lat". Among standard names the file's order
    // decides, among plain names the order of the list.
    for (std::size_t k = 0; k < vars.size(); ++k) {
        const std::string sn = lower(nc.text(static_cast<int>(k), "standard_name").value_or(""));
        for (const char* s : standard) {
            if (sn == s) return static_cast<int>(k);
        }
    }
    for (const char* n : names) {
        if (const int v = nc.find(n); v >= 0) return v;
    }
    return -1;
}

// A grid's cells and the variable of their heights.
void find_grid(const nc_file& file, nc_layout& layout)
{
    const netcdf_reader& nc = file.nc;
    layout.dim_y = nc.variables()[static_cast<std::size_t>(layout.lat_var)].dims[0];
    layout.dim_x = nc.variables()[static_cast<std::size_t>(layout.lon_var)].dims[0];
    for (const char* name : {"z", "orog", "orography"}) {
        if (layout.alt_var < 0) layout.alt_var = nc.find(name);
    }
    // A standard name replaces a match by name from the loop above. The variable may thus hold a
    // geopotential instead of a height.
    const int sa =
        variable_by(nc, {"surface_altitude", "surface_geopotential", "geopotential"}, {});
    if (sa >= 0) layout.alt_var = sa;
}

// A station file's stations: their altitudes (one value each), names and
// rows.
void find_stations(const nc_file& file, nc_layout& layout)
{
    const netcdf_reader& nc = file.nc;
    const auto& vars = nc.variables();
    layout.dim_station = vars[static_cast<std::size_t>(layout.lat_var)].dims[0];
    layout.alt_var = variable_by(nc, {"altitude", "surface_altitude", "height"},
                                 {"alt", "altitude", "elevation", "height"});
    // Altitudes are optional: a variable that does not have exactly one dimension is dropped and
    // the import goes on without it.
    if (layout.alt_var >= 0 && vars[static_cast<std::size_t>(layout.alt_var)].dims.size() != 1) {
        layout.alt_var = -1;
    }
    for (std::size_t k = 0; k < vars.size(); ++k) {
        const int v = static_cast<int>(k);
        if (lower(nc.text(v, "cf_role").value_or("")) == "timeseries_id") layout.id_var = v;
        // A sample_dimension attribute marks the row sizes of a contiguous ragged array, in which
        // the stations' rows lie one after another.
        if (nc.text(v, "sample_dimension")) {
            layout.row_size_var = v;
            layout.ragged = true;
        }
        if (nc.text(v, "instance_dimension")) {
            file.stop("the variable '" + vars[k].name +
                      "' makes an indexed ragged array, which the import does not read; write "
                      "the stations as a contiguous ragged array (row sizes with "
                      "sample_dimension) or an orthogonal one");
        }
    }
}

void find_geometry(const nc_file& file, nc_layout& layout)
{
    const netcdf_reader& nc = file.nc;
    layout.lat_var = variable_by(nc, {"latitude"}, {"latitude", "lat"});
    layout.lon_var = variable_by(nc, {"longitude"}, {"longitude", "lon"});
    if (layout.lat_var < 0 || layout.lon_var < 0) {
        file.stop(
            "no latitude or longitude variable (standard_name latitude and longitude, or "
            "named lat and lon)");
    }
    const auto& lat = nc.variables()[static_cast<std::size_t>(layout.lat_var)];
    const auto& lon = nc.variables()[static_cast<std::size_t>(layout.lon_var)];
    // find_stations and find_grid take dims[0] of these variables unchecked, so this test has to
    // come before them.
    if (lat.dims.size() != 1 || lon.dims.size() != 1) {
        file.stop(
            "the latitude and longitude variables must have one dimension each (a "
            "regular grid, or one value per station)");
    }
    if (layout.stations) {
        find_stations(file, layout);
    } else {
        find_grid(file, layout);
    }
}

}  // namespace

nc_layout read_nc_layout(const nc_file& file)
{
    nc_layout layout;
    const std::optional<std::string> ft = file.nc.text(netcdf_reader::global, "featureType");
    if (ft && lower(*ft) != "timeseries") {
        file.stop("the featureType '" + *ft +
                  "' is no time series of stations; the import reads featureType "
                  "\"timeSeries\" and grids of time, latitude and longitude");
    }
    // Any featureType that gets this far is timeSeries, in whatever case; a file without the
    // attribute is read as a grid. This must be set before find_geometry, which branches on it.
    layout.stations = ft.has_value();
    find_time(file, layout);
    find_geometry(file, layout);
    return layout;
}

}  // namespace zarbet::import
