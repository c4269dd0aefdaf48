// "zarbet import": reads the tables, tells their columns, clock and site,
// and writes the control file, the metadata file and the raw file of a run.
#pragma once

#include <string>

#include "common/stop_flag.hpp"
#include "import/import_options.hpp"

namespace zarbet::import {

// Writes the files; returns the column table printed on standard output.
// Stops arrive as run_stop (status 1, or 2 for what the tables do not
// tell); the readers and writers poll stop, until the files are put in
// place.
std::string run_import(const import_request& request, const stop_flag& stop);

// The subcommand; argv[0] is "import". Returns the exit status.
int import_main(int argc, char** argv);

}  // namespace zarbet::import
