// A raw value that a range rule of ingestion replaced (code r): the row of
// the position's table (from 1), the column and the value as read, in the
// table's unit. The page marks them on its plots.
#pragma once

#include <vector>

#include "common/met_columns.hpp"

namespace zarbet {

struct replaced_raw {
    int row = 0;
    met_col col = met_col::temperature;
    double raw = 0.0;
};

using replaced_raws = std::vector<replaced_raw>;

}  // namespace zarbet
