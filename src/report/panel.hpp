// One panel of a station section: a figure with its own inline SVG holding
// the value axis, the shared time axis, the marks and a legend.
#pragma once

#include <string_view>

#include "report/html_out.hpp"
#include "report/panel_table.hpp"
#include "report/station_report.hpp"

namespace zarbet::page_parts {

// time_axis is the station's time axis, written ready into every panel.
void put_panel(html_out& h, const station_report& s, const panel_def& p,
               std::string_view time_axis);

}  // namespace zarbet::page_parts
