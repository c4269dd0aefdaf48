// The data positions of a NetCDF file: every cell of a grid, or the cell
// nearest to each --site, with the height of the cell; or the stations of a
// station file at their sites (or at the one --site given).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "import/import_options.hpp"
#include "import/netcdf_layout.hpp"
#include "import/unit_library.hpp"

namespace zarbet::import {

// A data position: a cell of the grid, a site on it, or a station.
struct nc_position {
    std::string key;  // the station's name, or the cell or site
    double lat = 0, lon = 0, elev = 0;
    std::string site_from;             // how its site was told, for the printed table
    std::int64_t first = 0, last = 0;  // its first and last stamps, UTC minutes
    bool has_temperature = false;
    double first_temperature = 0;
    std::int64_t first_temperature_at = 0;
    // where its values lie: the cell, or the station and its rows
    std::size_t iy = 0, ix = 0, station = 0, obs_start = 0, obs_count = 0;
};

// The positions in the raw file's order; a site the file does not give
// and no --site gives is added to the problems found.
[[nodiscard]] std::vector<nc_position> place_positions(const nc_file& file, const nc_layout& layout,
                                                       const import_request& request,
                                                       const unit_library& units);

}  // namespace zarbet::import
