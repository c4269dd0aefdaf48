#include "import/netcdf_source.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>

#include "common/text.hpp"
#include "import/import_stop.hpp"
#include "import/netcdf_reader.hpp"
#include "import/problems.hpp"
#include "import/stamps.hpp"
#include "import/unit_library.hpp"

namespace zarbet::import {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Standard gravity (m/s2, CGPM 1901): a geopotential over it is a height.
constexpr double standard_gravity = 9.80665;
// Records read per slab of a position's series.
constexpr std::size_t slab = 4096;
constexpr double pi = 3.14159265358979323846;
// The most dimensions of a variable read.
constexpr std::size_t max_dims = 8;

// What a variable is read for: a quantity, or one wind component.
enum class role : unsigned char { quantity, eastward, northward };

struct name_rule {
    std::string_view name;
    field what;
    role as = role::quantity;
};

// CF standard names, looked at first.
constexpr name_rule standard_names[] = {
    {"air_temperature", field::air_temperature},
    {"dew_point_temperature", field::dew_point},
    {"relative_humidity", field::relative_humidity},
    {"surface_air_pressure", field::air_pressure},
    {"air_pressure", field::air_pressure},
    {"air_pressure_at_mean_sea_level", field::sea_level_pressure},
    {"air_pressure_at_sea_level", field::sea_level_pressure},
    {"wind_speed", field::wind_speed},
    {"wind_from_direction", field::wind_direction},
    {"eastward_wind", field::wind_speed, role::eastward},
    {"northward_wind", field::wind_speed, role::northward},
    {"precipitation_amount", field::precipitation},
    {"precipitation_flux", field::precipitation_rate},
    {"lwe_thickness_of_precipitation_amount", field::precipitation},
    {"snowfall_amount", field::snowfall},
    {"lwe_thickness_of_snowfall_amount", field::snowfall},
    {"surface_snow_thickness", field::snow_depth},
    {"surface_downwelling_shortwave_flux_in_air", field::shortwave_global},
    {"integral_wrt_time_of_surface_downwelling_shortwave_flux_in_air", field::shortwave_global},
    {"surface_downwelling_longwave_flux_in_air", field::longwave_down},
    {"integral_wrt_time_of_surface_downwelling_longwave_flux_in_air", field::longwave_down},
    {"cloud_area_fraction", field::cloud_total},
    {"low_type_cloud_area_fraction", field::cloud_low},
    {"medium_type_cloud_area_fraction", field::cloud_middle},
    {"high_type_cloud_area_fraction", field::cloud_high},
    {"visibility_in_air", field::visibility},
};

// The reanalyses' short names, looked at when no standard name tells.
constexpr name_rule short_names[] = {
    {"t2m", field::air_temperature},
    {"d2m", field::dew_point},
    {"sp", field::air_pressure},
    {"msl", field::sea_level_pressure},
    {"u10", field::wind_speed, role::eastward},
    {"v10", field::wind_speed, role::northward},
    {"tp", field::precipitation},
    {"ssrd", field::shortwave_global},
    {"strd", field::longwave_down},
    {"tcc", field::cloud_total},
    {"lcc", field::cloud_low},
    {"mcc", field::cloud_middle},
    {"hcc", field::cloud_high},
    {"sd", field::snow_depth},
    {"sf", field::snowfall},
};

// Of two variables for one raw column the better one: station pressure
// before sea-level pressure, a low layer before the total amount.
int field_rank(field f) noexcept
{
    return f == field::sea_level_pressure || f == field::cloud_total ? 1 : 0;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool is_accumulable(field f) noexcept
{
    return f == field::precipitation || f == field::precipitation_total || f == field::snowfall;
}

// How an accumulated field's values relate to the amount of each step.
enum class accumulation : unsigned char { none, per_step, since_start };

struct nc_column {
    int var = -1;
    std::string name, long_name, unit_text;
    field what = field::unknown;
    role as = role::quantity;
    std::string told_by, note;
    int told_rank = 3;  // 0 --map, 1 standard name, 2 short name
    bool used = false;
    linear_map map;
    bool energy = false;  // energy per step, written as the mean flux
    accumulation acc = accumulation::none;
    int reset_minute = -1;  // since_start: minute of the day that follows a reset
    double scale = 1.0, offset = 0.0;
    std::vector<double> missing;  // stored values that mean missing
    bool single = false;          // stored in single precision
    // The position of each kind of dimension among the variable's own.
    int d_time = -1, d_y = -1, d_x = -1, d_station = -1;
    std::vector<std::size_t> lengths;
};

// What the scan learns of an accumulated field's values, all positions.
struct drop_signs {
    long drops = 0, rises = 0;
    std::vector<int> minutes;  // of the day, of the values after a drop
    bool close_drops = false;  // two drops less than 6 hours apart
    bool small_drops = false;  // a drop to more than half the value before
};

// The minute of a CF time unit and the epoch, from "UNIT since DATE".
struct time_axis_unit {
    double minutes_per_unit = 0;
    double epoch = 0;  // minutes since 1970 UTC
};

bool read_int(std::string_view& s, int& v)
{
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr == s.data()) return false;
    s.remove_prefix(static_cast<std::size_t>(r.ptr - s.data()));
    return true;
}

bool skip(std::string_view& s, char c)
{
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

std::optional<time_axis_unit> read_time_unit(std::string_view text)
{
    const std::string t = lower(trimmed_spaces(text));
    const std::size_t since = t.find(" since ");
    if (since == std::string::npos) return std::nullopt;
    const std::string word = t.substr(0, since);
    time_axis_unit u;
    if (word == "seconds" || word == "second" || word == "secs" || word == "sec" || word == "s") {
        u.minutes_per_unit = 1.0 / 60.0;
    } else if (word == "minutes" || word == "minute" || word == "mins" || word == "min") {
        u.minutes_per_unit = 1.0;
    } else if (word == "hours" || word == "hour" || word == "hrs" || word == "hr" || word == "h") {
        u.minutes_per_unit = 60.0;
    } else if (word == "days" || word == "day" || word == "d") {
        u.minutes_per_unit = 1440.0;
    } else {
        return std::nullopt;
    }
    std::string_view s = std::string_view(t).substr(since + 7);
    s = without_leading_spaces(s);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double sec = 0.0;
    if (!read_int(s, y) || !skip(s, '-') || !read_int(s, mo) || !skip(s, '-') || !read_int(s, d))
        return std::nullopt;
    if (!s.empty() && (s.front() == ' ' || s.front() == 't')) {
        s.remove_prefix(1);
        if (!read_int(s, h)) return std::nullopt;
        if (skip(s, ':')) {
            if (!read_int(s, mi)) return std::nullopt;
            if (skip(s, ':')) {
                const auto r = std::from_chars(s.data(), s.data() + s.size(), sec);
                if (r.ec != std::errc()) return std::nullopt;
                s.remove_prefix(static_cast<std::size_t>(r.ptr - s.data()));
            }
        }
    }
    s = without_leading_spaces(s);
    int zone = 0;
    if (s == "z" || s == "utc" || s == "gmt" || s.empty()) {
        zone = 0;
    } else if (s.front() == '+' || s.front() == '-') {
        const int sign = s.front() == '-' ? -1 : 1;
        s.remove_prefix(1);
        int zh = 0, zm = 0;
        if (!read_int(s, zh)) return std::nullopt;
        if (skip(s, ':') && !read_int(s, zm)) return std::nullopt;
        if (!s.empty()) return std::nullopt;
        if (zh >= 100) {  // +0130
            zm = zh % 100;
            zh /= 100;
        }
        zone = sign * (zh * 60 + zm);
    } else {
        return std::nullopt;
    }
    std::int64_t days = 0;
    if (!days_of(y, mo, d, days) || h > 24 || mi > 59) return std::nullopt;
    u.epoch = static_cast<double>(days * 1440 + h * 60 + mi - zone) + sec / 60.0;
    return u;
}

// Great-circle distance in km on a sphere of the Earth's mean radius
// (IUGG: 6371.0088 km), by the haversine formula.
double distance_km(double lat1, double lon1, double lat2, double lon2)
{
    const double r = pi / 180.0;
    const double a = std::sin((lat2 - lat1) * r / 2.0);
    const double b = std::sin((lon2 - lon1) * r / 2.0);
    const double h = a * a + std::cos(lat1 * r) * std::cos(lat2 * r) * b * b;
    return 2.0 * 6371.0088 * std::asin(std::min(1.0, std::sqrt(h)));
}

double east_of_greenwich(double lon)
{
    lon = std::fmod(lon, 360.0);
    if (lon >= 180.0) lon -= 360.0;
    if (lon < -180.0) lon += 360.0;
    return lon;
}

std::string number_text(double v, int decimals)
{
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

// A single-precision value as the decimal it was written as (280.15, not
// 280.149993896): the shortest text that reads back as the same float.
double as_written(float f)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = f;
    std::from_chars(buf, r.ptr, d);
    return d;
}

std::string stamp_of(std::int64_t utc)
{
    return stamp_text(utc) + " UTC";
}

}  // namespace

bool is_netcdf_name_or_file(const std::string& path)
{
    const std::string ext = lower(std::filesystem::path(path).extension().string());
    return ext == ".nc" || ext == ".nc4" || has_netcdf_signature(path);
}

struct netcdf_source::impl {
    impl(const std::string& path, const import_request& req, const unit_library& units,
         problems& found)
        : path_(path), req_(req), units_(units), found_(found), nc_(path)
    {
    }

