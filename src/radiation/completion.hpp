// Completion of the radiation columns after ingestion of one data position.
#pragma once

#include "common/met_config.hpp"
#include "common/met_table.hpp"
#include "common/position_site.hpp"
#include "common/provenance.hpp"

namespace zarbet {

// Number of hourly sub-steps one record stands for (mean temperatures
// averaged over ave_period 16 to 20), else 1.
int radiation_sub_steps(const met_config& config);

// Fills missing solar angles, short-wave and downwelling infrared in rows
// 1..nlines, makes the three short-wave parts agree and clears the height
// and type of cloud layers without cloud. Missing values are those equal to
// the position's flag, the metadata's: the pass runs before a continued
// block takes another.
void complete_radiation(const met_config& config, int nlines, met_table& met,
                        const position_site& site);
// The same, setting the codes of the values it fills or changes in codes
// (the rows of met).
void complete_radiation(const met_config& config, int nlines, met_table& met,
                        const position_site& site, prov_table& codes);

}  // namespace zarbet
