// The mean day of a station: observed short-wave and air temperature
// averaged by clock hour of the records, against the modelled short-wave and
// the modelled solar noon. A wrong clock shows here at any length of record.
#pragma once

#include "report/html_out.hpp"
#include "report/station_report.hpp"

namespace zarbet::page_parts {

// The clock hour (0 to 24) of the largest mean observed short-wave; <0:
// none observed.
[[nodiscard]] double observed_peak_hour(const mean_day& d) noexcept;

void put_mean_day(html_out& h, const station_report& s);

}  // namespace zarbet::page_parts
