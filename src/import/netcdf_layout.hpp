// The shape of a NetCDF file, the first thing the import reads of one: a
// grid of time, latitude and longitude or a file of stations (orthogonal or
// contiguous ragged), its time variable with the unit and calendar of its
// values, and its coordinate variables. Also what every step of reading a
// NetCDF file shares: the file, where its problems go, and a few words of
// text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "import/netcdf_reader.hpp"

namespace zarbet::import {

class problems;

// The file being read and where its problems go.
struct nc_file {
    std::string path;
    const netcdf_reader& nc;
    problems& found;

    // Adds the line to the problems found and stops with them.
    [[noreturn]] void stop(const std::string& line) const;
};

// The minutes of a CF time unit and its epoch, from "UNIT since DATE".
struct time_axis_unit {
    double minutes_per_unit = 0;
    double epoch = 0;  // minutes since 1970 UTC
};

// A CF time unit ("hours since 1900-01-01 00:00:00.0"); none when the
// text is no such unit.
[[nodiscard]] std::optional<time_axis_unit> read_time_unit(std::string_view text);

// The variables and dimensions that place the values; -1 where none.
struct nc_layout {
    bool stations = false;  // a station file; else a grid
    bool ragged = false;    // stations as a contiguous ragged array
    int time_var = -1, lat_var = -1, lon_var = -1, alt_var = -1, id_var = -1;
    int row_size_var = -1;
    int dim_time = -1, dim_y = -1, dim_x = -1, dim_station = -1;
    time_axis_unit time_unit;
    std::string calendar;
};

// Finds the file's kind, its time and its coordinates; what the import
// cannot read of them stops it.
[[nodiscard]] nc_layout read_nc_layout(const nc_file& file);

// ASCII letters in lower case.
[[nodiscard]] std::string lower(std::string_view s);
// A number with so many decimals.
[[nodiscard]] std::string number_text(double v, int decimals);
// UTC minutes as "YYYY-MM-DD hh:mm UTC".
[[nodiscard]] std::string stamp_of(std::int64_t utc);
// The day's minute of UTC minutes.
[[nodiscard]] constexpr int minute_of_day(std::int64_t utc) noexcept
{
    const std::int64_t day = utc >= 0 ? utc / 1440 : -((-utc + 1439) / 1440);
    return static_cast<int>(utc - day * 1440);
}

}  // namespace zarbet::import
