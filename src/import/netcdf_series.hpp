// The series of a NetCDF file's positions: their stamps and their values,
// read in slabs; the scan that checks the stamps, finds each position's
// span and first temperature, tells how accumulated fields accumulate and
// finds the time step; and the records made of them for the raw file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "import/netcdf_layout.hpp"
#include "import/netcdf_positions.hpp"
#include "import/netcdf_variables.hpp"

namespace zarbet::import {

// The values of a record, one per raw column; NaN: missing.
using nc_values = std::array<double, slot_count>;

// Records read per slab of a position's series.
inline constexpr std::size_t slab = 4096;

// Reads a position's stamps and slabs of its values.
class nc_series {
public:
    nc_series(const nc_file& file, const nc_layout& layout) : file_(file), layout_(layout) {}

    [[nodiscard]] const nc_file& file() const noexcept { return file_; }
    // A ragged file's positions have stamps of their own; else all share
    // one time axis.
    [[nodiscard]] bool ragged() const noexcept { return layout_.ragged; }

    // The stamps of a position's records, UTC minutes.
    void times_of(const nc_position& p, std::vector<std::int64_t>& out) const;
    // A slab of a column's values at a position, converted; missing NaN.
    void read_slab(const nc_column& c, const nc_position& p, std::size_t from, std::size_t n,
                   std::vector<double>& out) const;

private:
    const nc_file& file_;
    const nc_layout& layout_;
};

// The time axis of the file.
struct nc_axis {
    std::vector<std::int64_t> shared_times;  // of a grid or an orthogonal station file
    std::int64_t step = 0;                   // minutes

    // The stamps of a position: its own, read into scratch, in a ragged
    // file; else the shared ones.
    [[nodiscard]] const std::vector<std::int64_t>& stamps(const nc_series& series,
                                                          const nc_position& p,
                                                          std::vector<std::int64_t>& scratch) const
    {
        if (!series.ragged()) return shared_times;
        series.times_of(p, scratch);
        return scratch;
    }
};

// Scans every position's series: its stamps must rise and lie on one step,
// and it must have an air temperature; sets each position's first and last
// stamps and first temperature, and how each accumulated column
// accumulates. Stops at the first fault.
[[nodiscard]] nc_axis scan_series(const nc_series& series, nc_variables& variables,
                                  std::vector<nc_position>& positions);

// The records of a position in time order, in the raw file's units.
void emit_records(const nc_series& series, const nc_variables& variables, const nc_axis& axis,
                  const nc_position& p,
                  const std::function<void(std::int64_t, const nc_values&)>& sink);

}  // namespace zarbet::import
