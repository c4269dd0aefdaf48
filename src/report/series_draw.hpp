// The marks inside a panel's plot: the lines of a series through its
// buckets, the night shading and the precipitation bars.
#pragma once

#include <string_view>

#include "report/html_out.hpp"
#include "report/panel_table.hpp"
#include "report/quick_look.hpp"
#include "report/value_axis.hpp"

namespace zarbet::page_parts {

// The path of line series k through the buckets of one class: observed
// only (solid) or holding a value that is not observed (dashed, other).
void put_series(html_out& h, const station_report& s, int k, bool other, const value_axis& a,
                std::string_view colour);

// Night shading: per bucket the share of records with the sun at or below
// the horizon, in four steps of grey.
void put_night(html_out& h, const station_report& s);

// The precipitation bars, one path per phase group and class; used[g] is
// set for each group drawn.
void put_bars(html_out& h, const station_report& s, const value_axis& a,
              bool (&used)[n_phase_groups]);

}  // namespace zarbet::page_parts
