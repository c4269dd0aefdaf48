// The layout of one table, told from its first lines: the preamble before
// the names row (a weather service's location block), the names row, a
// units row under it (a logger's header), the first data line, the
// delimiter, and what each column holds.
#pragma once

#include "import/import_options.hpp"
#include "import/problems.hpp"
#include "import/table_shape.hpp"
#include "import/table_source.hpp"
#include "import/unit_library.hpp"

namespace zarbet::import {

// Reads the first lines of a table and tells its layout. A table whose
// names or time columns cannot be told stops with exit status 2 and the
// option that supplies them; a unit that cannot be used joins found.
table_layout read_layout(table_source& source, const import_request& request,
                         const unit_library& units, problems& found);

}  // namespace zarbet::import
