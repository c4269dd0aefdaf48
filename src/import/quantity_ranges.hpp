// The values each quantity may take, in its target unit: what it takes on
// Earth, and the far wider bounds of what its raw column can hold. Fields
// that are no quantity are unbounded.
#pragma once

#include <array>
#include <cstddef>

#include "import/quantities.hpp"

namespace zarbet::import {

// Values from low to high, both included.
struct value_range {
    double low = -1e300, high = 1e300;
    // Whether v lies below or above (NaN lies in no direction).
    [[nodiscard]] constexpr bool beyond(double v) const noexcept { return v < low || v > high; }
};

inline constexpr value_range unbounded{};

struct field_range {
    field what;
    // What the quantity takes on Earth, with room to spare: a common
    // missing flag of a column beyond it stands for missing values.
    value_range on_earth;
    // Far beyond what its raw column can hold, the same for every field of
    // a column: a cell of nines beyond it is no observation.
    value_range in_column;
};

inline constexpr std::array range_table{
    field_range{field::unknown, unbounded, unbounded},
    field_range{field::ignored, unbounded, unbounded},
    field_range{field::timestamp, unbounded, unbounded},
    field_range{field::date, unbounded, unbounded},
    field_range{field::clock, unbounded, unbounded},
    field_range{field::year, unbounded, unbounded},
    field_range{field::month, unbounded, unbounded},
    field_range{field::day, unbounded, unbounded},
    field_range{field::hour, unbounded, unbounded},
    field_range{field::minute, unbounded, unbounded},
    field_range{field::day_of_year, unbounded, unbounded},
    field_range{field::hhmm, unbounded, unbounded},
    field_range{field::station, unbounded, unbounded},
    field_range{field::latitude, unbounded, unbounded},
    field_range{field::longitude, unbounded, unbounded},
    field_range{field::elevation, unbounded, unbounded},
    field_range{field::air_temperature, {-95.0, 65.0}, {-100.0, 70.0}},
    field_range{field::air_temperature_min, {-95.0, 65.0}, {-100.0, 70.0}},
    field_range{field::air_temperature_max, {-95.0, 65.0}, {-100.0, 70.0}},
    field_range{field::dew_point, {-95.0, 65.0}, {-100.0, 70.0}},
    field_range{field::relative_humidity, {0.0, 105.0}, {-1.0, 150.0}},
    field_range{field::air_pressure, {250.0, 1100.0}, {100.0, 1300.0}},
    field_range{field::sea_level_pressure, {850.0, 1100.0}, {100.0, 1300.0}},
    field_range{field::wind_speed, {0.0, 120.0}, {-1.0, 150.0}},
    field_range{field::wind_direction, {0.0, 360.0}, {-1.0, 400.0}},
    field_range{field::precipitation, {0.0, 2000.0}, {-1.0, 1e6}},
    field_range{field::precipitation_rate, {0.0, 2000.0}, {-1.0, 1e6}},
    field_range{field::precipitation_total, {0.0, 1e6}, {-1.0, 1e6}},
    field_range{field::snowfall, {0.0, 2000.0}, {-1.0, 1e6}},
    field_range{field::fresh_snow, unbounded, unbounded},
    field_range{field::snow_depth, {0.0, 30.0}, {-1.0, 50.0}},
    field_range{field::shortwave_global, {-50.0, 1500.0}, {-100.0, 2000.0}},
    field_range{field::shortwave_direct, {-50.0, 1500.0}, {-100.0, 2000.0}},
    field_range{field::shortwave_diffuse, {-50.0, 1500.0}, {-100.0, 2000.0}},
    field_range{field::longwave_down, {0.0, 800.0}, {-100.0, 2000.0}},
    field_range{field::cloud_total, {0.0, 1.0}, {-1.0, 2.0}},
    field_range{field::cloud_low, {0.0, 1.0}, {-1.0, 2.0}},
    field_range{field::cloud_middle, {0.0, 1.0}, {-1.0, 2.0}},
    field_range{field::cloud_high, {0.0, 1.0}, {-1.0, 2.0}},
    field_range{field::visibility, {0.0, 500.0}, {-1.0, 1e5}},
};
static_assert(range_table.size() == field_table.size());
static_assert([] {
    for (std::size_t i = 0; i < range_table.size(); ++i) {
        if (static_cast<std::size_t>(range_table[i].what) != i) return false;
    }
    return true;
}());

[[nodiscard]] constexpr const field_range& ranges_of(field f) noexcept
{
    return range_table[static_cast<std::size_t>(f)];
}

// The fields of one raw column share its bounds, so that a column's bounds
// are those of any field it is read as.
static_assert([] {
    for (const field_info& a : field_table) {
        for (const field_info& b : field_table) {
            const value_range& x = ranges_of(a.what).in_column;
            const value_range& y = ranges_of(b.what).in_column;
            if (a.goes_to == b.goes_to && (x.low != y.low || x.high != y.high)) return false;
        }
    }
    return true;
}());

}  // namespace zarbet::import
