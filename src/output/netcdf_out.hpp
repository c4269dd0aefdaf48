// The met file as a CF NetCDF-4 file: the blocks of the record stream as
// time series of one station each (a contiguous ragged array), every value
// as the met file prints it and the code of where it came from beside it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/met_columns.hpp"
#include "common/met_config.hpp"
#include "common/provenance.hpp"
#include "common/record_sink.hpp"
#include "output/netcdf_file.hpp"

namespace zarbet {

// How many value columns the file holds of each type: the fields of up to
// 8 characters as 4-byte floats (which keep every value such a field prints
// to its last decimal), the wider ones as doubles, the integer fields as
// integers.
inline constexpr std::size_t netcdf_float_cols = 22;
inline constexpr std::size_t netcdf_double_cols = 2;
inline constexpr std::size_t netcdf_int_cols = 6;
static_assert(netcdf_float_cols + netcdf_double_cols + netcdf_int_cols == prov_ncol);

// One block as the file holds it.
struct netcdf_block {
    int station = 0;
    double lat = 0.0, lon = 0.0, alt = 0.0;  // as the block header prints them
    std::vector<long long> minutes;          // UTC, minutes since 1970-01-01
    std::array<std::vector<float>, netcdf_float_cols> f32;
    std::array<std::vector<double>, netcdf_double_cols> f64;
    std::array<std::vector<int>, netcdf_int_cols> i32;
    std::array<std::vector<signed char>, prov_ncol> codes;  // the code characters

    [[nodiscard]] std::size_t size() const noexcept { return minutes.size(); }
    // Empty, keeping the memory for the next block.
    void clear() noexcept;
};

// The values that stand for the missing flag in the file.
struct netcdf_fill {
    float f32;
    double f64;
    int i32;
};
netcdf_fill fill_values(double mflag) noexcept;

// Gathers each block into a netcdf_block: on a worker thread for the
// writer, or inside netcdf_out.
class netcdf_columns final : public record_sink {
public:
    explicit netcdf_columns(const met_config& g) noexcept;

    void begin_block(const block_head& head) override;
    void record(const_met_row row, const_prov_row codes) override;
    void end_block() override {}

    [[nodiscard]] netcdf_block& block() noexcept { return block_; }

private:
    long long offset_minutes_;  // GMT minus local time
    netcdf_fill fill_;
    double block_mflag_ = 0.0;
    netcdf_block block_;
};

// What the file says of the run that wrote it.
struct netcdf_run_info {
    std::string history;  // when and by which command line
    std::string control_file, metadata_file, raw_file, met_file;
};

// The history line: the time (seconds since 1970, UTC) in ISO 8601, then
// the command line.
std::string history_line(long long unix_seconds, std::string_view command);

// The file's sink: defines the file on construction, writes each block as
// it ends (or as a worker gathered it) and nothing else: the file is closed
// by its owner.
class netcdf_out final : public record_sink {
public:
    netcdf_out(netcdf_file& file, const met_config& g, const netcdf_run_info& info);

    void begin_block(const block_head& head) override { columns_.begin_block(head); }
    void record(const_met_row row, const_prov_row codes) override
    {
        columns_.record(row, codes);
    }
    void end_block() override { add_block(columns_.block()); }

    // A block gathered by another netcdf_columns, after the blocks so far.
    void add_block(const netcdf_block& b);

private:
    netcdf_file& file_;
    netcdf_columns columns_;
    int station_id_, lat_, lon_, alt_, row_size_, time_;
    std::array<int, prov_ncol> value_vars_{};  // in column order
    std::array<int, prov_ncol> flag_vars_{};
    std::size_t stations_ = 0, records_ = 0;
    bool time_origin_set_ = false;
    long long origin_ = 0;
    std::vector<int> times_;
};

}  // namespace zarbet
