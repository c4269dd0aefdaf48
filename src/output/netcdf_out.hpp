// The met file as a CF NetCDF-4 file: the blocks of the record stream as
// time series of one station each (a contiguous ragged array), every value
// as the met file prints it and the code of where it came from beside it.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "common/met_columns.hpp"
#include "common/met_config.hpp"
#include "common/position_site.hpp"
#include "common/provenance.hpp"
#include "common/record_sink.hpp"
#include "output/netcdf_file.hpp"

namespace zarbet {

// How many value columns the file holds of each type: the fixed-point
// fields as integers of their printed digits (packed, with a scale_factor of
// 10^-d: exactly the printed value, and integers deflate far better and
// faster than binary fractions), the integer fields as integers, and the
// one field too wide for a 4-byte integer of its digits as doubles.
inline constexpr std::size_t netcdf_int_cols = 29;
inline constexpr std::size_t netcdf_double_cols = 1;
static_assert(netcdf_int_cols + netcdf_double_cols == prov_ncol);

// One block as the file holds it.
struct netcdf_block {
    int station = 0;
    double lat = 0.0, lon = 0.0, alt = 0.0;  // as the block header prints them
    std::vector<long long> minutes;          // UTC, minutes since 1970-01-01
    std::array<std::vector<int>, netcdf_int_cols> i32;
    std::array<std::vector<double>, netcdf_double_cols> f64;
    std::array<std::vector<signed char>, prov_ncol> codes;  // the code characters

    [[nodiscard]] std::size_t size() const noexcept { return minutes.size(); }
    // Empty, keeping the memory for the next block.
    void clear() noexcept;
};

// Gathers each block into a netcdf_block: on a worker thread for the
// writer, or inside netcdf_out.
class netcdf_columns final : public record_sink {
public:
    explicit netcdf_columns(const met_config& config) noexcept;

    void begin_block(const block_head& head) override;
    void record(const_met_row row, const_prov_row codes) override;
    void end_block() override {}

    [[nodiscard]] netcdf_block& block() noexcept { return block_; }

private:
    template <std::size_t K>
    void put_value(double v, prov code);
    template <std::size_t... K>
    void put_values(const_met_row row, const prov* codes, std::index_sequence<K...>);

    long long offset_minutes_;  // GMT minus local time
    double mflag_;
    std::array<int, prov_ncol> fills_{};  // the integer columns' missing value
    double block_mflag_ = 0.0;
    netcdf_block block_;
};

// One block as the record stream gives it: its site and its rows, copied
// on the run's thread for the writer thread to gather.
struct netcdf_rows {
    position_site site;
    std::vector<double> met;  // met_ncol values a record
    std::vector<prov> codes;  // prov_ncol codes a record
};

// What the file says of the run that wrote it.
struct netcdf_run_info {
    std::string history;  // when and by which command line
    std::string control_file, metadata_file, raw_file, met_file;
};

// The history line: the time (seconds since 1970, UTC) in ISO 8601, then
// the command line.
std::string history_line(long long unix_seconds, std::string_view command);

// The file's sink: defines the file on construction; each block, as it
// ends or as a worker gathered it, is handed to a thread of its own, which
// writes and compresses it while the run computes the next ones (only that
// thread calls the library until finish). The file is closed by its owner.
class netcdf_out final : public record_sink {
public:
    netcdf_out(netcdf_file& file, const met_config& config, const netcdf_run_info& info);
    // A run that stops drops the blocks not yet written.
    ~netcdf_out();
    netcdf_out(const netcdf_out&) = delete;
    netcdf_out& operator=(const netcdf_out&) = delete;

    // The blocks of the run's thread are copied as they come and gathered
    // by the writer thread.
    void begin_block(const block_head& head) override;
    void record(const_met_row row, const_prov_row codes) override;
    // A whole table at once: two copies.
    void records(const met_table& met, const prov_table& codes, int count) override;
    void end_block() override;

    // A block gathered by another netcdf_columns, after the blocks so far;
    // b is left with the memory of an earlier block. A failure to write an
    // earlier one stops the run here.
    void add_block(netcdf_block& block);
    // Every block written; a failure stops the run.
    void finish();

private:
    // One block handed over: gathered already, or its rows.
    struct queued_block {
        bool gathered = false;
        netcdf_block block;
        netcdf_rows rows;
    };
    // The variables of the stations (their number, site, record count) and
    // of the records' time.
    void define_stations(int station);
    void define_time(int obs);
    void hand_over(const std::function<void(queued_block&)>& fill);
    void write_block(const netcdf_block& block);
    void write_blocks();
    void rethrow_failure();

    netcdf_file& file_;
    netcdf_columns columns_;  // the writer thread's
    netcdf_rows pending_;     // the run's thread's block
    int station_id_, lat_, lon_, alt_, row_size_, time_;
    std::array<int, prov_ncol> value_vars_{};  // in column order
    std::array<int, prov_ncol> flag_vars_{};
    std::size_t stations_ = 0, records_ = 0;
    bool time_origin_set_ = false;
    long long origin_ = 0;
    std::vector<int> times_;

    // The blocks handed over and not yet written: ring_[head_] onwards.
    static constexpr std::size_t ring_size = 2;
    std::array<queued_block, ring_size> ring_;
    std::size_t head_ = 0, queued_ = 0;
    bool ending_ = false;    // no block follows
    bool dropping_ = false;  // the run stopped: write nothing more
    std::exception_ptr failure_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread writer_;
};

}  // namespace zarbet