    void read_layout();
    void find_time();
    void find_geometry();
    void take_variables();
    void take_column(nc_column& c);
    void choose_columns();
    void place_grid_positions();
    void place_station_positions();
    void scan();
    void decide_accumulations();
    void check_axis();

    // The stamps of a position's records, UTC minutes.
    void times_of(const nc_position& p, std::vector<std::int64_t>& out) const;
    // A slab of a column's values at a position, converted; missing NaN.
    void read_slab(const nc_column& c, const nc_position& p, std::size_t from, std::size_t n,
                   std::vector<double>& out) const;
    void emit(std::size_t position,
              const std::function<void(std::int64_t, const nc_values&)>& sink) const;

    [[noreturn]] void stop_here(const std::string& line) const
    {
        found_.add(problem::table, path_ + ": " + line);
        found_.stop_if_any();
        stop_import(line);
    }

    std::string path_;
    const import_request& req_;
    const unit_library& units_;
    problems& found_;
    netcdf_reader nc_;

    bool stations_ = false;  // a station file; else a grid
    bool ragged_ = false;
    int time_var_ = -1, lat_var_ = -1, lon_var_ = -1, alt_var_ = -1, id_var_ = -1;
    int row_size_var_ = -1;
    int dim_time_ = -1, dim_y_ = -1, dim_x_ = -1, dim_station_ = -1;  // the file's dimensions
    time_axis_unit time_unit_;
    std::string calendar_;
    std::vector<nc_column> columns_;
    std::array<int, slot_count> slot_col_{};  // column of each raw column, -1 none
    int u_col_ = -1, v_col_ = -1;
    std::array<bool, slot_count> slots_{};
    std::vector<nc_position> positions_;
    std::vector<std::int64_t> shared_times_;  // of a grid or an orthogonal station file
    std::int64_t step_ = 0;
    std::string elevation_from_;
    std::vector<drop_signs> signs_;  // per column
};

void netcdf_source::impl::read_layout()
{
    const std::optional<std::string> ft = nc_.text(netcdf_reader::global, "featureType");
    if (ft && lower(*ft) != "timeseries") {
        stop_here("the featureType '" + *ft +
                  "' is no time series of stations; the import reads featureType "
                  "\"timeSeries\" and grids of time, latitude and longitude");
    }
    stations_ = ft.has_value();
    find_time();
    find_geometry();
    take_variables();
    choose_columns();
    if (stations_) {
        place_station_positions();
    } else {
        place_grid_positions();
    }
    found_.stop_if_any();
    scan();
    decide_accumulations();
    check_axis();
}

void netcdf_source::impl::find_time()
{
    const auto& vars = nc_.variables();
    for (std::size_t k = 0; k < vars.size() && time_var_ < 0; ++k) {
        const int v = static_cast<int>(k);
        const std::string sn = lower(nc_.text(v, "standard_name").value_or(""));
        const std::string ax = lower(nc_.text(v, "axis").value_or(""));
        if ((sn == "time" || ax == "t") && vars[k].dims.size() == 1) time_var_ = v;
    }
    for (const char* name : {"time", "valid_time"}) {
        if (time_var_ < 0) time_var_ = nc_.find(name);
    }
    if (time_var_ < 0 || nc_.variables()[static_cast<std::size_t>(time_var_)].dims.size() != 1) {
        stop_here(
            "no time variable (one with standard_name \"time\" or axis \"T\", or named "
            "time or valid_time, of one dimension)");
    }
    const std::string tname = nc_.variables()[static_cast<std::size_t>(time_var_)].name;
    calendar_ = lower(trimmed_spaces(nc_.text(time_var_, "calendar").value_or("standard")));
    if (calendar_ != "standard" && calendar_ != "gregorian" && calendar_ != "proleptic_gregorian") {
        stop_here("the time variable '" + tname + "' counts in the calendar '" + calendar_ +
                  "', whose dates are no days of the Gregorian calendar that the run counts; the "
                  "import reads the calendars standard, gregorian and proleptic_gregorian");
    }
    const std::string unit = nc_.text(time_var_, "units").value_or("");
    const std::optional<time_axis_unit> u = read_time_unit(unit);
    if (!u) {
        stop_here("the time variable '" + tname + "' has the units '" + unit +
                  "', which are no \"UNIT since DATE\" of seconds, minutes, hours or days");
    }
    time_unit_ = *u;
    dim_time_ = nc_.variables()[static_cast<std::size_t>(time_var_)].dims[0];
}

void netcdf_source::impl::find_geometry()
{
    const auto& vars = nc_.variables();
    const auto by = [&](std::initializer_list<const char*> standard,
                        std::initializer_list<const char*> names) {
        for (std::size_t k = 0; k < vars.size(); ++k) {
            const std::string sn =
                lower(nc_.text(static_cast<int>(k), "standard_name").value_or(""));
            for (const char* s : standard) {
                if (sn == s) return static_cast<int>(k);
            }
        }
        for (const char* n : names) {
            if (const int v = nc_.find(n); v >= 0) return v;
        }
        return -1;
    };
    lat_var_ = by({"latitude"}, {"latitude", "lat"});
    lon_var_ = by({"longitude"}, {"longitude", "lon"});
    if (lat_var_ < 0 || lon_var_ < 0) {
        stop_here(
            "no latitude or longitude variable (standard_name latitude and longitude, or "
            "named lat and lon)");
    }
    const auto& lat = vars[static_cast<std::size_t>(lat_var_)];
    const auto& lon = vars[static_cast<std::size_t>(lon_var_)];
    if (lat.dims.size() != 1 || lon.dims.size() != 1) {
        stop_here(
            "the latitude and longitude variables must have one dimension each (a "
            "regular grid, or one value per station)");
    }
    if (!stations_) {
        dim_y_ = lat.dims[0];
        dim_x_ = lon.dims[0];
        for (const char* name : {"z", "orog", "orography"}) {
            if (alt_var_ < 0) alt_var_ = nc_.find(name);
        }
        const int sa = by({"surface_altitude", "surface_geopotential", "geopotential"}, {});
        if (sa >= 0) alt_var_ = sa;
        return;
    }
    dim_station_ = lat.dims[0];
    alt_var_ =
        by({"altitude", "surface_altitude", "height"}, {"alt", "altitude", "elevation", "height"});
    for (std::size_t k = 0; k < vars.size(); ++k) {
        const int v = static_cast<int>(k);
        if (lower(nc_.text(v, "cf_role").value_or("")) == "timeseries_id") id_var_ = v;
        if (nc_.text(v, "sample_dimension")) {
            row_size_var_ = v;
            ragged_ = true;
        }
        if (nc_.text(v, "instance_dimension")) {
            stop_here("the variable '" + vars[k].name +
                      "' makes an indexed ragged array, which the import does not read; write "
                      "the stations as a contiguous ragged array (row sizes with "
                      "sample_dimension) or an orthogonal one");
        }
    }
}

void netcdf_source::impl::take_variables()
{
    const auto& vars = nc_.variables();
    for (std::size_t k = 0; k < vars.size(); ++k) {
        const int v = static_cast<int>(k);
        nc_column c;
        c.var = v;
        c.name = vars[k].name;
        c.long_name = nc_.text(v, "long_name").value_or("");
        c.unit_text = trimmed_spaces(nc_.text(v, "units").value_or(""));
        for (const column_map& m : req_.maps) {
            if (m.header != c.name) continue;
            c.what = field_of_map_name(m.quantity);
            c.told_by = "--map";
            c.told_rank = 0;
            if (!m.unit.empty()) c.unit_text = m.unit;
            if (c.what == field::unknown) {
                cannot_tell("option --map: no quantity '" + m.quantity + "' for the variable '" +
                            c.name + "'; try 'zarbet import --help'");
            }
        }
        const std::string sn = lower(nc_.text(v, "standard_name").value_or(""));
        if (c.told_rank > 0 && !sn.empty()) {
            for (const name_rule& r : standard_names) {
                if (r.name == sn) {
                    c.what = r.what;
                    c.as = r.as;
                    c.told_by = "standard_name";
                    c.told_rank = 1;
                }
            }
        }
        if (c.told_rank > 1) {
            for (const name_rule& r : short_names) {
                if (r.name == c.name) {
                    c.what = r.what;
                    c.as = r.as;
                    c.told_by = "short name";
                    c.told_rank = 2;
                }
            }
        }
        if (c.told_by == "--map" && (c.what == field::wind_speed)) {
            // "--map u=eastward_wind" is no quantity of the raw file; speed stays speed.
            c.as = role::quantity;
        }
        if (is_quantity(c.what) && !vars[k].text) take_column(c);
        columns_.push_back(std::move(c));
    }
    for (const column_map& m : req_.maps) {
        if (nc_.find(m.header) < 0) {
            cannot_tell("option --map: the file has no variable '" + m.header + "'");
        }
    }
}

void netcdf_source::impl::take_column(nc_column& c)
{
    const auto& var = nc_.variables()[static_cast<std::size_t>(c.var)];
    if (var.dims.size() > max_dims) {
        c.note = "not read: more than " + std::to_string(max_dims) + " dimensions";
        c.what = field::unknown;
        return;
    }
    // Where its dimensions are; others must be of length 1.
    for (std::size_t d = 0; d < var.dims.size(); ++d) {
        const int dim = var.dims[d];
        const auto di = static_cast<int>(d);
        c.lengths.push_back(nc_.dimension_length(dim));
        if (dim == dim_time_) {
            c.d_time = di;
        } else if (!stations_ && dim == dim_y_) {
            c.d_y = di;
        } else if (!stations_ && dim == dim_x_) {
            c.d_x = di;
        } else if (stations_ && dim == dim_station_) {
            c.d_station = di;
        } else if (nc_.dimension_length(dim) != 1) {
            c.note = "not read: its dimension " + nc_.dimension_name(dim) + " has " +
                     std::to_string(nc_.dimension_length(dim)) + " values";
            c.what = field::unknown;
            return;
        }
    }
    const bool placed = stations_ ? c.d_time >= 0 && (ragged_ || c.d_station >= 0)
                                  : c.d_time >= 0 && c.d_y >= 0 && c.d_x >= 0;
    if (!placed) {
        c.note = stations_ ? "not read: no series of the stations"
                           : "not read: no field of time, "
                             "latitude and longitude";
        c.what = field::unknown;
        return;
    }
    c.single = var.single;
    const std::vector<double> sf = nc_.numbers(c.var, "scale_factor");
    const std::vector<double> ao = nc_.numbers(c.var, "add_offset");
    if (!sf.empty()) c.scale = sf[0];
    if (!ao.empty()) c.offset = ao[0];
    for (const char* a : {"_FillValue", "missing_value"}) {
        for (const double x : nc_.numbers(c.var, a)) c.missing.push_back(x);
    }
    // --missing VALUE and --missing 'VARIABLE=VALUE', in the values as
    // stored.
    const auto missing_value = [&](const std::string& text) {
        double x = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), x);
        if (r.ec == std::errc() && r.ptr == text.data() + text.size()) c.missing.push_back(x);
    };
    for (const std::string& w : req_.missing) missing_value(w);
    for (const column_value& m : req_.column_missing) {
        if (m.header == c.name) missing_value(m.value);
    }
    if (nc_.numbers(c.var, "_FillValue").empty()) {
        if (const std::optional<double> f = nc_.default_fill(c.var)) c.missing.push_back(*f);
    }
    if (!sf.empty() || !ao.empty()) c.note = "packed: unpacked with scale_factor and add_offset";

    // The unit: as written, a water-equivalent depth as the depth, and a
    // fraction written as its range.
    std::string unit = c.unit_text;
    std::string_view target = info(c.what).target;
    const bool temperature = is_temperature(c.what);
    if (const std::size_t we = lower(unit).find(" of water equivalent"); we != std::string::npos) {
        if (c.what == field::snow_depth) {
            c.note = "the snow's water equivalent, for which the raw file has no column: ignored";
            c.what = field::unknown;
            return;
        }
        unit = unit.substr(0, we);
    }
    if (unit == "(0 - 1)" || unit == "0-1" || unit == "(0-1)") unit = "1";
    if (unit.empty()) {
        unit = std::string(info(c.what).default_unit);
        c.unit_text = "";
    }
    linear_map m;
    unit_result r = units_.conversion(unit, target, temperature, m);
    if (r != unit_result::ok && !info(c.what).also.empty() &&
        units_.conversion(unit, info(c.what).also, temperature, m) == unit_result::ok) {
        r = unit_result::ok;
        c.energy = true;
    }
    // Water as a mass per area: 1 kg/m2 is 1 mm (of density 1000 kg/m3).
    const bool water = c.what == field::precipitation || c.what == field::precipitation_total ||
                       c.what == field::snowfall || c.what == field::precipitation_rate;
    if (r != unit_result::ok && water) {
        const std::string mass = c.what == field::precipitation_rate ? "kg/m2/h" : "kg/m2";
        if (units_.conversion(unit, mass, false, m) == unit_result::ok) {
            r = unit_result::ok;
            c.note = "water, 1 kg/m2 taken as 1 mm";
        }
    }
    if (r != unit_result::ok) {
        found_.add(
            problem::unit,
            path_ + ": the variable '" + c.name + "' has the units '" + c.unit_text +
                "', which are " +
                (r == unit_result::unknown ? "no unit known"
                                           : "no unit of " + std::string(info(c.what).name)) +
                "; give --map '" + c.name + "=" + std::string(info(c.what).name) + ":UNIT'",
            true);
        c.what = field::unknown;
        return;
    }
    c.map = m;
}

