// The codes of every record line written to the met file: counted per block
// for the run summary and, when asked for, written as a CSV file, one row
// per record line in the same order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/met_columns.hpp"
#include "common/met_table.hpp"
#include "common/provenance.hpp"
#include "common/record_sink.hpp"
#include "common/text_io.hpp"
#include "output/block_output.hpp"

namespace zarbet {

// How often each code stands in each coded column of one block.
struct block_counts {
    int station = 0;
    long long records = 0;
    std::array<std::array<long long, prov_codes.size()>, prov_ncol> n{};

    [[nodiscard]] long long count(met_col c, prov code) const noexcept
    {
        return n[static_cast<std::size_t>(number(c) - number(prov_first))][code_index(code)];
    }
};

// A sink of the blocks.
class provenance_out final : public record_sink {
public:
    // csv: the provenance file, its header row written here unless header
    // is false (a later part of a split run: the parts put one after another
    // are then the whole run's file); nullptr when only the counts are kept.
    explicit provenance_out(text_writer* csv = nullptr, bool header = true);
    // It points into its own table of code patterns.
    provenance_out(const provenance_out&) = delete;
    provenance_out& operator=(const provenance_out&) = delete;

    // A block of the met file starts: its station's.
    void begin_block(const block_head& head) override;
    // One record line: its time columns and the codes of columns 5 to 34.
    void record(const_met_row time, const_prov_row codes) override;
    // Records 1 to count of a block, counted in one pass.
    void records(const met_table& met, const prov_table& codes, int count) override;
    void end_block() override {}

    // The counts of every block so far.
    [[nodiscard]] const std::vector<block_counts>& blocks();

    // The last block's counts, which this sink then no longer holds: a
    // worker thread's sink hands each block to the run's with add_block.
    [[nodiscard]] block_counts take_last_block();
    // A block counted by another sink, and its CSV rows, after the blocks
    // so far.
    void add_block(const block_counts& counts, std::string_view csv_rows);

private:
    // The station and time fields at p; returns the end.
    char* put_time(const_met_row time, char* p) const noexcept;

    // The current block's codes are counted by pattern: consecutive records
    // with the same codes form a run, whose length is added to the count of
    // its codes in a small table; a pattern's count goes to its columns when
    // another pattern takes its place or the block is done. On real data a
    // few patterns recur, so a record costs a comparison with the one before.
    struct code_words {
        // The 30 codes in four words; the last overlaps the third by two.
        std::array<std::uint64_t, 4> w;
        static constexpr std::array<std::size_t, 4> at{0, 8, 16, prov_ncol - 8};

        static code_words of(const prov* codes) noexcept;
        [[nodiscard]] bool operator==(const code_words& o) const noexcept
        {
            return w[0] == o.w[0] && w[1] == o.w[1] && w[2] == o.w[2] && w[3] == o.w[3];
        }
        [[nodiscard]] std::uint64_t hash() const noexcept
        {
            constexpr std::uint64_t odd = 0x9E3779B97F4A7C15U;
            return ((((w[0] ^ w[1]) * odd ^ w[2]) * odd) ^ w[3]) * odd;
        }
    };
    struct code_pattern {
        code_words codes{};
        long long count = 0;
        bool used = false;
    };
    static constexpr int pattern_bits = 8;
    static constexpr std::size_t pattern_slots = std::size_t{1} << pattern_bits;
    static constexpr std::size_t pattern_probes = 4;

    void count_rows(const prov* rows, int count) noexcept;
    // The pattern of a record's codes: in the slot their hash gives them,
    // the common case, or in one of the next few.
    code_pattern& pattern(const prov* row, const code_words& codes) noexcept
    {
        code_pattern& home = patterns_[codes.hash() >> (64 - pattern_bits)];
        if (home.used && home.codes == codes) return home;
        return other_pattern(row, home);
    }
    code_pattern& other_pattern(const prov* row, code_pattern& home) noexcept;
    void add_pattern(code_pattern& p) noexcept;
    void fold_pending() noexcept;

    text_writer* csv_;
    std::vector<block_counts> blocks_;
    std::array<code_pattern, pattern_slots> patterns_{};
    code_pattern* run_ = nullptr;  // the pattern of the current run, if any
    long long run_start_ = 0;      // the record of the block where it started
    char station_[12]{};
    std::size_t station_len_ = 0;
};

// The summary on standard error: per block the counts of every code that is
// not observed, a short table per block, or one line per block when there
// are more than 20.
std::string summary_text(const std::vector<block_counts>& blocks);

// The same as CSV rows station,column,code,count, after a header row unless
// header is false (as for the provenance file).
void write_summary_csv(const std::vector<block_counts>& blocks, text_writer& out,
                       bool header = true);

// The codes of the blocks as an output: a position's part is its block's
// counts and, when the provenance file is written, its CSV rows; the run's
// sink keeps them in position order.
class provenance_output final : public block_output {
public:
    provenance_output(provenance_out& run, bool rows) noexcept : run_(run), rows_(rows) {}
    [[nodiscard]] std::unique_ptr<block_part> make_part() const override;
    [[nodiscard]] std::size_t part_bytes(long long count) const noexcept override;
    void write(block_part& part) override;
    record_sink& sink() override { return run_; }

private:
    provenance_out& run_;
    bool rows_;
};

}  // namespace zarbet
