// The values of the control file and the reading of them.
#pragma once

#include <cstddef>
#include <string>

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

}  // namespace zarbet