void netcdf_source::impl::choose_columns()
{
    slot_col_.fill(-1);
    const auto better = [&](int a, int b) {  // whether column a beats column b
        if (b < 0) return true;
        const nc_column& x = columns_[static_cast<std::size_t>(a)];
        const nc_column& y = columns_[static_cast<std::size_t>(b)];
        if (x.told_rank == 0 || y.told_rank == 0) return x.told_rank < y.told_rank;
        const int fx = field_rank(x.what), fy = field_rank(y.what);
        return fx != fy ? fx < fy : x.told_rank < y.told_rank;
    };
    for (std::size_t k = 0; k < columns_.size(); ++k) {
        nc_column& c = columns_[k];
        if (!is_quantity(c.what)) continue;
        const int ki = static_cast<int>(k);
        if (c.as == role::eastward) {
            if (better(ki, u_col_)) u_col_ = ki;
        } else if (c.as == role::northward) {
            if (better(ki, v_col_)) v_col_ = ki;
        } else {
            int& s = slot_col_[static_cast<std::size_t>(info(c.what).goes_to)];
            if (better(ki, s)) s = ki;
        }
    }
    // The wind from its components when no speed is given, both or none.
    const auto ws = static_cast<std::size_t>(slot::wind_speed);
    const auto wd = static_cast<std::size_t>(slot::wind_direction);
    if (slot_col_[ws] >= 0 || u_col_ < 0 || v_col_ < 0) {
        u_col_ = v_col_ = -1;
    }
    for (int k = 0; k < slot_count; ++k) {
        const int c = slot_col_[static_cast<std::size_t>(k)];
        if (c >= 0) columns_[static_cast<std::size_t>(c)].used = true;
        slots_[static_cast<std::size_t>(k)] = c >= 0;
    }
    if (u_col_ >= 0) {
        columns_[static_cast<std::size_t>(u_col_)].used = true;
        columns_[static_cast<std::size_t>(v_col_)].used = true;
        columns_[static_cast<std::size_t>(u_col_)].note =
            "with '" + columns_[static_cast<std::size_t>(v_col_)].name +
            "': the speed and the direction the wind comes from (270 for a wind from the west)";
        columns_[static_cast<std::size_t>(v_col_)].note =
            "with '" + columns_[static_cast<std::size_t>(u_col_)].name + "'";
        slots_[ws] = true;
        slots_[wd] = true;
    }
    for (nc_column& c : columns_) {
        if (c.used && c.what == field::cloud_total) c.note = "total amount taken as the low layer";
        if (is_quantity(c.what) && !c.used && c.note.empty()) {
            c.note = "not used: another variable gives the same";
        }
    }
    if (!slots_[static_cast<std::size_t>(slot::temperature)]) {
        found_.add(problem::table,
                   path_ +
                       ": no variable was told for the air temperature, which the run needs; give "
                       "--map 'VARIABLE=air_temperature[:UNIT]'",
                   true);
    }
}

