// Output met file: one block per data position.
#pragma once

#include "common/diagnostics.hpp"
#include "common/met_config.hpp"
#include "common/met_table.hpp"
#include "common/position_site.hpp"
#include "common/provenance.hpp"
#include "common/record_sink.hpp"
#include "common/run_files.hpp"
#include "common/text_io.hpp"
#include "output/block_output.hpp"

namespace zarbet {

// Sends one block of n records of met to files.blocks, its header from site
// and config; in initmet mode (files.initmet open) continues the next block of
// files.initmet first, warning through diag when there is none to continue.
void met_out(const met_config& config, int n, const met_table& met, run_files& files,
             const position_site& site, diagnostics& diag);
// The same; codes holds where each value of met came from, handed to the
// sinks with each record.
void met_out(const met_config& config, int n, const met_table& met, run_files& files,
             const position_site& site, const prov_table& codes, diagnostics& diag);

// For a data position that the run reads past without computing it: in
// initmet mode, reads past the next block of files.initmet as met_out
// would consume it, taking over its site values when the block belongs to
// the position's station; writes nothing.
void read_past_block(run_files& files, const position_site& site);

// The output met file as a sink: the header, title and units lines of each
// block (the time offset and time step from config), and a record line for each
// record.
class met_writer final : public record_sink {
public:
    met_writer(text_writer& out, const met_config& config) noexcept;
    void begin_block(const block_head& head) override;
    void record(const_met_row row, const_prov_row codes) override;
    void records(const met_table& met, const prov_table& codes, int count) override;
    void end_block() override;

private:
    text_writer& out_;
    const met_config& config_;
};

// The output met file as an output of the blocks: a position's part is its
// block's lines.
class met_file_output final : public block_output {
public:
    met_file_output(text_writer& out, const met_config& config) noexcept
        : out_(out), config_(config), sink_(out, config)
    {
    }
    [[nodiscard]] std::unique_ptr<block_part> make_part() const override;
    [[nodiscard]] std::size_t part_bytes(long long count) const noexcept override;
    void write(block_part& part) override;
    record_sink& sink() override { return sink_; }

private:
    text_writer& out_;
    const met_config& config_;
    met_writer sink_;
};

// Decimal year of a record time and the length of its year.
void met_date(int& ndays, double year, double day, double hour, double minute, double& dec_year);

}  // namespace zarbet
