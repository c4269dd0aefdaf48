// The raw file's columns: those that some table feeds, the kind of each
// table's precipitation (amounts, a running total, a total reset each
// day, a rate), and whether the precipitation is written as a rate.
#pragma once

#include <vector>

#include "import/import_state.hpp"

namespace zarbet::import {

[[nodiscard]] raw_columns columns_of(const time_axis& axis, std::vector<table_state>& tables,
                                     const std::vector<station>& stations);

// The run needs an air temperature in every position and a quantity
// besides the time; then every problem found stops the import.
void check_columns(problems& found, const raw_columns& columns,
                   const std::vector<table_state>& tables, const std::vector<station>& stations);

// The four columns of the time and the used ones.
[[nodiscard]] int count_columns(const raw_columns& columns) noexcept;

}  // namespace zarbet::import
