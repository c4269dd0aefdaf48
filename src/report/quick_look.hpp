// The quick-look report of a run: it takes every data position written, in
// order, from the run's writer, and keeps what station_report.hpp says.
// Memory grows with the number of positions shown, not with their records.
#pragma once

#include <string>
#include <vector>

#include "common/diagnostics.hpp"
#include "common/met_table.hpp"
#include "common/provenance.hpp"
#include "common/record_sink.hpp"
#include "common/replaced_raw.hpp"
#include "report/station_report.hpp"

namespace zarbet {

// The short-wave values (total, direct, diffuse) read before the
// completion of the radiation, per row of a position's table (-1e30: none
// read): the night rule replaces some of them, and the page marks those.
using short_wave_read = std::vector<std::array<float, 3>>;
void keep_short_wave(const met_table& met, int nlines, const prov_table& codes,
                     short_wave_read& into);

// What the page takes of one data position besides its block: the
// position's log text and warnings, the raw values ingestion replaced and
// the short-wave values read.
struct position_look {
    int position = 0;  // from 1
    const std::string* log = nullptr;
    const std::vector<held_warning>* warnings = nullptr;
    const replaced_raws* replaced = nullptr;
    short_wave_read* short_wave = nullptr;  // the page borrows its memory
};

// Hands the records of a position's block to a sink. A continued block is
// written as it is sent: its log lines and warnings are in the look once
// send returns.
class block_source {
public:
    virtual void send(record_sink& sink) const = 0;

protected:
    block_source() = default;
    block_source(const block_source&) = default;
    block_source& operator=(const block_source&) = default;
    ~block_source() = default;
};

class quick_look final : public record_sink {
public:
    // time_step: hours per record, for the runs longer than a day.
    explicit quick_look(int station_limit, double time_step = 1.0)
        : limit_(station_limit < 0 ? 0 : station_limit), step_(time_step > 0.0 ? time_step : 1.0)
    {
    }

    // One data position, in position order: its section (unless the
    // position is beyond the limit) and its line of the index.
    void take_position(const position_look& look, const block_source& block);
    // The warnings about the run as a whole, as standard error shows them.
    void take_run_warnings(const std::vector<std::string>& lines);

    // The block's records, sent by the block source of take_position: a
    // block of count records at site (its missing flag is the block's).
    void begin_block(long long count, const position_site& site);
    void begin_block(const block_head& head) override { begin_block(head.count, *head.site); }
    void record(const_met_row row, const_prov_row codes) override;
    void end_block() override {}

    [[nodiscard]] const std::vector<station_report>& stations() const noexcept { return stations_; }
    [[nodiscard]] const std::vector<position_index>& index() const noexcept { return index_; }
    // Warnings about the run as a whole (given outside any position).
    [[nodiscard]] const std::vector<std::string>& run_warnings() const noexcept
    {
        return run_warnings_;
    }
    [[nodiscard]] int limit() const noexcept { return limit_; }
    [[nodiscard]] double time_step() const noexcept { return step_; }
    // The metadata's time step, known after the metadata is read.
    void set_time_step(double hours) noexcept { step_ = hours > 0.0 ? hours : 1.0; }
    // Positions written but not reported.
    [[nodiscard]] long long left_out() const noexcept { return left_out_; }

private:
    // The index line's part of record i: the runs of equal codes, of an
    // unchanged value and of defaulted values, and the daylit records.
    void follow_codes(const_prov_row codes);
    template <std::size_t k>
    void follow_run(const_met_row row, long long i);
    template <std::size_t... k>
    void follow_runs(const_met_row row, long long i, std::index_sequence<k...>);
    void follow_defaults(long long i, const record_time& now);
    // A data position starts: the warnings given count for it.
    void begin_position(int position);
    void end_position() noexcept;
    void warning(std::string_view line);
    void replaced(int row, met_col col, double raw);
    void close_run(std::size_t k, long long end);
    void close_default(std::size_t k, long long end);
    void add_stretch(const long_stretch& st);
    void count_code_run() noexcept;

    int limit_;
    double step_;
    long long left_out_ = 0;
    std::vector<station_report> stations_;
    std::vector<position_index> index_;
    std::vector<std::string> run_warnings_;
    station_report* current_ = nullptr;
    position_index* entry_ = nullptr;
    long long seen_ = 0;  // records of the current block, shown or not
    double flag_ = 0.0;   // its missing flag
    // The run of each of run_columns now going on.
    std::array<double, run_columns.size()> run_value_{};
    std::array<long long, run_columns.size()> run_start_{};
    std::array<record_time, run_columns.size()> run_from_{};
    // The stretch of defaulted or persisted values of each key column now
    // going on (-1: none).
    std::array<long long, key_columns.size()> default_start_{};
    std::array<record_time, key_columns.size()> default_from_{};
    record_time prev_time_;  // of the record before
    // The codes of the records since their last change, counted once per
    // run, and what they say for the page.
    std::array<prov, prov_ncol> run_codes_{};
    long long run_records_ = 0;
    bool run_coded_ = false;
    code_looks looks_;
};

}  // namespace zarbet
