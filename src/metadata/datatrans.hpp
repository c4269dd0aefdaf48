// Reads the metadata file into the shared run state.
#pragma once

#include "common/text_io.hpp"

namespace zarbet {

// Resets the shared run state, reads meta (open at its first line) to its
// end, computes ncols, makes the column and longitude checks, and returns
// the raw file's header-line counts.
void datatrans(int& nhrd_lines, int& nsubhrd_lines, text_reader& meta);

}  // namespace zarbet
