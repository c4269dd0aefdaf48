// The values of the records synthesised between the kept earlier records and
// the first new record of a continued block.
#pragma once

#include "common/met_columns.hpp"
#include "common/position_site.hpp"
#include "common/provenance.hpp"
#include "common/record_sink.hpp"
#include "common/text_io.hpp"
#include "output/earlier_file.hpp"

namespace zarbet {

// Writes the ngap records that follow kept record nkeep, towards the new
// record first, one time step (hours) apart, to sink, as numbers with their
// codes: synthesised, or missing where a gap rule writes the flag. site is
// the block's: its site, cloud climatology and missing flag.
void write_gap(const earlier_records& kept, long long nkeep, long long ngap, const_met_row first,
               double timstep, const position_site& site, record_sink& sink);

}  // namespace zarbet
