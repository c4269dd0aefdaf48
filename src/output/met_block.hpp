// Layout of one block of the output met file, shared by the writer and by the
// reader of an earlier (initmet) file.
#pragma once

#include <array>
#include <string_view>

#include "common/diagnostics.hpp"
#include "common/met_config.hpp"
#include "common/met_table.hpp"
#include "common/position_site.hpp"
#include "common/provenance.hpp"
#include "common/run_files.hpp"
#include "common/text_io.hpp"

namespace zarbet {

// One edit of a fixed-column line: blanks before the field, field width, and
// decimals (d < 0: an integer field Iw, else Fw.d).
struct field_edit {
    int blanks;
    int w;
    int d;
};

inline constexpr int header_nfields = 11;
inline constexpr int record_nvalues = 34;

// (i6,1x,i3,1x,f7.3,1x,f9.3,1x,f9.3,1x,i10,1x,i6,1x,f6.2,1x,f5.2,1x,f8.2,1x,f8.3)
inline constexpr std::array<field_edit, header_nfields> header_layout{{
    {0, 6, -1},
    {1, 3, -1},
    {1, 7, 3},
    {1, 9, 3},
    {1, 9, 3},
    {1, 10, -1},
    {1, 6, -1},
    {1, 6, 2},
    {1, 5, 2},
    {1, 8, 2},
    {1, 8, 3},
}};

// The fields of a header line, in their order.
enum class header_field : int {
    record_count,
    values_per_record,
    latitude,
    longitude,
    elevation,
    station,
    positions,
    gmt_offset,
    time_step,
    missing_flag,
    instrument_height,
};
static_assert(static_cast<int>(header_field::instrument_height) == header_nfields - 1);

[[nodiscard]] constexpr std::size_t index_of(header_field f) noexcept
{
    return static_cast<std::size_t>(f);
}
[[nodiscard]] constexpr const field_edit& header_edit(header_field f) noexcept
{
    return header_layout[index_of(f)];
}

// (4(i4),5(f8.2),2(f8.3,i5),3(2(f8.2),i5),4(1x,f8.2),2(1x,f8.2),2(1x,f8.2),
//  1x,f11.3,1x,f8.2,1x,f9.2,5x,i5)
inline constexpr std::array<field_edit, record_nvalues> record_layout{{
    {0, 4, -1}, {0, 4, -1}, {0, 4, -1}, {0, 4, -1},             // Year JD Hr M
    {0, 8, 2},  {0, 8, 2},  {0, 8, 2},  {0, 8, 2},  {0, 8, 2},  // APres .. WDir
    {0, 8, 3},  {0, 5, -1}, {0, 8, 3},  {0, 5, -1},             // Prec PT Prec2 PT2
    {0, 8, 2},  {0, 8, 2},  {0, 5, -1},                         // low cloud
    {0, 8, 2},  {0, 8, 2},  {0, 5, -1},                         // middle cloud
    {0, 8, 2},  {0, 8, 2},  {0, 5, -1},                         // high cloud
    {1, 8, 2},  {1, 8, 2},  {1, 8, 2},  {1, 8, 2},              // STot SDir SDif UpSol
    {1, 8, 2},  {1, 8, 2},  {1, 8, 2},  {1, 8, 2},              // IR IRUp SZen SAz
    {1, 11, 3}, {1, 8, 2},  {1, 9, 2},  {5, 5, -1},             // Snow Grtemp Vis Aer
}};

template <std::size_t N>
constexpr int line_width(const std::array<field_edit, N>& layout)
{
    int w = 0;
    for (const field_edit& e : layout) w += e.blanks + e.w;
    return w;
}

inline constexpr int header_width = line_width(header_layout);
inline constexpr int record_width = line_width(record_layout);
static_assert(header_width == 87);
static_assert(record_width == 258);

inline constexpr std::string_view title_line =
    "Year  JD  Hr   M   APres   ATemp     RH     WnSp   "
    " WDir    Prec   PT   Prec2  PT2   LCAmt    LCHt  LCT   MCAmt "
    "   MCHt  MCT   HCAmt    HCHt  HCT     STot     SDir     SDif "
    "   UpSol      IR     IRUp     SZen      SAz      Snow     "
    "Grtemp       Vis       Aer";

inline constexpr std::string_view units_line =
    "                    mbar     C       %       m/s   "
    "       mm/stp       mm/stp                 km                "
    "   km                   km           W/m^2    W/m^2    W/m^2"
    "    W/m^2    W/m^2    W/m^2                         m       "
    "   K         km";

static_assert(title_line.size() == 257);
static_assert(units_line.size() == 247);

// The bytes of a block of count records: its three head lines and its
// record lines.
[[nodiscard]] constexpr std::size_t block_bytes(long long count) noexcept
{
    const auto records = static_cast<std::size_t>(count > 0 ? count : 0);
    return static_cast<std::size_t>(header_width) + 1 + title_line.size() + 1 + units_line.size() +
           1 + records * (static_cast<std::size_t>(record_width) + 1);
}

// Header, title and units lines of a block of count records. The site,
// station, missing flag and instrument height come from site, the time
// offset and time step from config.
void write_block_head(text_writer& out, long long count, int npos, const met_config& config,
                      const position_site& site);

// One record line from columns 1 to 34 of row.
void write_record(text_writer& out, const_met_row row);

// The block of head.count records of met, with their codes (a table of
// fewer rows: the rest without codes), to sink.
void send_block(record_sink& sink, const block_head& head, const met_table& met,
                const prov_table& codes);

// The initmet branch of met_out.
void met_out_initmet(const met_config& config, int n, const met_table& met, run_files& files,
                     const position_site& site, const prov_table& codes, diagnostics& diag);

}  // namespace zarbet
