#include "output/netcdf_output.hpp"

namespace zarbet {

namespace {

// A block gathered into the file's columns.
class netcdf_part final : public block_part {
public:
    explicit netcdf_part(const met_config& config) : columns_(config) {}
    void begin_block(const block_head& head) override { columns_.begin_block(head); }
    void record(const_met_row row, const_prov_row codes) override { columns_.record(row, codes); }
    void end_block() override { columns_.end_block(); }
    // The file takes the block and leaves the memory of an earlier one.
    [[nodiscard]] netcdf_block& block() noexcept { return columns_.block(); }

private:
    netcdf_columns columns_;
};

}  // namespace

std::unique_ptr<block_part> netcdf_output::make_part() const
{
    return std::make_unique<netcdf_part>(config_);
}

std::size_t netcdf_output::part_bytes(long long count) const noexcept
{
    // A record's minutes, its integer and double columns and its codes.
    constexpr std::size_t record = sizeof(long long) + netcdf_int_cols * sizeof(int) +
                                   netcdf_double_cols * sizeof(double) + prov_ncol;
    return count > 0 ? static_cast<std::size_t>(count) * record : 0;
}

void netcdf_output::write(block_part& part)
{
    run_.add_block(static_cast<netcdf_part&>(part).block());
}

}  // namespace zarbet
