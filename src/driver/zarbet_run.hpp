// The run driver: control file, files of the run, loop over data positions.
#pragma once

#include <string>
#include <string_view>

#include "common/text_io.hpp"

namespace zarbet {

// Length of the file-name fields of the control file.
inline constexpr std::size_t name_field_len = 512;

// The values of the control file.
struct control_values {
    std::string meta_file_name;
    std::string met_file_name;
    std::string output1;
    std::string initmet_file;
    int infer_test = 0;
    double albedo_talmo = 0.0;
    double t_rain_snow = 0.0;
};

// Reads the control file (open at its first line).
void read_control(text_reader& control, control_values& values);

// Counts the records of the first data position of the raw file, which is
// read from its first line.
int count_first_position(text_reader& raw, int nhrd_lines, int nsubhrd_lines);

// The whole run; returns the exit status. Stops arrive here as run_stop.
int zarbet_main(int argc, char** argv);

}  // namespace zarbet
