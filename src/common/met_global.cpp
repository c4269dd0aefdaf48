#include "common/met_global.hpp"

namespace zarbet {

void reset_met_global() noexcept
{
    met_global_block& g = met_global;
    for (int* col : {&g.y_col,      &g.jday_col,    &g.hr_col,    &g.m_col,      &g.ap_col,
                     &g.tmp_col,    &g.tmp1_col,    &g.tmp2_col,  &g.rh_col,     &g.dt_col,
                     &g.dd_col,     &g.ws_col,      &g.wd_col,    &g.prcp_col,   &g.pa_col,
                     &g.pt_col,     &g.prcp2_col,   &g.pa2_col,   &g.pt2_col,    &g.lcld_col,
                     &g.lhgt_col,   &g.lct_col,     &g.mcld_col,  &g.mhgt_col,   &g.mct_col,
                     &g.hcld_col,   &g.hhgt_col,    &g.hct_col,   &g.tsol_col,   &g.dirsol_col,
                     &g.difsol_col, &g.upsol_col,   &g.ir_col,    &g.irup_col,   &g.zen_col,
                     &g.az_col,     &g.sndepth_col, &g.tsoil_col, &g.visdis_col, &g.vistype_col,
                     &g.denmat_col, &g.precdiam_col}) {
        *col = absent_col;
    }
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
