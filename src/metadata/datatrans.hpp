// Reads the metadata file into the run's configuration.
#pragma once

#include "common/diagnostics.hpp"
#include "common/met_config.hpp"
#include "common/text_io.hpp"

namespace zarbet {

// Reads meta (open at its first line) to its end, computes ncols, makes the
// column and longitude checks, warns through diag about likely mistakes,
// and returns the configuration it describes (albedo_talmo stays 0: the
// control file gives it); the raw file's header-line counts go to
// nhrd_lines and nsubhrd_lines.
[[nodiscard]] met_config datatrans(int& nhrd_lines, int& nsubhrd_lines, text_reader& meta,
                                   diagnostics& diag);

}  // namespace zarbet
