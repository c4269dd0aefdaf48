// Ingestion of one data position of the raw met file into the table.
#pragma once

#include "common/diagnostics.hpp"
#include "common/met_config.hpp"
#include "common/met_table.hpp"
#include "common/position_site.hpp"
#include "common/provenance.hpp"
#include "common/run_files.hpp"

namespace zarbet {

// Reads the position's nhead header lines and as many records as met has
// rows from files.raw, fills the rows of met and appends to files.log,
// warning through diag about odd records. site receives the position's
// site: the configuration's values, with latitude, longitude, elevation and
// station number replaced by the site line.
void read_met(const met_config& config, int nhead, double t_rain_snow, met_table& met,
              run_files& files, position_site& site, diagnostics& diag);
// The same, and codes receives where each value of columns 5 to 34 came
// from; it has the rows of met and holds the missing code before the call.
void read_met(const met_config& config, int nhead, double t_rain_snow, met_table& met,
              run_files& files, position_site& site, prov_table& codes, diagnostics& diag);

// Reads past one data position of files.raw as read_met reads it: its
// header lines and site line (site takes the values and station number as
// read_met's does) and nlines records, each number checked, so that a
// malformed record stops the run as it would there. Nothing is computed or
// logged.
void read_past_met(const met_config& config, int nhead, int nlines, run_files& files,
                   position_site& site);

// Returns a saturation ratio, not a humidity: exp(22.452 t / (t + 272.55)),
// t in degrees Celsius; humidity = 100 rh(dew point) / rh(air).
double rh(double t);

}  // namespace zarbet
