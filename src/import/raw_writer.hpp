// The raw file: a title line, the names of its columns, then each
// position's line and its records on the time axis, lacking ones written
// with the missing flag.
#pragma once

#include "common/text_io.hpp"
#include "import/import_state.hpp"

namespace zarbet::import {

void write_raw_file(const import_context& context, imported& in, text_writer& w);

}  // namespace zarbet::import
