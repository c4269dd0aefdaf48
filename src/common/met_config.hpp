// The configuration of one zarbet run: what the metadata file says about the
// raw met file (its columns, units, sizes, site and time parameters) and the
// ground albedo of the control file. datatrans builds it once; every stage
// then receives it by const reference and none changes it.
#pragma once

#include <cstddef>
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

// The code "0" of a one-character field.
inline constexpr fixed_text<1> zero_code{{'0'}};

// Every raw-column index of the configuration, once: its name and whether it
// counts toward ncols (the minimum and maximum temperature, dew point and
// dew point depression columns do not). The struct, its start values, ncols and the
// tests are made from this list.
#define ZARBET_RAW_COLUMNS(X)                               \
    X(y_col, true)        /* year */                        \
    X(jday_col, true)     /* day of the year */             \
    X(hr_col, true)       /* hour */                        \
    X(m_col, true)        /* minute */                      \
    X(ap_col, true)       /* air pressure */                \
    X(tmp_col, true)      /* air temperature or its mean */ \
    X(tmp1_col, false)    /* minimum air temperature */     \
    X(tmp2_col, false)    /* maximum air temperature */     \
    X(rh_col, true)       /* relative humidity */           \
    X(dt_col, false)      /* dew point */                   \
    X(dd_col, false)      /* dew point depression */        \
    X(ws_col, true)       /* wind speed */                  \
    X(wd_col, true)       /* wind direction */              \
    X(prcp_col, true)     /* precipitation rate */          \
    X(pa_col, true)       /* accumulated precipitation */   \
    X(pt_col, true)       /* precipitation type */          \
    X(prcp2_col, true)    /* snow precipitation rate */     \
    X(pa2_col, true)      /* accumulated snow */            \
    X(pt2_col, true)      /* snow precipitation type */     \
    X(lcld_col, true)     /* low cloud amount */            \
    X(lhgt_col, true)     /* low cloud base height */       \
    X(lct_col, true)      /* low cloud type */              \
    X(mcld_col, true)     /* middle cloud amount */         \
    X(mhgt_col, true)     /* middle cloud base height */    \
    X(mct_col, true)      /* middle cloud type */           \
    X(hcld_col, true)     /* high cloud amount */           \
    X(hhgt_col, true)     /* high cloud base height */      \
    X(hct_col, true)      /* high cloud type */             \
    X(tsol_col, true)     /* total shortwave */             \
    X(dirsol_col, true)   /* direct shortwave */            \
    X(difsol_col, true)   /* diffuse shortwave */           \
    X(upsol_col, true)    /* reflected shortwave */         \
    X(ir_col, true)       /* downwelling infrared */        \
    X(irup_col, true)     /* upwelling infrared */          \
    X(zen_col, true)      /* solar zenith angle */          \
    X(az_col, true)       /* solar azimuth */               \
    X(sndepth_col, true)  /* snow depth or water equiv. */  \
    X(tsoil_col, true)    /* ground surface temperature */  \
    X(visdis_col, true)   /* visibility distance */         \
    X(vistype_col, true)  /* visibility (aerosol) type */   \
    X(denmat_col, true)   /* material density */            \
    X(precdiam_col, true) /* particle diameter */

// Members start at the values the metadata translation starts from, so that
// a metadata file without a key leaves its value there.
struct met_config {
    // Raw-column indices (1-based), absent_col when the raw file lacks one.
#define ZARBET_DECLARE_COLUMN(name, in_ncols) int name = absent_col;
    ZARBET_RAW_COLUMNS(ZARBET_DECLARE_COLUMN)
#undef ZARBET_DECLARE_COLUMN

    // Sizes and counters.
    int nlines = 0;          // NO_OBSERVATIONS: records per data position as announced
    int ndatpos = 0;         // data positions in the raw file
    int mxcol = 0;           // numbers per raw record
    int ncols = absent_col;  // highest raw-column index among the quantities
    int ave_period = 0;      // averaging-period code of mean air temperatures
    int year0 = 0;           // calendar year when the raw file has no year column

    // Site and time parameters. lat, mlong, elev, mflag and iheight keep the
    // metadata's values; a position's own are in its position_site.
    double lat = 0.0;           // degrees north
    double mlong = 0.0;         // degrees east
    double elev = 0.0;          // m
    double timeoffset = 0.0;    // GMT minus local time, hours
    double timstep = 0.0;       // hours
    double mflag = 0.0;         // missing-value flag
    double iheight = 0.0;       // instrument height, m
    double albedo_talmo = 0.0;  // ground albedo, from the control file

    // Kind codes, "0" while no key names the quantity.
    fixed_text<1> ttflag = zero_code, prcp_flag = zero_code, prcp2_flag = zero_code,
                  sdflag1 = zero_code;

    // Unit codes; no code recorded (all characters 0) means the table unit.
    fixed_text<2> tflag, dtflag, ddflag, stflag, apflag;
    fixed_text<3> wsflag, pflag, p2flag;
    fixed_text<1> paflag, pa2flag, sdflag2;
    fixed_text<1> lcflag, mcflag, hcflag;
    fixed_text<1> pdflag = zero_code, vdflag = zero_code, dflag = zero_code;
};

// One raw-column index of the configuration.
struct raw_column {
    std::string_view name;
    int met_config::*field;
    bool in_ncols;  // counts toward ncols, the highest index among them
};

inline constexpr raw_column raw_columns[] = {
#define ZARBET_COLUMN_ENTRY(name, in_ncols) {#name, &met_config::name, in_ncols},
    ZARBET_RAW_COLUMNS(ZARBET_COLUMN_ENTRY)
#undef ZARBET_COLUMN_ENTRY
};

}  // namespace zarbet