void netcdf_source::impl::place_grid_positions()
{
    std::vector<double> lat, lon, alt;
    const std::size_t ny = nc_.dimension_length(dim_y_), nx = nc_.dimension_length(dim_x_);
    std::size_t zero = 0;
    nc_.read(lat_var_, &zero, &ny, lat);
    nc_.read(lon_var_, &zero, &nx, lon);
    // A geopotential is energy per mass (m2/s2), an orography a height.
    linear_map unused;
    const bool geopotential =
        alt_var_ >= 0 && units_.conversion(nc_.text(alt_var_, "units").value_or("m"), "m2/s2",
                                           false, unused) == unit_result::ok;
    // The height of a cell from the orography or the geopotential (at the
    // first time when it has one).
    const auto cell_height = [&](std::size_t iy, std::size_t ix) -> std::optional<double> {
        if (alt_var_ < 0) return std::nullopt;
        const auto& var = nc_.variables()[static_cast<std::size_t>(alt_var_)];
        std::vector<std::size_t> start(var.dims.size(), 0), count(var.dims.size(), 1);
        for (std::size_t d = 0; d < var.dims.size(); ++d) {
            if (var.dims[d] == dim_y_) start[d] = iy;
            if (var.dims[d] == dim_x_) start[d] = ix;
        }
        std::vector<double> v;
        nc_.read(alt_var_, start.data(), count.data(), v);
        double x = v.at(0);
        for (const double m : nc_.numbers(alt_var_, "_FillValue")) {
            if (x == m) return std::nullopt;
        }
        const std::vector<double> sf = nc_.numbers(alt_var_, "scale_factor");
        const std::vector<double> ao = nc_.numbers(alt_var_, "add_offset");
        x = x * (sf.empty() ? 1.0 : sf[0]) + (ao.empty() ? 0.0 : ao[0]);
        if (geopotential) x /= standard_gravity;
        return std::isfinite(x) ? std::optional(x) : std::nullopt;
    };
    if (alt_var_ >= 0) {
        elevation_from_ = geopotential ? "the geopotential '" + nc_.variables()[alt_var_].name +
                                             "' over 9.80665 m/s2"
                                       : "the orography '" + nc_.variables()[alt_var_].name + "'";
    }
    const auto cell_key = [&](std::size_t iy, std::size_t ix) {
        return "cell " + number_text(lat[iy], 4) + "," + number_text(east_of_greenwich(lon[ix]), 4);
    };
    if (req_.sites.empty()) {
        for (std::size_t iy = 0; iy < ny; ++iy) {
            for (std::size_t ix = 0; ix < nx; ++ix) {
                nc_position p;
                p.iy = iy;
                p.ix = ix;
                p.key = cell_key(iy, ix);
                p.lat = lat[iy];
                p.lon = east_of_greenwich(lon[ix]);
                const std::optional<double> h = cell_height(iy, ix);
                if (!h) {
                    cannot_tell(path_ +
                                ": no geopotential or orography gives the cells' elevation; give "
                                "--site LAT,LON,ELEV for each site");
                }
                p.elev = *h;
                p.site_from = "the cell's centre; elevation from " + elevation_from_;
                positions_.push_back(std::move(p));
            }
        }
        return;
    }
    for (const import_site& s : req_.sites) {
        std::size_t by = 0, bx = 0;
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t iy = 0; iy < ny; ++iy) {
            for (std::size_t ix = 0; ix < nx; ++ix) {
                const double d = distance_km(s.lat, s.lon, lat[iy], lon[ix]);
                if (d < best) {
                    best = d;
                    by = iy;
                    bx = ix;
                }
            }
        }
        nc_position p;
        p.iy = by;
        p.ix = bx;
        p.key = "site " + number_text(s.lat, 4) + "," + number_text(s.lon, 4);
        p.lat = s.lat;
        p.lon = east_of_greenwich(s.lon);
        p.site_from =
            "--site; nearest " + cell_key(by, bx) + ", " + number_text(best, 1) + " km away";
        const std::optional<double> h = cell_height(by, bx);
        if (h) {
            p.elev = *h;
            p.site_from += "; elevation of the cell from " + elevation_from_;
            if (std::fabs(*h - s.elev) > 100.0) {
                p.site_from += ", the site's " + number_text(s.elev, 1) +
                               " m differs by more than 100 m (no lapse-rate adjustment is made)";
            }
        } else {
            p.elev = s.elev;
            p.site_from += "; elevation the site's";
        }
        positions_.push_back(std::move(p));
    }
}

