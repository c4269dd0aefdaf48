// The loop over the data positions: read past those before the range, then
// each position of the range computed into a value and written in order, on
// the run's thread or on workers.
#include "driver/position_pipeline.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "driver/machine_memory.hpp"
#include "driver/position_threads.hpp"
#include "driver/run_checks.hpp"
#include "ingest/read_met.hpp"
#include "output/met_out.hpp"

namespace zarbet {

namespace fs = std::filesystem;

namespace {

void positions_done(const position_pass& p, const position_range& range, int pos)
{
    p.progress.position_done(pos - range.first + 1,
                             static_cast<long long>(pos - range.first + 1) * p.nlines);
}

// A value sized for the positions of a run on workers: its table when the
// writer needs it, its part of each output unless it continues a block.
void size_value(const position_pass& p, position_value& v)
{
    if (p.keeps_table()) {
        v.met.resize(p.nlines);
        v.codes.resize(p.nlines);
    }
    if (p.continues()) return;
    for (const block_output* output : p.outputs.blocks) v.parts.push_back(output->make_part());
}

// The table of a value computed on the run's thread, which the writer
// sends to the outputs.
void size_run_table(const position_pass& p, position_value& v)
{
    if (v.met.rows() != p.nlines) v.met.resize(p.nlines);
    if (v.codes.rows() != p.nlines) v.codes.resize(p.nlines);
}

// Positions from on, on the run's thread: one value, computed and written
// in turn.
void run_positions_from(const position_pass& p, const position_range& range, int from,
                        position_value& v, position_writer& writer)
{
    position_computer here(p, p.files.raw);
    size_run_table(p, v);
    for (int pos = from; pos <= range.last; ++pos) {
        p.stop.stop_if_raised();
        try {
            here.compute(pos, v);
        } catch (...) {
            writer.write_stopped(v);
            throw;
        }
        writer.write(pos, v);
        positions_done(p, range, pos);
    }
}

// The reader and the workers of a run on threads: the reader copies each
// position's raw text into its value, a worker computes it.
class threaded_positions final : public position_work<position_value> {
public:
    threaded_positions(const position_pass& p, int workers) : p_(p)
    {
        files_.raw = p.files.raw;
        computers_.reserve(static_cast<std::size_t>(workers));
        for (int w = 0; w < workers; ++w) {
            computers_.push_back(std::make_unique<position_computer>(p, nullptr));
        }
    }

    bool read(int /*pos*/, position_value& v) override
    {
        text_reader& raw = *files_.raw;
        v.offset = raw.offset();
        v.first_line = raw.line_number();
        raw.copy_into(v.raw);
        position_site site;
        read_past_met(p_.config, p_.headers.nsubhrd_lines, p_.nlines, files_, site);
        raw.end_copy(true);
        return true;
    }

