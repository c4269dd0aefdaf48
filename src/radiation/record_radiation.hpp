// The radiation models applied to one met record, as the completion pass and
// the gap records of a continued file call them.
#pragma once

#include "common/met_columns.hpp"
#include "common/position_site.hpp"

namespace zarbet {

// Short-wave flux under the record's clouds: solflx with the record's cloud
// types (whole-number parts), amounts and heights, its day and both
// precipitation amounts. The cloud description solflx may replace is stored
// back into the record; true when it replaced them (precipitation under a
// sky without cloud).
bool model_shortwave(met_row row, double zenith, double& total, double& direct, double& diffuse,
                     const position_site& site);

// Downwelling infrared from the record's air temperature, humidity and
// clouds; the record keeps its cloud amounts (dnirflx gets copies).
void model_infrared(const_met_row row, double& ir_down, const position_site& site);

}  // namespace zarbet
