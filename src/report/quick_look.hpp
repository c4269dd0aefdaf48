// What the quick-look report keeps of a run: per data position written, its
// block reduced to a fixed number of time buckets (the pixel columns of a
// panel), the counts of the provenance codes and its log messages. Memory
// grows with the number of positions reported, not with their records.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/block_tap.hpp"
#include "common/met_columns.hpp"
#include "common/position_site.hpp"
#include "common/provenance.hpp"
#include "common/text_io.hpp"

namespace zarbet {

// Pixel columns of a panel's time axis; a shorter block has one per record.
inline constexpr int report_buckets = 800;
// Log bytes kept per position; the rest is only counted.
inline constexpr std::size_t report_log_limit = 24 * 1024;

// The series drawn as lines: their columns, in the order of the panels.
inline constexpr std::array<met_col, 11> line_series{
    met_col::temperature, met_col::humidity,    met_col::wind_speed, met_col::sw_total,
    met_col::sw_direct,   met_col::sw_diffuse,  met_col::ir_down,    met_col::low_amount,
    met_col::mid_amount,  met_col::high_amount, met_col::snow_depth,
};
inline constexpr int nline_series = static_cast<int>(line_series.size());

// Slots of the counts table: the codes in the order of prov_codes.
inline constexpr int ncode_slots = static_cast<int>(prov_codes.size());

// Bits of a bucket of one series.
inline constexpr std::uint8_t has_observed = 1;
inline constexpr std::uint8_t has_other = 2;  // a value whose code is not o

// Bits of a precipitation bucket: the phases of its wet records.
inline constexpr std::uint8_t phase_rain = 1;
inline constexpr std::uint8_t phase_snow = 2;
inline constexpr std::uint8_t phase_other = 4;

// Time columns of a record, cut to whole numbers.
struct record_time {
    int year = 0, day = 0, hour = 0, minute = 0;
};

struct station_report {
    int position = 0;  // 1-based number of the data position in the raw file
    position_site site;
    long long count = 0;        // records of the block
    long long seen = 0;         // records observed so far
    long long cur_bucket = -1;  // bucket of the record seen last
    long long bucket_end = 0;   // first record of the next bucket
    int nbuckets = 0;
    record_time first, last;

    // Per bucket b and line series s, at b * nline_series + s: one record
    // updates neighbouring values.
    std::vector<float> lo, hi;
    std::vector<std::uint8_t> cls;
    // Precipitation (Prec + Prec2 of a record): largest per bucket, its
    // phase bits and whether a value of it was not observed.
    std::vector<float> precip;
    std::vector<std::uint8_t> precip_phase, precip_cls;
    // Records with a zenith and those of them at night, per bucket.
    std::vector<std::uint32_t> zenith_n, night_n;
    // Time of the first record of each bucket.
    std::vector<record_time> bucket_time;

    // Code counts of columns 5 to 34, and the records without codes (all
    // of their values count as observed).
    std::array<std::array<long long, ncode_slots>, prov_ncol> codes{};
    long long uncoded = 0;
    bool any_snow = false;  // a snow depth that is neither missing nor 0
    text_tee log;

    [[nodiscard]] std::size_t at(int series, int bucket) const noexcept
    {
        return static_cast<std::size_t>(bucket) * static_cast<std::size_t>(nline_series) +
               static_cast<std::size_t>(series);
    }
    // Values of the k-th coded column (0: column 5) with the code of slot.
    [[nodiscard]] long long code_count(int k, int slot) const noexcept;
    // Values of column c (5 to 34) whose code is not o.
    [[nodiscard]] long long not_observed(met_col c) const noexcept;
};

class quick_look final : public block_tap {
public:
    explicit quick_look(int station_limit) : limit_(station_limit < 0 ? 0 : station_limit) {}

    // A data position starts: while it lasts, what is written to log is
    // kept for its section (unless the position is beyond the limit).
    void begin_position(int position, text_writer& log);
    void end_position(text_writer& log) noexcept;

    void begin_block(long long count, const position_site& site) override;
    void record(const_met_row row, const_prov_row codes) override;

    [[nodiscard]] const std::vector<station_report>& stations() const noexcept { return stations_; }
    [[nodiscard]] int limit() const noexcept { return limit_; }
    // Positions written but not reported.
    [[nodiscard]] long long left_out() const noexcept { return left_out_; }

private:
    int limit_;
    long long left_out_ = 0;
    std::vector<station_report> stations_;
    station_report* current_ = nullptr;
};

}  // namespace zarbet