    bool compute(int worker, int pos, position_value& v) override
    {
        computers_[static_cast<std::size_t>(worker)]->compute(pos, v);
        return true;
    }

private:
    const position_pass& p_;
    run_files files_;  // the reader's: the raw file only
    std::vector<std::unique_ptr<position_computer>> computers_;
};

// A row of a position's table and codes.
constexpr std::uint64_t table_row_bytes = met_ncol * sizeof(double) + prov_ncol;
// The most that the workers' tables and the positions in flight take:
// beyond it more workers only wait for the writer.
constexpr std::uint64_t in_flight_budget = std::uint64_t{48} << 20;

// The threads that compute and the positions in flight.
struct thread_plan {
    int workers = 1;
    int values = 1;
};

void tell_thread_notice(const position_pass& p, const std::string& text)
{
    if (p.diag.settings().quiet) return;
    p.diag.clear_progress_line();
    const std::string line = "zarbet: warning: " + text + "\n";
    std::fputs(line.c_str(), stderr);
}

// The bytes a position in flight holds: its raw text, its block's part of
// each output and perhaps its table.
std::uint64_t value_bytes(const position_pass& p)
{
    const auto rows = static_cast<std::uint64_t>(p.nlines);
    std::uint64_t bytes = 0;
    if (!p.continues()) {
        for (const block_output* output : p.outputs.blocks) bytes += output->part_bytes(p.nlines);
    }
    if (p.keeps_table()) bytes += rows * table_row_bytes;
    std::error_code ec;
    const std::uintmax_t raw_size = fs::file_size(p.files.raw->path(), ec);
    if (!ec && p.config.ndatpos > 0) {
        bytes += raw_size / static_cast<std::uintmax_t>(p.config.ndatpos);
    }
    return bytes;
}

// The workers that a memory budget holds, each with its table (unless the
// values keep the tables) and a position in flight, and two positions more
// (the one read and the one written).
int workers_within(const position_pass& p, std::uint64_t budget, std::uint64_t value)
{
    const std::uint64_t table =
        p.keeps_table() ? 0 : static_cast<std::uint64_t>(p.nlines) * table_row_bytes;
    if (budget <= 2 * value) return 1;
    return static_cast<int>(std::max<std::uint64_t>(1, (budget - 2 * value) / (table + value)));
}

// Threads beyond the cores compute nothing sooner: -j is lowered to the
// cores, which standard error tells (unless -q). Each worker computes one
// position while the reader reads the next and the writer writes an
// earlier one, so two positions beyond the workers are in flight. Past
// 48 MiB of workers' tables and positions in flight the one writer, not
// the workers, bounds the speed (on 200 positions of a year's hourly
// records, 7 workers): the workers are lowered to what it holds, or to a
// quarter of the machine's memory when that is less, which is told.
thread_plan plan_threads(const position_pass& p, int jobs, int count)
{
    thread_plan t;
    t.workers = std::min(jobs, count);
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    if (cores > 0 && jobs > cores) {
        tell_thread_notice(p, "-j " + std::to_string(jobs) + " is more than the " +
                                  std::to_string(cores) + " cores of this machine; at most " +
                                  std::to_string(cores) + " threads compute the positions");
        t.workers = std::min(t.workers, cores);
    }
    const std::uint64_t value = value_bytes(p);
    const std::uint64_t quarter = physical_memory() / 4;
    const std::uint64_t budget =
        quarter > 0 ? std::min(quarter, in_flight_budget) : in_flight_budget;
    const int held = workers_within(p, budget, value);
    // Only a machine short of memory is told: the fixed budget changes the
    // speed of nothing.
    if (held < t.workers && budget < in_flight_budget) {
        tell_thread_notice(p, "-j " + std::to_string(jobs) +
                                  ": the tables and positions in flight of " +
                                  std::to_string(t.workers) + " threads would take more than " +
                                  "a quarter of this machine's memory; " + std::to_string(held) +
                                  " threads compute the positions");
    }
    t.workers = std::min(t.workers, held);
    t.values = std::min(t.workers + 2, count);
    return t;
}

// The positions of the range on workers threads. A position that cannot be
// read or computed there is read again from the raw file and computed on
// this thread, with those after it: everything before it is written, so
// that the run goes on, or stops, exactly as on one thread.
void run_positions_on_threads(const position_pass& p, const position_range& range, int jobs,
                              position_writer& writer)
{
    const thread_plan plan = plan_threads(p, jobs, range.last - range.first + 1);
    std::vector<position_value> values(static_cast<std::size_t>(plan.values));
    for (position_value& v : values) size_value(p, v);
    threaded_positions work(p, plan.workers);
    position_threads<position_value> threads(work, values, range.first, range.last, plan.workers);
    for (int pos = range.first; pos <= range.last; ++pos) {
        p.stop.stop_if_raised();
        position_value* v = nullptr;
        if (!threads.take(pos, v)) {
            threads.stop();
            p.files.raw->seek(v->offset, v->first_line);
            run_positions_from(p, range, pos, *v, writer);
            return;
        }
        writer.write(pos, *v);
        threads.give_back(pos);
        positions_done(p, range, pos);
    }
}

}  // namespace

void run_positions(const position_pass& p, const position_range& range, int jobs, met_table& sized)
{
    run_files files = p.files;
    for (int pos = 1; pos < range.first; ++pos) {
        p.stop.stop_if_raised();
        position_site site;
        read_past_met(p.config, p.headers.nsubhrd_lines, p.nlines, files, site);
        check_position_site(*files.raw, site);
        if (pos == 1) {
            warn_first_position(p.diag, *files.raw, p.config, p.headers, p.first, site);
        }
        read_past_block(files, site);
    }
    position_writer writer(p);
    if (jobs > 1 && range.last > range.first) {
        sized = met_table();
        run_positions_on_threads(p, range, jobs, writer);
        return;
    }
    if (range.empty()) return;
    position_value v;
    v.met = std::move(sized);
    run_positions_from(p, range, range.first, v, writer);
}

}  // namespace zarbet