void netcdf_source::impl::place_station_positions()
{
    if (req_.sites.size() > 1) {
        cannot_tell(path_ +
                    ": a station file gives its stations' sites; --site is given once at "
                    "most, for every station");
    }
    const std::size_t ns = nc_.dimension_length(dim_station_);
    std::vector<double> lat, lon, alt, rows;
    std::size_t zero = 0;
    nc_.read(lat_var_, &zero, &ns, lat);
    nc_.read(lon_var_, &zero, &ns, lon);
    if (alt_var_ >= 0) {
        if (nc_.variables()[static_cast<std::size_t>(alt_var_)].dims.size() != 1) alt_var_ = -1;
    }
    linear_map alt_map;
    if (alt_var_ >= 0) {
        nc_.read(alt_var_, &zero, &ns, alt);
        const std::string u = nc_.text(alt_var_, "units").value_or("m");
        if (units_.conversion(u, "m", false, alt_map) != unit_result::ok) {
            found_.add(problem::unit, path_ + ": the altitude variable '" +
                                          nc_.variables()[alt_var_].name + "' has the units '" + u +
                                          "', which are no length");
        }
    }
    if (ragged_) nc_.read(row_size_var_, &zero, &ns, rows);
    std::vector<std::string> names;
    if (id_var_ >= 0) names = nc_.strings(id_var_);
    std::size_t at = 0;
    for (std::size_t s = 0; s < ns; ++s) {
        nc_position p;
        p.station = s;
        p.key =
            s < names.size() && !names[s].empty() ? names[s] : "station " + std::to_string(s + 1);
        if (ragged_) {
            p.obs_start = at;
            p.obs_count = static_cast<std::size_t>(std::max(0.0, rows[s]));
            at += p.obs_count;
        }
        if (req_.sites.size() == 1) {
            p.lat = req_.sites[0].lat;
            p.lon = req_.sites[0].lon;
            p.elev = req_.sites[0].elev;
            p.site_from = "--site";
        } else if (alt_var_ >= 0 && std::isfinite(alt[s])) {
            p.lat = lat[s];
            p.lon = east_of_greenwich(lon[s]);
            p.elev = alt_map(alt[s]);
            p.site_from = "the file's latitude, longitude and altitude";
            if (std::fabs(p.lat) > 90.0 || p.elev < min_elevation || p.elev > max_elevation) {
                found_.add(problem::site, path_ + ": station " + p.key +
                                              " has a site outside the ranges of a station; "
                                              "correct the file or give --site LAT,LON,ELEV");
            }
        } else {
            found_.add(problem::site,
                       path_ + ": no altitude for station " + p.key + "; give --site LAT,LON,ELEV",
                       true);
        }
        positions_.push_back(std::move(p));
    }
    if (positions_.empty()) stop_here("no stations");
}

