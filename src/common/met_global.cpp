/*
 * Marks the columns listed in raw_columns absent, zeroes sizes and site values and sets several
 * flags to "0"; the other fields, stop_signal among them, keep their values.
 */
#include "common/met_global.hpp"

namespace zarbet {

void reset_met_global() noexcept
{
    met_global_block& g = met_global;
    for (const raw_column& c : raw_columns) g.*c.field = absent_col;
    g.mxcol = 0;
    g.ave_period = 0;
    g.year0 = 0;
    g.nlines = 0;
    g.ndatpos = 0;
    g.lat = g.mlong = g.elev = g.iheight = g.timeoffset = g.timstep = g.mflag = 0.0;
    g.ttflag.set("0");
    g.prcp_flag.set("0");
    g.prcp2_flag.set("0");
    g.sdflag1.set("0");
    g.pdflag.set("0");
    g.vdflag.set("0");
    g.dflag.set("0");
}

}  // namespace zarbet
