// What the control file, the metadata and the command line make of a run.
#pragma once

#include <string>

#include "common/diagnostics.hpp"
#include "common/met_config.hpp"
#include "common/stop_flag.hpp"
#include "driver/control_values.hpp"
#include "driver/first_position.hpp"
#include "driver/options.hpp"

namespace zarbet {

struct run_plan {
    std::string control_name;
    control_values control;
    std::string log_path;
    header_counts headers;
    met_config config;
    position_range range;
};

// Reads the control file and translates the metadata: a stop when either
// cannot be read.
run_plan plan_run(const command_line& cl, const stop_flag& stop, diagnostics& diag);

// What a read error in the raw file most often comes from: the metadata
// keys that give the file its shape.
std::string shape_hint(const std::string& meta_name, const met_config& config,
                       const header_counts& headers);

// The raw file is read twice: the first position's records are counted,
// then the file is read from its start again. A pipe stops the run.
void check_raw_is_file(const std::string& name);

// Nothing is written before every name has been checked.
void check_names(const run_plan& p, const command_line& cl);

}  // namespace zarbet
