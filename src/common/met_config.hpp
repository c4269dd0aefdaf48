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
    int ndatpos = 0;         // NO_POSITIONS: data positions in the raw file
    int mxcol = 0;           // NO_DATA_COLUMNS: numbers per raw record
    int ncols = absent_col;  // highest raw-column index among the quantities
    int ave_period = 0;      // averaging-period code of mean air temperatures
    int year0 = 0;           // calendar year when the raw file has no year column

    // Site and time parameters. lat, mlong, elev, mflag and iheight keep the
    // metadata's values; a position's own are in its position_site.
    double lat = 0.0;           // degrees north
    double mlong = 0.0;         // degrees east
    double elev = 0.0;          // m
    double timeoffset = 0.0;    // GMT minus local time, hours
    double timstep = 0.0;       // TIME_STEP: time step of the records, hours
    double mflag = 0.0;         // MISSING_FLAG: the value that marks a missing datum
    double iheight = 0.0;       // INSTRUMENT_HEIGHT: instrument height, m
    double albedo_talmo = 0.0;  // ground albedo, from the control file

    // Kind codes: which of two raw quantities fills a met column; "0" while
    // no key names either. The first key read sets the code.
    fixed_text<1> ttflag = zero_code;      // air temperature: "1" instantaneous, "2" mean
    fixed_text<1> prcp_flag = zero_code;   // precipitation: "1" a rate, "3" an accumulation
    fixed_text<1> prcp2_flag = zero_code;  // the same for snow precipitation
    fixed_text<1> sdflag1 = zero_code;     // snow: "1" a depth, "2" its water equivalent

    // Unit codes, as the unit word of the key's line gives them; no code
    // recorded (all characters 0), or a code not listed, means the table unit.
    fixed_text<2> tflag;    // air temperature (or minimum): "tc", "tf" (Fahrenheit), "tk"
    fixed_text<2> dtflag;   // dew point: as tflag
    fixed_text<2> ddflag;   // dew point depression: as tflag
    fixed_text<2> stflag;   // ground surface temperature: as tflag
    fixed_text<2> apflag;   // air pressure: "mb" (set by every pressure line), "pa"
    fixed_text<3> wsflag;   // wind speed: "mps", "fps" (feet per second)
    fixed_text<3> pflag;    // precipitation rate: "mmh", "mph" (metres), "fph", "iph"
    fixed_text<3> p2flag;   // snow precipitation rate: as pflag
    fixed_text<1> paflag;   // accumulated precipitation: "a" m, "i", "f", "m" mm, "c" cm
    fixed_text<1> pa2flag;  // accumulated snow precipitation: as paflag
    fixed_text<1> sdflag2;  // snow depth: as paflag
    // Low, middle and high cloud base height: "k" kilometre, "m" statute mile.
    fixed_text<1> lcflag, mcflag, hcflag;
    fixed_text<1> pdflag = zero_code;  // particle diameter: "m", "c", "f", "i"
    fixed_text<1> vdflag = zero_code;  // visibility: "m" statute mile
    fixed_text<1> dflag = zero_code;   // material density: "k" kg/m3, "p" lb/ft3
};

}  // namespace zarbet
