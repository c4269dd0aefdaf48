// The values of the records synthesised between the kept earlier records and
// the first new record of a continued block.
#pragma once

#include "common/block_tap.hpp"
#include "common/met_columns.hpp"
#include "common/position_site.hpp"
#include "common/provenance.hpp"
#include "common/text_io.hpp"
#include "output/earlier_file.hpp"

namespace zarbet {

class provenance_out;

// Writes the ngap records that follow kept record nkeep, towards the new
// record first, one time step (hours) apart; site is the block's: its site,
// cloud climatology and missing flag. With sink, each record's codes go to
// it: synthesised, or missing where a gap rule writes the flag. A tap sees
// each record too.
void write_gap(const earlier_records& kept, long long nkeep, long long ngap, const_met_row first,
               double timstep, const position_site& site, text_writer& out,
               provenance_out* sink = nullptr, block_tap* tap = nullptr);

}  // namespace zarbet
