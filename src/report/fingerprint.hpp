// The fingerprint panel of a station: hour of day across, the block's days
// down, one cell per record, for the short-wave observed minus modelled and
// for the codes of the key quantities; a clock that shifts, an outage or a
// misfit at dawn shows at a glance.
#pragma once

#include "report/html_out.hpp"
#include "report/station_report.hpp"

namespace zarbet::page_parts {

// Nothing when the block has one record a day or fewer.
void put_fingerprint(html_out& h, const station_report& s);

}  // namespace zarbet::page_parts
