// The column table the import prints and the metadata file carries as
// comment lines: each table's layout and columns, what its stamps stand
// for, each station's site, the clock and the time step.
#pragma once

#include <string>

#include "import/import_state.hpp"

namespace zarbet::import {

[[nodiscard]] std::string column_table(const imported& in);

}  // namespace zarbet::import
