// Ingestion of one data position of the raw met file into the table.
#pragma once

#include "common/met_table.hpp"
#include "common/position_site.hpp"
#include "common/provenance.hpp"
#include "common/run_files.hpp"

namespace zarbet {

// Reads the position's nhead header lines and nlines records from
// files.raw, fills rows 1..nlines of met and appends to files.log. site
// receives the position's site: the metadata's values, with latitude,
// longitude, elevation and station number replaced by the site line.
void read_met(int nhead, double t_rain_snow, met_table& met, run_files& files, position_site& site);
// The same, and codes receives where each value of columns 5 to 34 came
// from; it has the rows of met and holds the missing code before the call.
void read_met(int nhead, double t_rain_snow, met_table& met, run_files& files, position_site& site,
              prov_table& codes);

// Reads past one data position of files.raw as read_met reads it: its
// header lines and site line (site takes the values and station number as
// read_met's does) and nlines records, each number checked, so that a
// malformed record stops the run as it would there. Nothing is computed or
// logged.
void read_past_met(int nhead, run_files& files, position_site& site);

// Returns a saturation ratio, not a humidity: exp(22.452 t / (t + 272.55)),
// t in degrees Celsius; humidity = 100 rh(dew point) / rh(air).
double rh(double t);

}  // namespace zarbet
