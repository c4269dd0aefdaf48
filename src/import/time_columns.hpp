// The time columns of a table and the form of its time.
#pragma once

#include <string_view>

#include "import/table_shape.hpp"

namespace zarbet::import {

// The time, station and site columns and the form of the time, told from
// the first row with every column (at line_number); the order of slash
// dates from every row. A time that cannot be told stops with exit status
// 2 and the option that supplies it.
void tell_time(table_layout& t, std::string_view full_row, long line_number);

}  // namespace zarbet::import
