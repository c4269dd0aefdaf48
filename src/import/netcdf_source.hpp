// The stations and their series of a NetCDF file: CF time series of
// stations (discrete sampling geometry, orthogonal or contiguous ragged)
// or a grid of time, latitude and longitude, whose nearest cell to each
// site (or every cell) becomes a data position. Values come out in the
// raw file's units, one record per stamp, for the import's writer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import/import_options.hpp"
#include "import/netcdf_positions.hpp"
#include "import/netcdf_series.hpp"
#include "import/quantities.hpp"

namespace zarbet::import {

class unit_library;
class problems;

// Whether the import reads this file as NetCDF: its first bytes are a
// NetCDF or HDF5 signature, or its name ends in .nc.
[[nodiscard]] bool is_netcdf_name_or_file(const std::string& path);

class netcdf_source {
public:
    // Reads the file's layout and scans every position; what the file does
    // not tell or holds wrongly is added to found (and stops the import
    // when it leaves nothing to write).
    netcdf_source(const std::string& path, const import_request& req, const unit_library& units,
                  problems& found);
    ~netcdf_source();
    netcdf_source(const netcdf_source&) = delete;
    netcdf_source& operator=(const netcdf_source&) = delete;

    [[nodiscard]] const std::vector<nc_position>& positions() const noexcept;
    [[nodiscard]] std::int64_t step() const noexcept;  // minutes
    [[nodiscard]] const std::array<bool, slot_count>& slots() const noexcept;
    // The printed table of the file's variables, one line each.
    [[nodiscard]] std::string table_text() const;

    // The records of a position in time order (stamps on the step, UTC
    // minutes), its values read in slabs.
    void records(std::size_t position,
                 const std::function<void(std::int64_t, const nc_values&)>& sink) const;

private:
    struct impl;
    std::unique_ptr<impl> p_;
};

}  // namespace zarbet::import
