// Shared run state of one zarbet run: what the metadata file says about the
// raw met file, the site and time parameters, the table sizes and counters.
#pragma once

#include <csignal>
#include <cstddef>
#include <limits>
#include <string_view>

namespace zarbet {

// Sentinel raw-column index: the raw file has no such column.
inline constexpr int absent_col = -901;

// Double-precision machine epsilon, the tolerance of every missing-value and
// equality test of ingestion and the driver.
inline constexpr double eps = 2.220446049250313e-16;

// A fixed-length text field of N characters. At load time every position
// holds character code 0, which matches no code; set() pads with blanks.
template <std::size_t N>
struct fixed_text {
    char c[N]{};

    constexpr void set(std::string_view s) noexcept
    {
        for (std::size_t i = 0; i < N; ++i) c[i] = i < s.size() ? s[i] : ' ';
    }
    // Compared as a fixed-length field: s is padded with blanks to N.
    [[nodiscard]] constexpr bool operator==(std::string_view s) const noexcept
    {
        for (std::size_t i = 0; i < N; ++i) {
            const char want = i < s.size() ? s[i] : ' ';
            if (c[i] != want) return false;
        }
        return s.size() <= N;
    }
};

struct met_global_block {
    // Raw-column indices (1-based), absent_col when the raw file lacks one.
    int y_col = 0, jday_col = 0, hr_col = 0, m_col = 0;
    int ap_col = 0, tmp_col = 0, tmp1_col = 0, tmp2_col = 0;
    int rh_col = 0, dt_col = 0, dd_col = 0, ws_col = 0, wd_col = 0;
    int prcp_col = 0, pa_col = 0, pt_col = 0;
    int prcp2_col = 0, pa2_col = 0, pt2_col = 0;
    int lcld_col = 0, lhgt_col = 0, lct_col = 0;
    int mcld_col = 0, mhgt_col = 0, mct_col = 0;
    int hcld_col = 0, hhgt_col = 0, hct_col = 0;
    int tsol_col = 0, dirsol_col = 0, difsol_col = 0, upsol_col = 0;
    int ir_col = 0, irup_col = 0, zen_col = 0, az_col = 0;
    int sndepth_col = 0, tsoil_col = 0, visdis_col = 0, vistype_col = 0;
    int denmat_col = 0, precdiam_col = 0;

    // Sizes and counters.
    int nlines = 0;      // records per data position = rows of the table
    int ndatpos = 0;     // data positions in the raw file
    int mxcol = 0;       // numbers per raw record
    int ncols = 0;       // highest raw-column index among the quantities
    int ave_period = 0;  // averaging-period code of mean air temperatures
    int year0 = 0;       // calendar year when the raw file has no year column
    int infer_test = 0;  // 1 = continue an earlier output file
    int icnt = 0;        // row of the table being built
    int vitd_index = 0;  // station identifier from the site line

    // Site and time parameters.
    double lat = 0.0;         // degrees north
    double mlong = 0.0;       // degrees east
    double elev = 0.0;        // m
    double timeoffset = 0.0;  // GMT minus local time, hours
    double timstep = 0.0;     // hours
    double mflag = 0.0;       // missing-value flag
    double iheight = 0.0;     // instrument height, m
    double albedo_talmo = 0.0;

    // Kind codes.
    fixed_text<1> ttflag, prcp_flag, prcp2_flag, sdflag1;

    // Unit codes.
    fixed_text<2> tflag, t2flag, dtflag, ddflag, stflag, apflag;
    fixed_text<1> t3flag;
    fixed_text<3> wsflag, pflag, p2flag;
    fixed_text<1> paflag, pa2flag, sdflag2;
    fixed_text<1> lcflag, mcflag, hcflag;
    fixed_text<1> pdflag, vdflag, dflag;

    // Climatological cloud base heights (km) of the low, middle and high
    // layer in the four season and latitude-band columns, worked out once
    // for the latitude cloud_climate_lat when a position's site is known
    // (NaN: for none), so that no record computes the same cosines again.
    double cloud_climate_lat = std::numeric_limits<double>::quiet_NaN();
    double cloud_climate[3][4]{};

    // Number of a signal that asked the run to stop, 0 while none did; set
    // only by the signal handler, never reset by the metadata translation.
    volatile std::sig_atomic_t stop_signal = 0;
};

// The one process-wide instance.
inline met_global_block met_global;

// Sets every variable that metadata translation resets to its reset value.
void reset_met_global() noexcept;

}  // namespace zarbet
