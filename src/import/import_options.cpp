#include "import/import_options.hpp"

#include <charconv>
#include <cmath>

#include "common/run_stop.hpp"

namespace zarbet::import {

namespace {

std::string in_quotes(std::string_view s)
{
    std::string q = "'";
    q.append(s);
    q.push_back('\'');
    return q;
}

bool real_number(std::string_view s, double& v) noexcept
{
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

double number_of(std::string_view value, const std::string& opt, std::string_view what)
{
    double v = 0.0;
    if (!real_number(value, v)) {
        stop_import_usage("option " + opt + " needs " + std::string(what) + ", found " +
                          in_quotes(value));
    }
    return v;
}

void read_site(import_request& r, std::string_view value, const std::string& opt)
{
    double v[3] = {};
    std::string_view rest = value;
    for (int k = 0; k < 3; ++k) {
        const std::size_t comma = rest.find(',');
        const std::string_view part = rest.substr(0, comma);
        if (!real_number(part, v[k]) || (k < 2 && comma == std::string_view::npos) ||
            (k == 2 && comma != std::string_view::npos)) {
            stop_import_usage("option " + opt +
                              " needs LAT,LON,ELEV (degrees north, degrees east, metres), "
                              "found " +
                              in_quotes(value));
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    if (std::fabs(v[0]) > 90.0 || std::fabs(v[1]) > 360.0) {
        stop_import_usage("option " + opt +
                          ": latitude beyond 90 or longitude beyond 360 degrees " + "in " +
                          in_quotes(value));
    }
    r.lat = v[0];
    r.lon = v[1];
    r.elev = v[2];
}

void read_map(import_request& r, std::string_view value, const std::string& opt)
{
    const std::size_t eq = value.rfind('=');
    if (eq == std::string_view::npos || eq == 0 || eq + 1 == value.size()) {
        stop_import_usage("option " + opt + " needs HEADER=QUANTITY[:UNIT], found " +
                          in_quotes(value));
    }
    column_map m;
    m.header = std::string(value.substr(0, eq));
    const std::string_view q = value.substr(eq + 1);
    const std::size_t colon = q.find(':');
    m.quantity = std::string(q.substr(0, colon));
    if (colon != std::string_view::npos) m.unit = std::string(q.substr(colon + 1));
    r.maps.push_back(std::move(m));
}

void take_value(import_request& r, const import_option& o, const std::string& opt,
                std::string_view value)
{
    switch (o.id) {
        case import_option_id::directory:
            if (value.empty()) stop_import_usage("option " + opt + " needs a folder name");
            r.directory = std::string(value);
            break;
        case import_option_id::site:
            read_site(r, value, opt);
            break;
        case import_option_id::utc_offset: {
            const double h = number_of(value, opt, "hours east of UTC");
            if (std::fabs(h) > 14.0) {
                stop_import_usage("option " + opt + " needs hours from -14 to 14, found " +
                                  in_quotes(value));
            }
            r.utc_offset = h;
            break;
        }
        case import_option_id::timezone:
            if (value.empty()) stop_import_usage("option " + opt + " needs a zone name");
            r.timezone = std::string(value);
            break;
        case import_option_id::map:
            read_map(r, value, opt);
            break;
        case import_option_id::missing:
            r.missing.emplace_back(value);
            break;
        case import_option_id::height:
            r.height = number_of(value, opt, "a height in metres");
            break;
        case import_option_id::albedo:
            r.albedo = number_of(value, opt, "an albedo from 0 to 1");
            if (r.albedo < 0.0 || r.albedo > 1.0) {
                stop_import_usage("option " + opt + " needs an albedo from 0 to 1, found " +
                                  in_quotes(value));
            }
            break;
        case import_option_id::rain_snow:
            r.rain_snow = number_of(value, opt, "a temperature in C");
            break;
        case import_option_id::force:
        case import_option_id::help:
            break;
    }
}

const import_option* find_long(std::string_view name) noexcept
{
    for (const import_option& o : import_option_table) {
        if (o.long_name == name) return &o;
    }
    return nullptr;
}

const import_option* find_short(char c) noexcept
{
    for (const import_option& o : import_option_table) {
        if (o.short_name != '\0' && o.short_name == c) return &o;
    }
    return nullptr;
}

void take_flag(import_request& r, const import_option& o)
{
    if (o.id == import_option_id::help) r.help = true;
    if (o.id == import_option_id::force) r.force = true;
}

}  // namespace

[[noreturn]] void stop_import_usage(const std::string& line)
{
    throw run_stop(
        {}, "zarbet import: " + line + "\nTry 'zarbet import --help' for more information.", 2);
}

import_request parse_import_line(int argc, const char* const* argv)
{
    import_request r;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (options_end || arg.size() < 2 || arg.front() != '-') {
            r.tables.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
            continue;
        }
        if (arg[1] == '-') {
            const std::string_view body = arg.substr(2);
            const std::size_t eq = body.find('=');
            const import_option* o = find_long(body.substr(0, eq));
            if (o == nullptr) {
                stop_import_usage("unknown option " + in_quotes(eq == std::string_view::npos
                                                                    ? arg
                                                                    : arg.substr(0, eq + 2)));
            }
            const std::string opt = "--" + std::string(o->long_name);
            if (o->value_name.empty()) {
                if (eq != std::string_view::npos)
                    stop_import_usage("option " + opt + " takes no value");
                take_flag(r, *o);
            } else if (eq != std::string_view::npos) {
                take_value(r, *o, opt, body.substr(eq + 1));
            } else {
                if (i + 1 >= argc)
                    stop_import_usage("option " + opt + " needs " + in_quotes(o->value_name));
                take_value(r, *o, opt, argv[++i]);
            }
            continue;
        }
        for (std::size_t k = 1; k < arg.size(); ++k) {
            const import_option* o = find_short(arg[k]);
            if (o == nullptr)
                stop_import_usage("unknown option " + in_quotes(std::string("-") + arg[k]));
            if (o->value_name.empty()) {
                take_flag(r, *o);
                continue;
            }
            const std::string opt = std::string("-") + o->short_name;
            if (k + 1 < arg.size()) {
                take_value(r, *o, opt, arg.substr(k + 1));
            } else {
                if (i + 1 >= argc)
                    stop_import_usage("option " + opt + " needs " + in_quotes(o->value_name));
                take_value(r, *o, opt, argv[++i]);
            }
            break;
        }
    }
    if (r.help) return r;
    if (r.tables.empty()) stop_import_usage("name at least one TABLE to import");
    if (r.utc_offset && r.timezone) {
        stop_import_usage("give the clock once: --utc-offset H or --timezone NAME");
    }
    return r;
}

std::string import_help_text()
{
    std::string t =
        "Usage: zarbet import [OPTION]... TABLE...\n"
        "\n"
        "Reads tables of observations (comma, semicolon, tab or blank separated;\n"
        "a preamble, a units row and a station column are recognised) and writes\n"
        "the control file weather.inp, a metadata file and a raw file in zarbet's\n"
        "own layout, so that 'zarbet' then runs on them in that folder. Prints a\n"
        "table of every column: what it was taken for, in which unit, and how\n"
        "that was told.\n"
        "\n"
        "Options:\n";
    for (const import_option& o : import_option_table) {
        std::string form = "  ";
        form += o.short_name != '\0' ? std::string("-") + o.short_name + ", " : "    ";
        form += "--";
        form += o.long_name;
        if (!o.value_name.empty()) {
            form += ' ';
            form += o.value_name;
        }
        if (form.size() >= 24) form += "\n";
        form.append(24 - (form.size() >= 24 ? 0 : form.size()), ' ');
        t += form;
        t += o.help;
        t += '\n';
    }
    t += "\n"
         "QUANTITY is one of: air_temperature, air_temperature_min,\n"
         "air_temperature_max, dew_point, relative_humidity, air_pressure,\n"
         "sea_level_pressure, wind_speed, wind_direction, precipitation (per\n"
         "record), precipitation_rate, precipitation_total (running total),\n"
         "snowfall, snow_depth, shortwave_global, shortwave_direct,\n"
         "shortwave_diffuse, longwave_down, cloud_total, cloud_low, cloud_middle,\n"
         "cloud_high, visibility; or time, date, clock, year, month, day, hour,\n"
         "minute, day_of_year, hhmm, station, latitude, longitude, elevation,\n"
         "ignore. UNIT is a unit text such as degF, hPa, mph, W/m2, MJ/m2, okta.\n"
         "\n"
         "Existing files are never replaced without --force. Exit status: 0 when\n"
         "the files are written, 1 when the import stops, 2 for what the tables\n"
         "do not tell (the site, the clock, a unit): the line names the option.\n";
    return t;
}

}  // namespace zarbet::import
