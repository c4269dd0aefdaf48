// The quick-look page of a run: one self-contained HTML file with inline SVG
// and CSS, one section per data position reported.
#pragma once

#include <string_view>

#include "common/text_io.hpp"
#include "report/quick_look.hpp"

namespace zarbet {

struct report_context {
    std::string_view met_file;  // the output met file's name
    std::string_view log_file;
    double time_step = 0.0;    // hours
    double time_offset = 0.0;  // GMT-LOCAL_TIME, hours
};

// Writes the whole page to out.
void write_report_page(text_writer& out, const quick_look& q, const report_context& ctx);

}  // namespace zarbet
