// The variables of a NetCDF file and what the import takes each for: the
// quantity it holds (by --map, its standard name or a reanalysis's short
// name), where its dimensions lie, how its stored values are unpacked and
// converted, and which of them fills each column of the raw file.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "import/import_options.hpp"
#include "import/netcdf_layout.hpp"
#include "import/quantities.hpp"
#include "import/unit_library.hpp"

namespace zarbet::import {

// What a variable is read for: a quantity, or one wind component.
enum class role : unsigned char { quantity, eastward, northward };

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

// Every variable of the file, one column each in the file's order, and
// those chosen for the raw file's columns.
struct nc_variables {
    std::vector<nc_column> columns;
    std::array<int, slot_count> slot_col{};  // column of each raw column, -1 none
    int u_col = -1, v_col = -1;              // the wind's components, when they give it
    std::array<bool, slot_count> slots{};    // the raw columns written
};

// The most dimensions of a variable read.
inline constexpr std::size_t max_dims = 8;

// Whether a field's values may be accumulated over steps or since a start.
[[nodiscard]] constexpr bool is_accumulable(field f) noexcept
{
    return f == field::precipitation || f == field::precipitation_total || f == field::snowfall;
}

// Tells each variable and chooses those of the raw file's columns. A
// --map that names no variable or quantity stops; a unit that is none of
// its quantity's, or no air temperature, is added to the problems found.
[[nodiscard]] nc_variables take_variables(const nc_file& file, const nc_layout& layout,
                                          const import_request& request, const unit_library& units);

}  // namespace zarbet::import