void netcdf_source::impl::times_of(const nc_position& p, std::vector<std::int64_t>& out) const
{
    std::size_t start = 0, count = nc_.dimension_length(dim_time_);
    if (ragged_) {
        start = p.obs_start;
        count = p.obs_count;
    }
    std::vector<double> raw;
    nc_.read(time_var_, &start, &count, raw);
    out.resize(raw.size());
    for (std::size_t k = 0; k < raw.size(); ++k) {
        const double m = raw[k] * time_unit_.minutes_per_unit + time_unit_.epoch;
        if (!std::isfinite(m) || std::fabs(m) > 1e12) {
            stop_here("the time variable holds a value that is no time: " + std::to_string(raw[k]));
        }
        out[k] = std::llround(m);
    }
}

void netcdf_source::impl::read_slab(const nc_column& c, const nc_position& p, std::size_t from,
                                    std::size_t n, std::vector<double>& out) const
{
    std::array<std::size_t, max_dims> start{}, count{};
    count.fill(1);
    const auto dt = static_cast<std::size_t>(c.d_time);
    start[dt] = (ragged_ ? p.obs_start : 0) + from;
    count[dt] = n;
    if (c.d_y >= 0) start[static_cast<std::size_t>(c.d_y)] = p.iy;
    if (c.d_x >= 0) start[static_cast<std::size_t>(c.d_x)] = p.ix;
    if (c.d_station >= 0) start[static_cast<std::size_t>(c.d_station)] = p.station;
    nc_.read(c.var, start.data(), count.data(), out);
    for (double& x : out) {
        bool miss = !std::isfinite(x);
        for (const double m : c.missing) miss = miss || x == m;
        if (!miss && c.single) x = as_written(static_cast<float>(x));
        x = miss ? nan : c.map(x * c.scale + c.offset);
    }
}

void netcdf_source::impl::scan()
{
    signs_.assign(columns_.size(), drop_signs{});
    const int tcol = slot_col_[static_cast<std::size_t>(slot::temperature)];
    std::vector<std::int64_t> times;
    std::vector<double> v;
    for (nc_position& p : positions_) {
        if (!ragged_ && shared_times_.empty()) times_of(p, shared_times_);
        if (ragged_) times_of(p, times);
        const std::vector<std::int64_t>& t = ragged_ ? times : shared_times_;
        if (t.empty()) stop_here("station " + p.key + " has no records");
        for (std::size_t k = 1; k < t.size(); ++k) {
            if (t[k] <= t[k - 1]) {
                stop_here("the stamp " + stamp_of(t[k]) + " of " + p.key +
                          " does not follow the one before; the records must be in time order");
            }
        }
        p.first = t.front();
        p.last = t.back();
        for (std::size_t ci = 0; ci < columns_.size(); ++ci) {
            const nc_column& c = columns_[ci];
            const bool temp = static_cast<int>(ci) == tcol;
            const bool acc = c.used && (is_accumulable(c.what) || c.energy);
            if (!temp && !acc) continue;
            drop_signs& g = signs_[ci];
            double prev = nan;
            std::int64_t last_drop = std::numeric_limits<std::int64_t>::min() / 2;
            bool found_temperature = false;
            for (std::size_t from = 0; from < t.size(); from += slab) {
                const std::size_t n = std::min(slab, t.size() - from);
                read_slab(c, p, from, n, v);
                for (std::size_t k = 0; k < n; ++k) {
                    const double x = v[k];
                    const std::int64_t at = t[from + k];
                    if (temp && !found_temperature && std::isfinite(x)) {
                        found_temperature = true;
                        p.has_temperature = true;
                        p.first_temperature = x;
                        p.first_temperature_at = at;
                    }
                    if (!acc) continue;
                    if (std::isfinite(x) && std::isfinite(prev)) {
                        if (x < prev - 1e-9 * (1.0 + std::fabs(prev))) {
                            ++g.drops;
                            const std::int64_t day = at >= 0 ? at / 1440 : -((-at + 1439) / 1440);
                            const auto minute = static_cast<int>(at - day * 1440);
                            if (std::find(g.minutes.begin(), g.minutes.end(), minute) ==
                                g.minutes.end()) {
                                g.minutes.push_back(minute);
                            }
                            if (at - last_drop < 6 * 60) g.close_drops = true;
                            if (x > 0.5 * prev) g.small_drops = true;
                            last_drop = at;
                        } else if (x > prev + 1e-9 * (1.0 + std::fabs(prev))) {
                            ++g.rises;
                        }
                    }
                    prev = x;
                }
                if (temp && !acc && found_temperature) break;
            }
        }
    }
}

