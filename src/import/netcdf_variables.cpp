#include "import/netcdf_variables.hpp"

#include <charconv>
#include <optional>
#include <string_view>

#include "common/text.hpp"
#include "import/import_stop.hpp"
#include "import/problems.hpp"

namespace zarbet::import {

namespace {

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

// What a variable is taken for: by --map first, then by its standard
// name, then by its short name.
void tell(const nc_file& file, const import_request& request, nc_column& c)
{
    for (const column_map& m : request.maps) {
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
    const std::string sn = lower(file.nc.text(c.var, "standard_name").value_or(""));
    const auto by = [&](const auto& rules, std::string_view name, std::string_view told, int rank) {
        for (const name_rule& r : rules) {
            if (r.name == name) {
                c.what = r.what;
                c.as = r.as;
                c.told_by = told;
                c.told_rank = rank;
            }
        }
    };
    if (c.told_rank > 0 && !sn.empty()) by(standard_names, sn, "standard_name", 1);
    if (c.told_rank > 1) by(short_names, c.name, "short name", 2);
    if (c.told_by == "--map" && (c.what == field::wind_speed)) {
        // "--map u=eastward_wind" is no quantity of the raw file; speed stays speed.
        c.as = role::quantity;
    }
}

// A column not read, and why.
void not_read(nc_column& c, std::string note)
{
    c.note = std::move(note);
    c.what = field::unknown;
}

// Where the variable's time, cells or stations lie among its dimensions;
// any other dimension must be of length 1. False when it is not read.
bool place_dimensions(const nc_file& file, const nc_layout& layout, nc_column& c)
{
    const netcdf_reader& nc = file.nc;
    const auto& var = nc.variables()[static_cast<std::size_t>(c.var)];
    if (var.dims.size() > max_dims) {
        not_read(c, "not read: more than " + std::to_string(max_dims) + " dimensions");
        return false;
    }
    for (std::size_t d = 0; d < var.dims.size(); ++d) {
        const int dim = var.dims[d];
        const auto di = static_cast<int>(d);
        c.lengths.push_back(nc.dimension_length(dim));
        if (dim == layout.dim_time) {
            c.d_time = di;
        } else if (!layout.stations && dim == layout.dim_y) {
            c.d_y = di;
        } else if (!layout.stations && dim == layout.dim_x) {
            c.d_x = di;
        } else if (layout.stations && dim == layout.dim_station) {
            c.d_station = di;
        } else if (nc.dimension_length(dim) != 1) {
            not_read(c, "not read: its dimension " + nc.dimension_name(dim) + " has " +
                            std::to_string(nc.dimension_length(dim)) + " values");
            return false;
        }
    }
    const bool placed = layout.stations ? c.d_time >= 0 && (layout.ragged || c.d_station >= 0)
                                        : c.d_time >= 0 && c.d_y >= 0 && c.d_x >= 0;
    if (!placed) {
        not_read(c, layout.stations ? "not read: no series of the stations"
                                    : "not read: no field of time, "
                                      "latitude and longitude");
    }
    return placed;
}

// How the stored values are unpacked, and which of them mean missing: the
// file's fill and missing values, --missing VALUE and --missing
// 'VARIABLE=VALUE' (in the values as stored), the library's default fill.
void read_packing(const nc_file& file, const import_request& request, nc_column& c)
{
    const netcdf_reader& nc = file.nc;
    c.single = nc.variables()[static_cast<std::size_t>(c.var)].single;
    const std::vector<double> sf = nc.numbers(c.var, "scale_factor");
    const std::vector<double> ao = nc.numbers(c.var, "add_offset");
    if (!sf.empty()) c.scale = sf[0];
    if (!ao.empty()) c.offset = ao[0];
    for (const char* a : {"_FillValue", "missing_value"}) {
        for (const double x : nc.numbers(c.var, a)) c.missing.push_back(x);
    }
    const auto missing_value = [&](const std::string& text) {
        double x = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), x);
        if (r.ec == std::errc() && r.ptr == text.data() + text.size()) c.missing.push_back(x);
    };
    for (const std::string& w : request.missing) missing_value(w);
    for (const column_value& m : request.column_missing) {
        if (m.header == c.name) missing_value(m.value);
    }
    if (nc.numbers(c.var, "_FillValue").empty()) {
        if (const std::optional<double> f = nc.default_fill(c.var)) c.missing.push_back(*f);
    }
    if (!sf.empty() || !ao.empty()) c.note = "packed: unpacked with scale_factor and add_offset";
}

// The conversion of a unit to the quantity's target: as the unit, as
// energy per step, or water as a mass per area (1 kg/m2 is 1 mm, of
// density 1000 kg/m3).
unit_result convert(const unit_library& units, const std::string& unit, nc_column& c, linear_map& m)
{
    const field_info& fi = info(c.what);
    const bool temperature = is_temperature(c.what);
    unit_result r = units.conversion(unit, fi.target, temperature, m);
    if (r != unit_result::ok && !fi.also.empty() &&
        units.conversion(unit, fi.also, temperature, m) == unit_result::ok) {
        r = unit_result::ok;
        c.energy = true;
    }
    const bool water = c.what == field::precipitation || c.what == field::precipitation_total ||
                       c.what == field::snowfall || c.what == field::precipitation_rate;
    if (r != unit_result::ok && water) {
        const std::string mass = c.what == field::precipitation_rate ? "kg/m2/h" : "kg/m2";
        if (units.conversion(unit, mass, false, m) == unit_result::ok) {
            r = unit_result::ok;
            c.note = "water, 1 kg/m2 taken as 1 mm";
        }
    }
    return r;
}

// The unit: as written, a water-equivalent depth as the depth, and a
// fraction written as its range. A unit that is none of the quantity's is
// a problem found.
void read_unit(const nc_file& file, const unit_library& units, nc_column& c)
{
    std::string unit = c.unit_text;
    if (const std::size_t we = lower(unit).find(" of water equivalent"); we != std::string::npos) {
        if (c.what == field::snow_depth) {
            not_read(c,
                     "the snow's water equivalent, for which the raw file has no column: ignored");
            return;
        }
        unit = unit.substr(0, we);
    }
    // assign, not = "1": g++ 12 warns of an overlapping copy there, wrongly.
    if (unit == "(0 - 1)" || unit == "0-1" || unit == "(0-1)") unit.assign(1, '1');
    if (unit.empty()) {
        unit = std::string(info(c.what).default_unit);
        c.unit_text = "";
    }
    linear_map m;
    const unit_result r = convert(units, unit, c, m);
    if (r != unit_result::ok) {
        file.found.add(
            problem::unit,
            file.path + ": the variable '" + c.name + "' has the units '" + c.unit_text +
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

// Whether column a beats column b for the same raw column.
bool better(const std::vector<nc_column>& columns, int a, int b)
{
    if (b < 0) return true;
    const nc_column& x = columns[static_cast<std::size_t>(a)];
    const nc_column& y = columns[static_cast<std::size_t>(b)];
    if (x.told_rank == 0 || y.told_rank == 0) return x.told_rank < y.told_rank;
    const int fx = field_rank(x.what), fy = field_rank(y.what);
    return fx != fy ? fx < fy : x.told_rank < y.told_rank;
}

// The best variable of each raw column and of each wind component; the
// wind from its components only when no speed is given, both or none.
void choose_columns(nc_variables& v)
{
    v.slot_col.fill(-1);
    for (std::size_t k = 0; k < v.columns.size(); ++k) {
        const nc_column& c = v.columns[k];
        if (!is_quantity(c.what)) continue;
        const int ki = static_cast<int>(k);
        int& chosen = c.as == role::eastward ? v.u_col
                      : c.as == role::northward
                          ? v.v_col
                          : v.slot_col[static_cast<std::size_t>(info(c.what).goes_to)];
        if (better(v.columns, ki, chosen)) chosen = ki;
    }
    if (v.slot_col[static_cast<std::size_t>(slot::wind_speed)] >= 0 || v.u_col < 0 || v.v_col < 0) {
        v.u_col = v.v_col = -1;
    }
    for (int k = 0; k < slot_count; ++k) {
        const int c = v.slot_col[static_cast<std::size_t>(k)];
        if (c >= 0) v.columns[static_cast<std::size_t>(c)].used = true;
        v.slots[static_cast<std::size_t>(k)] = c >= 0;
    }
}

// The notes of the printed table on the columns chosen and those not.
void note_choices(nc_variables& v)
{
    if (v.u_col >= 0) {
        nc_column& u = v.columns[static_cast<std::size_t>(v.u_col)];
        nc_column& w = v.columns[static_cast<std::size_t>(v.v_col)];
        u.used = true;
        w.used = true;
        u.note = "with '" + w.name +
                 "': the speed and the direction the wind comes from (270 for a wind from the "
                 "west)";
        w.note = "with '" + u.name + "'";
        v.slots[static_cast<std::size_t>(slot::wind_speed)] = true;
        v.slots[static_cast<std::size_t>(slot::wind_direction)] = true;
    }
    for (nc_column& c : v.columns) {
        if (c.used && c.what == field::cloud_total) c.note = "total amount taken as the low layer";
        if (is_quantity(c.what) && !c.used && c.note.empty()) {
            c.note = "not used: another variable gives the same";
        }
    }
}

}  // namespace

nc_variables take_variables(const nc_file& file, const nc_layout& layout,
                            const import_request& request, const unit_library& units)
{
    const netcdf_reader& nc = file.nc;
    const auto& vars = nc.variables();
    nc_variables v;
    for (std::size_t k = 0; k < vars.size(); ++k) {
        nc_column c;
        c.var = static_cast<int>(k);
        c.name = vars[k].name;
        c.long_name = nc.text(c.var, "long_name").value_or("");
        c.unit_text = trimmed_spaces(nc.text(c.var, "units").value_or(""));
        tell(file, request, c);
        if (is_quantity(c.what) && !vars[k].text && place_dimensions(file, layout, c)) {
            read_packing(file, request, c);
            read_unit(file, units, c);
        }
        v.columns.push_back(std::move(c));
    }
    for (const column_map& m : request.maps) {
        if (nc.find(m.header) < 0) {
            cannot_tell("option --map: the file has no variable '" + m.header + "'");
        }
    }
    choose_columns(v);
    note_choices(v);
    if (!v.slots[static_cast<std::size_t>(slot::temperature)]) {
        file.found.add(problem::table,
                       file.path +
                           ": no variable was told for the air temperature, which the run needs; "
                           "give --map 'VARIABLE=air_temperature[:UNIT]'",
                       true);
    }
    return v;
}

}  // namespace zarbet::import
