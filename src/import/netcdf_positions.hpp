// The data positions of a NetCDF file: every cell of a grid, or the cell
// nearest to each --site, with the height of the cell; or the stations of a
// station file at their sites (or at the one --site given).
#pragma once

#include <vector>

#include "import/import_options.hpp"
#include "import/netcdf_layout.hpp"
#include "import/netcdf_source.hpp"
#include "import/unit_library.hpp"

namespace zarbet::import {

// The positions in the raw file's order; a site the file does not give
// and no --site gives is added to the problems found.
[[nodiscard]] std::vector<nc_position> place_positions(const nc_file& file, const nc_layout& layout,
                                                       const import_request& request,
                                                       const unit_library& units);

}  // namespace zarbet::import
