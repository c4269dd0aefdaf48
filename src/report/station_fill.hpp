// How the records of a block fill what the page keeps of it: the index line
// and, for a position shown, its station_report (the buckets, the wind by
// month, the precipitation, the night, the mean day, the fingerprint and the
// marks of replaced values).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "common/met_table.hpp"
#include "common/position_site.hpp"
#include "common/provenance.hpp"
#include "report/station_report.hpp"

namespace zarbet {

// A time value cut to a whole number; nothing sensible fits beyond ±1e9.
[[nodiscard]] inline int whole(double v) noexcept
{
    return v > -1e9 && v < 1e9 ? static_cast<int>(v) : 0;
}

[[nodiscard]] inline record_time time_of(const_met_row row) noexcept
{
    return {whole(row[met_col::year]), whole(row[met_col::day]), whole(row[met_col::hour]),
            whole(row[met_col::minute])};
}

// A value as the buckets keep it: beyond the range of a float it is held
// at ±1e30, which no plot range reaches anyway; not a number stays one.
[[nodiscard]] inline float to_float(double v) noexcept
{
    constexpr double big = 1e30;
    return static_cast<float>(std::min(std::max(v, -big), big));
}

// The looks of codes; of a record without codes (all observed) when codes
// is empty.
[[nodiscard]] code_looks looks_of(const_prov_row codes) noexcept;

// Whether two rows of codes have the same looks: their codes of the columns
// the looks read are the same.
[[nodiscard]] bool same_looks(const_prov_row a, const_prov_row b) noexcept;

// The station_report of a block of count records at site, before its
// first record.
void start_block(station_report& s, long long count, const position_site& site, double step);

// The block's next record, at time t, with the looks of its codes.
void add_record(station_report& s, const_met_row row, const_prov_row codes, const code_looks& looks,
                const record_time& t, double step);

// After the block's last record: the modelled solar noon of its middle day;
// the raw values kept for the marks are let go.
void finish_block(station_report& s, double step);

// The short-wave against the model, record by record: the mean day's
// sums by clock hour and the fingerprint's cells.
void add_mean_day(station_report& s, const_met_row row, const_prov_row codes, double flag);
void add_fingerprint(station_report& s, const_met_row row, const code_looks& looks,
                     const record_time& t, double flag);
// The clock hour of the least modelled zenith on the day of mid.
[[nodiscard]] double modelled_noon(const station_report& s, const record_time& mid);
// The row of the position's table that the block's current record is;
// 0 for a record kept or synthesised before the table's records.
[[nodiscard]] inline long long table_row(const station_report& s) noexcept
{
    const long long r = s.seen - s.row_offset;
    return r >= 1 ? r : 0;
}

// The raw short-wave of the block's current record before the night rule
// set it (-1e30 when none was read).
[[nodiscard]] inline float raw_short_wave(const station_report& s) noexcept
{
    const long long at = table_row(s);
    const auto r = static_cast<std::size_t>(at - 1);
    return at > 0 && r < s.raw_sw.size() ? s.raw_sw[r][0] : -1e30f;
}

}  // namespace zarbet
