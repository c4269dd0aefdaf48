// The configuration of one zarbet run: what the metadata file says about the
// raw met file (its columns, units, sizes, site and time parameters) and the
// ground albedo of the control file. datatrans builds it once; every stage
// then receives it by const reference and none changes it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "common/quantity.hpp"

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

// Every raw column absent.
[[nodiscard]] constexpr std::array<int, quantity_count> all_absent() noexcept
{
    std::array<int, quantity_count> cols{};
    for (int& c : cols) c = absent_col;
    return cols;
}

// Members start at the values the metadata translation starts from, so that
// a metadata file without a key leaves its value there.
struct met_config {
    // Raw-column indices (1-based), one per quantity, absent_col when the
    // raw file lacks one. Each quantity has its row in
    // metadata_keys::quantities (key, unit, met column, whether it counts
    // toward ncols).
    std::array<int, quantity_count> raw_cols = all_absent();

    [[nodiscard]] constexpr int col(quantity q) const noexcept
    {
        return raw_cols[static_cast<std::size_t>(q)];
    }
    [[nodiscard]] constexpr int& col(quantity q) noexcept
    {
        return raw_cols[static_cast<std::size_t>(q)];
    }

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

}  // namespace zarbet
