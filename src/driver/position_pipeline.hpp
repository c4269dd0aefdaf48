// The data positions of a run, one pipeline for one thread and for many:
// computing a position makes a value (its block as the outputs write it,
// its log text, its warnings, its clock mismatch and what the page needs of
// it), and one ordered writer on the run's thread takes the values in
// position order and writes them. On -j 1 the run's thread computes one
// value at a time and writes it; on -j N worker threads compute them.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/diagnostics.hpp"
#include "common/met_config.hpp"
#include "common/met_table.hpp"
#include "common/position_site.hpp"
#include "common/provenance.hpp"
#include "common/replaced_raw.hpp"
#include "common/run_files.hpp"
#include "common/stop_flag.hpp"
#include "common/text_io.hpp"
#include "driver/first_position.hpp"
#include "driver/options.hpp"
#include "driver/progress.hpp"
#include "ingest/clock_check.hpp"
#include "output/block_output.hpp"
#include "report/quick_look.hpp"

namespace zarbet {

// Where the writer writes the values: every output of the blocks, the met
// file first, and the page (nullptr: none).
struct position_outputs {
    std::span<block_output* const> blocks;
    quick_look* page = nullptr;
};

// What the positions are computed and written with; the run owns all of it.
struct position_pass {
    const met_config& config;
    const header_counts& headers;
    const first_count& first;
    double t_rain_snow;
    const stop_flag& stop;
    diagnostics& diag;  // the run's: standard error
    // The raw file, the log and, when the run continues one, the earlier
    // met file.
    run_files files;
    progress_line& progress;
    clock_mismatches& clock;
    position_outputs outputs;
    int nlines;  // the records of every position: the rows of its table

    [[nodiscard]] bool continues() const noexcept { return files.initmet != nullptr; }
    // The value keeps the position's table for the writer: to continue an
    // earlier block, or for the page.
    [[nodiscard]] bool keeps_table() const noexcept
    {
        return continues() || outputs.page != nullptr;
    }
};

// One data position from its raw text to what its outputs write.
struct position_value {
    // Its raw lines and the line after them, when a worker computes it;
    // where they start in the raw file, and the line before them.
    std::vector<char> raw;
    long long offset = 0;
    long first_line = 0;
    // Its table and codes when the writer needs them (keeps_table, or the
    // block is not formatted).
    met_table met;
    prov_table codes;
    position_site site;
    // Its block's part of each output, in the order of the outputs, when a
    // worker computes it (none when it continues an earlier block: the
    // writer writes that one); whether they hold its block.
    std::vector<std::unique_ptr<block_part>> parts;
    bool formatted = false;
    // Its log text and warnings.
    std::string log;
    std::vector<held_warning> warnings;
    std::string mismatch;  // of its clock with the sun; empty: none
    // For the page: the raw values ingestion replaced, the short-wave
    // values read before the completion.
    replaced_raws replaced;
    short_wave_read short_wave;
};

// Computes positions into values, each with the same files and checks: a
// worker's, or the run thread's.
class position_computer {
public:
    // raw: the run's raw file read in place (the run's thread, which
    // leaves the block to the writer to send to the outputs from the
    // table); nullptr: each value's raw text read from memory and its block
    // formatted (a worker).
    position_computer(const position_pass& p, text_reader* raw);
    // Computes position pos into v; a stop of the run is thrown as it
    // comes, v then holding the log and warnings given before it.
    void compute(int pos, position_value& v);

private:
    const position_pass& p_;
    text_reader memory_raw_;
    text_writer log_{"log file", {}};
    record_fanout blocks_;  // the parts of the value computed
    clock_check clock_;
    bool formats_;
    // The tables when the value keeps none.
    met_table met_;
    prov_table codes_;
    run_files files_;
};

// Writes the values in position order: the run's log, standard error, the
// outputs and the page.
class position_writer {
public:
    explicit position_writer(const position_pass& p);
    position_writer(const position_writer&) = delete;
    position_writer& operator=(const position_writer&) = delete;
    void write(int pos, position_value& v);
    // A position whose computation stopped the run: its log and warnings
    // so far, as they would have come.
    void write_stopped(position_value& v);

private:
    friend class continued_block;
    const position_pass& p_;
    // A block not formatted, and a continued block, go to the sink of
    // every output; a continued one to the page too.
    record_fanout blocks_, continued_paged_;
    text_writer continued_log_{"log file", {}};
    std::string continued_text_;
};

// The positions of the range, on jobs threads; those before it are read
// past as a whole run consumes them, so that the range starts where it
// would, and those after it are not read.
// sized: the table that sized the positions, for the run's thread.
void run_positions(const position_pass& p, const position_range& range, int jobs, met_table& sized);

}  // namespace zarbet
