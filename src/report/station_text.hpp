// The text parts of a station section: the counts of the provenance codes
// per column, and the position's log messages.
#pragma once

#include <string_view>

#include "report/html_out.hpp"
#include "report/station_report.hpp"

namespace zarbet::page_parts {

// The counts table of the columns holding values that are not observed,
// folded under a one-line summary when it is long.
void put_provenance(html_out& h, const station_report& s);

// The log messages, folded when long or cut; log_file is named for the
// bytes cut.
void put_log(html_out& h, const station_report& s, std::string_view log_file);

}  // namespace zarbet::page_parts