void netcdf_source::impl::decide_accumulations()
{
    for (std::size_t ci = 0; ci < columns_.size(); ++ci) {
        nc_column& c = columns_[ci];
        if (!c.used || !(is_accumulable(c.what) || c.energy)) continue;
        const drop_signs& g = signs_[ci];
        // Accumulated since a start (of the day, of a forecast): the values
        // only rise, but for resets (drops to less than half the value) at
        // one or two times of day, never close together. Amounts per step
        // rise and fall at any time; a series without a reset is read as
        // amounts per step unless --map says otherwise.
        bool since = false;
        if (c.what == field::precipitation_total) {
            since = true;
        } else if (c.what == field::precipitation && c.told_rank == 0) {
            since = false;
        } else {
            since = g.rises >= 3 && g.drops > 0 && !g.close_drops && !g.small_drops &&
                    g.minutes.size() <= 2;
        }
        const std::string per = c.energy ? "energy" : "amount";
        if (since) {
            c.acc = accumulation::since_start;
            if (!g.minutes.empty())
                c.reset_minute = *std::min_element(g.minutes.begin(), g.minutes.end());
            std::string when;
            for (const int m : g.minutes) {
                char buf[40];
                std::snprintf(buf, sizeof buf, "%s%02d:%02d", when.empty() ? "" : " and ", m / 60,
                              m % 60);
                when += buf;
            }
            c.note += (c.note.empty() ? "" : "; ") + std::string("accumulated since a start") +
                      (when.empty() ? "" : " (reset before " + when + " UTC)") + ": the " + per +
                      " of each step is its rise, a drop a reset";
        } else {
            c.acc = accumulation::per_step;
            c.note += (c.note.empty() ? "" : "; ") + std::string("the ") + per + " of each step";
        }
        if (c.energy) {
            c.note += ", written as the mean flux over the step (W/m2)";
        } else {
            c.note += ", written as the amount of each step";
        }
        c.note += "; the stamp ends the interval";
    }
}

void netcdf_source::impl::check_axis()
{
    // The step: the most common difference between stamps.
    std::vector<std::pair<std::int64_t, long>> diffs;
    std::vector<std::int64_t> times;
    for (const nc_position& p : positions_) {
        if (ragged_) times_of(p, times);
        const std::vector<std::int64_t>& t = ragged_ ? times : shared_times_;
        for (std::size_t k = 1; k < t.size(); ++k) {
            const std::int64_t d = t[k] - t[k - 1];
            auto it = std::find_if(diffs.begin(), diffs.end(),
                                   [&](const auto& a) { return a.first == d; });
            if (it == diffs.end()) {
                diffs.emplace_back(d, 1);
            } else {
                ++it->second;
            }
        }
        if (!ragged_) break;
    }
    if (diffs.empty()) stop_here("a single time tells no time step; a file needs two or more");
    step_ = std::max_element(diffs.begin(), diffs.end(), [](const auto& a, const auto& b) {
                return a.second < b.second || (a.second == b.second && a.first > b.first);
            })->first;
    std::int64_t first = positions_.front().first;
    for (const nc_position& p : positions_) first = std::min(first, p.first);
    for (const nc_position& p : positions_) {
        if (ragged_) times_of(p, times);
        const std::vector<std::int64_t>& t = ragged_ ? times : shared_times_;
        for (const std::int64_t x : t) {
            if ((x - first) % step_ != 0) {
                stop_here("the stamp " + stamp_of(x) + " of " + p.key +
                          " is off the time step of " + std::to_string(step_) + " minutes");
            }
        }
        if (!ragged_) break;
    }
    for (const nc_position& p : positions_) {
        if (!p.has_temperature) {
            stop_here(p.key + " has no air temperature at any time; the run needs one");
        }
    }
    found_.stop_if_any();
}

