// The units of a table's quantity columns and the column that feeds each
// raw-file slot.
#pragma once

#include "import/problems.hpp"
#include "import/table_shape.hpp"

namespace zarbet::import {

// A unit that cannot be used is a problem of the table; its column is then
// left out of the raw file.
void tell_units(table_layout& t, const unit_library& units, problems& found);

// The column of each slot, of two for one slot the preferred; notes why
// the others are not used.
void assign_slots(table_layout& t);

}  // namespace zarbet::import
