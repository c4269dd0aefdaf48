// Output met file: one block per data position.
#pragma once

#include "common/diagnostics.hpp"
#include "common/met_config.hpp"
#include "common/met_table.hpp"
#include "common/position_site.hpp"
#include "common/provenance.hpp"
#include "common/run_files.hpp"

namespace zarbet {

// Appends one block of n records of met to files.out, its header from site
// and g; in initmet mode (files.initmet open) continues the next block of
// files.initmet first, warning through diag when there is none to continue.
void met_out(const met_config& g, int n, const met_table& met, run_files& files,
             const position_site& site, diagnostics& diag);
// The same; codes holds where each value of met came from, handed with each
// record line written to files.provenance.
void met_out(const met_config& g, int n, const met_table& met, run_files& files,
             const position_site& site, const prov_table& codes, diagnostics& diag);

// For a data position that the run reads past without computing it: in
// initmet mode, reads past the next block of files.initmet as met_out
// would consume it, taking over its site values when the block belongs to
// the position's station; writes nothing.
void read_past_block(run_files& files, const position_site& site);

// Decimal year of a record time and the length of its year.
void met_date(int& ndays, double year, double day, double hour, double minute, double& dec_year);

}  // namespace zarbet
