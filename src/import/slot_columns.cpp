#include "import/slot_columns.hpp"

#include <string>

#include "import/import_stop.hpp"

namespace zarbet::import {

namespace {

// The unit a range of values tells ("Wind Dir (0-360)", "Cloud (0-8)"):
// the scale whose top it is; empty when unit is no range or none fits.
std::string_view unit_of_range(field f, std::string_view unit)
{
    const std::size_t dash = unit.find('-', 1);
    if (dash == std::string_view::npos) return {};
    double lo = 0.0, hi = 0.0;
    bool comma = false;
    if (read_cell(unit.substr(0, dash), number_rules{}, lo, comma) != cell_value::number ||
        read_cell(unit.substr(dash + 1), number_rules{}, hi, comma) != cell_value::number ||
        lo != 0.0) {
        return {};
    }
    struct scale {
        field what;
        double top;
        std::string_view unit;
    };
    constexpr scale scales[] = {
        {field::wind_direction, 360.0, "degree"}, {field::relative_humidity, 100.0, "percent"},
        {field::relative_humidity, 1.0, "1"},     {field::cloud_total, 8.0, "okta"},
        {field::cloud_total, 10.0, "tenths"},     {field::cloud_total, 100.0, "percent"},
        {field::cloud_total, 1.0, "1"},
    };
    const field as = f == field::cloud_low || f == field::cloud_middle || f == field::cloud_high
                         ? field::cloud_total
                         : f;
    for (const scale& s : scales) {
        if (s.what == as && s.top == hi) return s.unit;
    }
    return {};
}

// Which of two columns for one raw column feeds it: one told by --map over
// one told by its name; else the earlier kind in this order (an amount per
// record, then a gauge's running total, then a rate, which is an
// instantaneous reading); else the earlier column.
constexpr field preference[] = {
    field::air_temperature,    field::dew_point,          field::relative_humidity,
    field::air_pressure,       field::sea_level_pressure, field::wind_speed,
    field::wind_direction,     field::precipitation,      field::precipitation_total,
    field::precipitation_rate, field::snowfall,           field::snow_depth,
    field::shortwave_global,   field::shortwave_direct,   field::shortwave_diffuse,
    field::longwave_down,      field::cloud_low,          field::cloud_total,
    field::cloud_middle,       field::cloud_high,         field::visibility,
};

// A pressure whose name says it is the station's comes before one whose
// name does not say its level.
int rank_of(const table_column& c) noexcept
{
    for (std::size_t k = 0; k < std::size(preference); ++k) {
        if (preference[k] == c.what) {
            return 2 * static_cast<int>(k) +
                   (c.what == field::air_pressure && !c.level_told ? 1 : 0);
        }
    }
    return 2 * static_cast<int>(std::size(preference));
}

// Why a column is not used when column w feeds its raw column.
std::string not_used_note(const table_layout& t, const table_column& c, int w)
{
    const table_column& winner = t.columns[static_cast<std::size_t>(w)];
    const std::string n = "not used: column " + std::to_string(w + 1);
    if (winner.mapped && !c.mapped) return n + " is taken for it by --map";
    if (winner.what == field::precipitation_total && c.what == field::precipitation_rate) {
        return n +
               ", a gauge's running total, is read instead of a rate (an instantaneous "
               "reading)";
    }
    if (winner.what == c.what) return n + " gives the same";
    return n + " is read instead";
}

// The column that feeds each raw-file slot, and a minimum and a maximum
// of the air temperature.
void pick_slot_columns(table_layout& t)
{
    t.slot_column.fill(-1);
    for (std::size_t k = 0; k < t.columns.size(); ++k) {
        const table_column& c = t.columns[k];
        if (!is_quantity(c.what) || c.what == field::air_temperature_min ||
            c.what == field::air_temperature_max) {
            continue;
        }
        const auto s = static_cast<std::size_t>(info(c.what).goes_to);
        const int held = t.slot_column[s];
        if (held < 0) {
            t.slot_column[s] = static_cast<int>(k);
            continue;
        }
        const table_column& holder = t.columns[static_cast<std::size_t>(held)];
        if (c.mapped != holder.mapped ? c.mapped : rank_of(c) < rank_of(holder)) {
            t.slot_column[s] = static_cast<int>(k);
        }
    }
    const auto first_of = [&](field f) {
        for (std::size_t k = 0; k < t.columns.size(); ++k) {
            if (t.columns[k].what == f) return static_cast<int>(k);
        }
        return -1;
    };
    t.c_tmin = first_of(field::air_temperature_min);
    t.c_tmax = first_of(field::air_temperature_max);
}

// A depth of new snow is no water amount, and its density is not known:
// it is never written as one.
std::string fresh_snow_note(const table_layout& t)
{
    const int precipitation = t.slot_column[static_cast<std::size_t>(slot::precipitation)];
    const int snow = t.slot_column[static_cast<std::size_t>(slot::snow)];
    if (snow >= 0) {
        return "not used: a depth of new snow; column " + std::to_string(snow + 1) +
               " gives its water";
    }
    if (precipitation >= 0) {
        return "not used: a depth of new snow, not water; the precipitation of column " +
               std::to_string(precipitation + 1) + " holds its water";
    }
    return "not used: a depth of new snow, not water, and the table gives no water equivalent";
}

// Whether quantity column k is used, and the note of what is done to it.
void note_quantity(const table_layout& t, std::size_t k, bool mean, table_column& c)
{
    const int ki = static_cast<int>(k);
    if (c.what == field::air_temperature_min || c.what == field::air_temperature_max) {
        c.used = mean && (ki == t.c_tmin || ki == t.c_tmax);
        if (c.used) {
            c.note = "mean of the minimum and the maximum";
        } else if (t.slot_column[static_cast<std::size_t>(slot::temperature)] >= 0) {
            c.note = "not used: the table has an air temperature";
        } else {
            c.note = "not used: a minimum needs a maximum";
        }
        return;
    }
    const int w = t.slot_column[static_cast<std::size_t>(info(c.what).goes_to)];
    c.used = w == ki;
    if (!c.used) {
        c.note = not_used_note(t, c, w);
    } else if (c.what == field::sea_level_pressure) {
        c.note = "reduced to station pressure with the elevation";
    } else if (c.what == field::cloud_total) {
        c.note = "total amount taken as the low layer";
    } else if (c.energy) {
        c.note = "energy per record, divided by the time step";
    }
}

}  // namespace

// A unit that cannot be used is a problem of the table; its column is then
// left out of the raw file.
void tell_units(table_layout& t, const unit_library& units, problems& found)
{
    for (table_column& c : t.columns) {
        if (!is_quantity(c.what) && c.what != field::elevation) continue;
        const field_info& fi = info(c.what);
        std::string unit = c.unit;
        if (unit.empty()) {
            unit = std::string(fi.default_unit);
            c.told_by += ", no unit: read in " + unit;
        } else if (const std::string_view r = unit_of_range(c.what, unit); !r.empty()) {
            unit = std::string(r);
            c.told_by += ", a range: " + unit;
        }
        const bool temperature = is_temperature(c.what);
        unit_result r = units.conversion(unit, fi.target, temperature, c.map);
        if (r == unit_result::other_dimension && !fi.also.empty()) {
            if (units.conversion(unit, fi.also, temperature, c.map) == unit_result::ok) {
                r = unit_result::ok;
                c.energy = true;
            }
        }
        if (r == unit_result::ok) continue;
        const std::string fix = "give --map '" + c.header + "=" + std::string(fi.name) + ":UNIT'";
        if (r == unit_result::unknown) {
            found.add(problem::unit,
                      t.path + ": the unit " + quoted_text(c.unit) + " of column " +
                          quoted_text(c.header) + " cannot be told; " + fix,
                      true);
        } else {
            found.add(problem::unit,
                      t.path + ": column " + quoted_text(c.header) + " is taken for " +
                          std::string(fi.name) + ", but its unit " + quoted_text(unit) +
                          " is not one of that quantity; " + fix,
                      true);
        }
        c.what = field::unknown;
        c.note = "unit not usable";
    }
}

void assign_slots(table_layout& t)
{
    pick_slot_columns(t);
    const bool mean = t.slot_column[static_cast<std::size_t>(slot::temperature)] < 0 &&
                      t.c_tmin >= 0 && t.c_tmax >= 0;
    for (std::size_t k = 0; k < t.columns.size(); ++k) {
        table_column& c = t.columns[k];
        if (c.what == field::fresh_snow) {
            c.note = fresh_snow_note(t);
        } else if (is_quantity(c.what)) {
            note_quantity(t, k, mean, c);
        }
    }
    if (!mean) {
        t.c_tmin = -1;
        t.c_tmax = -1;
    }
}

}  // namespace zarbet::import
