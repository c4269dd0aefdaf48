// Writer of the inference log "met_inferred.out": code lines and the
// four-line out-of-range blocks, each ending in the station number.
#pragma once

#include <string_view>

#include "common/text_io.hpp"

namespace zarbet {

// The log file and the station number that ends every message of a position.
struct station_log {
    text_writer& out;
    int station = 0;
};

// text followed by the station number right-aligned in id_width characters.
void log_code(station_log& log, std::string_view text, int id_width);

// A message of two lines: the second carries the station number.
void log_code2(station_log& log, std::string_view line1, std::string_view line2, int id_width);

// The separator before the hour on the "On day" line: ", hour " in the
// blocks of pressure, humidity and wind, " hour " elsewhere.
inline constexpr std::string_view hour_sep_comma = ", hour ";
inline constexpr std::string_view hour_sep_plain = " hour ";

struct range_block {
    std::string_view head;    // line 1 text before the station number
    int head_width;           // its field width
    std::string_view limits;  // line 2 text before the value
    int decimals;             // the value in F10.decimals
    std::string_view hour_sep;
    std::string_view action;  // line 4 text before the station number
    int action_width;
};

// Writes the four lines for value found at the record's day and hour.
void log_range(station_log& log, const range_block& block, double value, double day, double hour);

}  // namespace zarbet
