// The codes of every record line written to the met file: counted per block
// for the run summary and, when asked for, written as a CSV file, one row
// per record line in the same order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/met_columns.hpp"
#include "common/met_table.hpp"
#include "common/provenance.hpp"
#include "common/text_io.hpp"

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

class provenance_out {
public:
    // csv: the provenance file, its header row written here unless header
    // is false (a later part of a split run: the parts put one after another
    // are then the whole run's file); nullptr when only the counts are kept.
    explicit provenance_out(text_writer* csv = nullptr, bool header = true);

    // A block of the met file starts.
    void begin_block(int station);
    // One record line: its time columns and the codes of columns 5 to 34.
    void record(const_met_row time, const_prov_row codes);
    // One record line whose values all have one code.
    void record(const_met_row time, prov code);
    // Records 1 to count of a block as they are written, in one pass.
    void records(const met_table& met, const prov_table& codes, int count);

    // The counts of every block so far.
    [[nodiscard]] const std::vector<block_counts>& blocks();

private:
    // The station and time fields at p; returns the end.
    char* put_time(const_met_row time, char* p) const noexcept;
    void fold_pending() noexcept;

    text_writer* csv_;
    std::vector<block_counts> blocks_;
    void flush_run() noexcept;

    // The current block's counts by column and code character, folded into
    // its block_counts when it is done. The codes are compared in words of
    // eight columns: consecutive records with the same codes in a word, the
    // common case, are counted once as a run of that word, so a record that
    // changes one code counts only its word's columns. The last word starts
    // at column 22 and counts only its columns 24 to 29, which no other word
    // holds.
    static constexpr std::size_t run_words = (prov_ncol + 7) / 8;
    static constexpr std::array<std::size_t, run_words> word_at{0, 8, 16, prov_ncol - 8};
    struct word_runs {
        std::array<std::uint64_t, run_words> word{};
        std::array<std::uint32_t, run_words> len{};
    };
    void count_rows(const prov* rows, int count) noexcept;
    void flush_word(std::size_t w) noexcept;
    std::array<std::array<std::uint32_t, 256>, prov_ncol> pending_{};
    word_runs runs_;
    bool has_pending_ = false;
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

}  // namespace zarbet
