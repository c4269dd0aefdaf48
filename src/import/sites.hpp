// The site of each station: --site, else its site columns, else the
// table's preamble; checked against the ranges a site's values may take.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "import/import_state.hpp"
#include "import/table_rows.hpp"

namespace zarbet::import {

// The ranges of a site's values, as the run checks them (an elevation
// beyond these is no station's).
struct site_limit {
    const char* what;
    double low, high;
    const char* unit;
};
inline constexpr site_limit site_limits[] = {
    {"latitude", -90.0, 90.0, " degrees"},
    {"longitude", -360.0, 360.0, " degrees"},
    {"elevation", min_elevation, max_elevation, " m"},
};

// A site value of a row's column outside its range is a problem of the
// table.
void check_site_cell(const table_layout& t, const row_reader& row, long line, int col,
                     const std::optional<double>& v, const site_limit& l, problems& found);

// Sets each station's site and where it came from, and tells a pressure
// whose name does not say its level by its values at the elevation of the
// table's stations.
void place_sites(const import_context& context, const time_axis& axis,
                 std::vector<table_state>& tables, std::vector<station>& stations);

// A station west of Greenwich with a clock ahead of UTC, or east with one
// behind, is a problem the run cannot work with; who: "FILE: station KEY".
void check_clock_side(const std::string& who, double longitude, int run_offset, problems& found);

}  // namespace zarbet::import
