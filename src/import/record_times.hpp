// What the stamps of each table stand for, column by column: --stamps for
// the column, then for the table, then a logger's processing row, then the
// observed short-wave against the sun; else instants. A record of means or
// sums over intervals is written at the intervals' middle.
#pragma once

#include <cstdint>
#include <vector>

#include "import/import_state.hpp"

namespace zarbet::import {

// The minutes from a stamp to its record, shared by every table; each
// table's line of the column table says what its stamps stand for.
[[nodiscard]] std::int64_t tell_stamps(const import_context& context, const time_axis& axis,
                                       std::vector<table_state>& tables,
                                       const std::vector<station>& stations);

}  // namespace zarbet::import