void netcdf_source::impl::emit(
    std::size_t position, const std::function<void(std::int64_t, const nc_values&)>& sink) const
{
    const nc_position& p = positions_[position];
    std::vector<std::int64_t> times;
    if (ragged_) times_of(p, times);
    const std::vector<std::int64_t>& t = ragged_ ? times : shared_times_;
    // The columns read, each with its slab and, when accumulated, the
    // value before.
    struct reading {
        int col;
        std::vector<double> v;
        double prev = nan;
    };
    std::vector<reading> in;
    std::array<int, slot_count> slot_reading{};
    slot_reading.fill(-1);
    for (int k = 0; k < slot_count; ++k) {
        const int c = slot_col_[static_cast<std::size_t>(k)];
        if (c < 0) continue;
        slot_reading[static_cast<std::size_t>(k)] = static_cast<int>(in.size());
        in.push_back({c, {}, nan});
    }
    int u_in = -1, v_in = -1;
    if (u_col_ >= 0) {
        u_in = static_cast<int>(in.size());
        in.push_back({u_col_, {}, nan});
        v_in = static_cast<int>(in.size());
        in.push_back({v_col_, {}, nan});
    }
    const double step_hours = static_cast<double>(step_) / 60.0;
    const double step_seconds = static_cast<double>(step_) * 60.0;
    nc_values out{};
    std::int64_t before = 0;
    for (std::size_t from = 0; from < t.size(); from += slab) {
        const std::size_t n = std::min(slab, t.size() - from);
        for (reading& r : in) read_slab(columns_[static_cast<std::size_t>(r.col)], p, from, n, r.v);
        for (std::size_t k = 0; k < n; ++k) {
            const std::int64_t at = t[from + k];
            const bool follows = from + k > 0 && at - before == step_;
            out.fill(nan);
            for (int s = 0; s < slot_count; ++s) {
                const int ri = slot_reading[static_cast<std::size_t>(s)];
                if (ri < 0) continue;
                reading& r = in[static_cast<std::size_t>(ri)];
                const nc_column& c = columns_[static_cast<std::size_t>(r.col)];
                double x = r.v[k];
                if (c.acc == accumulation::since_start) {
                    const double raw = x;
                    const std::int64_t day = at >= 0 ? at / 1440 : -((-at + 1439) / 1440);
                    const bool after_reset = static_cast<int>(at - day * 1440) == c.reset_minute;
                    if (std::isfinite(x) && follows && std::isfinite(r.prev)) {
                        // A drop is a reset: the value is what fell since.
                        x = x < r.prev - 1e-9 * (1.0 + std::fabs(r.prev))
                                ? x
                                : std::max(0.0, x - r.prev);
                    } else if (!after_reset) {
                        x = nan;
                    }
                    r.prev = raw;
                }
                // The raw file's precipitation is the amount of each step;
                // energy becomes the mean flux over the step.
                if (c.energy && std::isfinite(x)) x /= step_seconds;
                if (c.what == field::precipitation_rate && std::isfinite(x)) x *= step_hours;
                if (c.what == field::sea_level_pressure && std::isfinite(x)) {
                    // Station pressure from sea-level pressure with the
                    // standard atmosphere (ICAO): p = p0 (1 - 2.25577e-5 h)^5.25588.
                    x *= std::pow(1.0 - 2.25577e-5 * p.elev, 5.25588);
                }
                out[static_cast<std::size_t>(s)] = x;
            }
            if (u_in >= 0) {
                const double u = in[static_cast<std::size_t>(u_in)].v[k];
                const double v = in[static_cast<std::size_t>(v_in)].v[k];
                const double speed = std::hypot(u, v);
                double dir = nan;
                if (std::isfinite(speed)) {
                    // The direction the wind comes from, clockwise from north.
                    // 360 for a wind from the north, 0 for calm.
                    dir = speed > 0.0 ? std::atan2(-u, -v) * 180.0 / pi : 0.0;
                    if (speed > 0.0 && dir <= 0.0) dir += 360.0;
                }
                out[static_cast<std::size_t>(slot::wind_speed)] = speed;
                out[static_cast<std::size_t>(slot::wind_direction)] = dir;
            }
            before = at;
            sink(at, out);
        }
    }
}

netcdf_source::netcdf_source(const std::string& path, const import_request& req,
                             const unit_library& units, problems& found)
    : p_(std::make_unique<impl>(path, req, units, found))
{
    p_->read_layout();
}

netcdf_source::~netcdf_source() = default;

const std::vector<nc_position>& netcdf_source::positions() const noexcept
{
    return p_->positions_;
}

std::int64_t netcdf_source::step() const noexcept
{
    return p_->step_;
}

const std::array<bool, slot_count>& netcdf_source::slots() const noexcept
{
    return p_->slots_;
}

void netcdf_source::records(std::size_t position,
                            const std::function<void(std::int64_t, const nc_values&)>& sink) const
{
    p_->emit(position, sink);
}

std::string netcdf_source::table_text() const
{
    const impl& m = *p_;
    std::string t = m.path_ + ": NetCDF, " +
                    (m.stations_ ? std::string(m.ragged_ ? "stations as a contiguous ragged array"
                                                         : "stations as an orthogonal array")
                                 : std::string("a grid of time, latitude and longitude")) +
                    ", calendar " + m.calendar_ + "\n";
    const auto row = [&](std::string_view name, std::string_view what, std::string_view unit,
                         std::string_view told) {
        std::string line = "  ";
        line += name;
        if (name.size() < 12) line.append(12 - name.size(), ' ');
        line += ' ';
        line += what;
        if (what.size() < 20) line.append(20 - what.size(), ' ');
        line += ' ';
        line += unit;
        if (unit.size() < 10) line.append(10 - unit.size(), ' ');
        line += ' ';
        line += told;
        t += line;
        t.resize(without_trailing_spaces(t).size());
        t += '\n';
    };
    row("variable", "taken for", "unit", "told by");
    for (std::size_t k = 0; k < m.columns_.size(); ++k) {
        const nc_column& c = m.columns_[k];
        const int v = static_cast<int>(k);
        std::string what = "-";
        std::string told = c.told_by.empty() ? "not told: ignored" : c.told_by;
        if (v == m.time_var_) {
            what = "time";
            told = "coordinate, UTC";
        } else if (v == m.lat_var_ || v == m.lon_var_ || v == m.alt_var_ || v == m.id_var_ ||
                   v == m.row_size_var_) {
            what = v == m.lat_var_   ? "latitude"
                   : v == m.lon_var_ ? "longitude"
                   : v == m.alt_var_ ? "elevation"
                   : v == m.id_var_  ? "station"
                                     : "rows per station";
            told = "coordinate";
        } else if (c.as == role::eastward || c.as == role::northward) {
            what = c.as == role::eastward ? "eastward wind" : "northward wind";
        } else if (c.what != field::unknown) {
            what = std::string(info(c.what).name);
        }
        if (!c.note.empty()) told += "; " + c.note;
        row(c.name, what, c.unit_text.empty() ? "-" : c.unit_text, told);
    }
    return t;
}

}  // namespace zarbet::import
