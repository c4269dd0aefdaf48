// The NetCDF file as an output of the blocks: a position's part is its
// block gathered into columns, which the run's file writes in position
// order.
#pragma once

#include <memory>

#include "common/met_config.hpp"
#include "output/block_output.hpp"
#include "output/netcdf_out.hpp"

namespace zarbet {

class netcdf_output final : public block_output {
public:
    netcdf_output(netcdf_out& run, const met_config& config) noexcept : run_(run), config_(config)
    {
    }
    [[nodiscard]] std::unique_ptr<block_part> make_part() const override;
    [[nodiscard]] std::size_t part_bytes(long long count) const noexcept override;
    void write(block_part& part) override;
    record_sink& sink() override { return run_; }

private:
    netcdf_out& run_;
    const met_config& config_;
};

}  // namespace zarbet
