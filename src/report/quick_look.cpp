/*
 * Gathers what the report shows of a run, position by position, as the records pass. Each position
 * gets an index entry, and the first ones up to limit_ also get a full station report. A position
 * is opened by begin_position, sized by begin_block, fed through record and closed by
 * end_position, which completes the counts and ends open runs. In between, entry_ and current_ say
 * where results go; current_ is null for a position that has just the index entry. Equal codes in
 * neighbouring records are handled as one run, so their meaning is worked out once.
 */
#include "report/quick_look.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/missing.hpp"
#include "report/station_fill.hpp"

namespace zarbet {

namespace {

// Slot of a code in the counts table, by its character.
constexpr std::array<std::uint8_t, 256> code_slot_table = [] {
    std::array<std::uint8_t, 256> t{};
    // Characters that belong to no code keep this slot and are counted as missing.
    for (auto& x : t) x = static_cast<std::uint8_t>(code_index(prov::missing));
    for (const prov c : prov_codes) {
        t[static_cast<unsigned char>(code_char(c))] = static_cast<std::uint8_t>(code_index(c));
    }
    return t;
}();

}  // namespace

// Plays back a position whose data was held. The held short-wave and replaced values need
// current_, so they follow begin_position. The log and warnings have to go in before end_position
// clears the pointers: after that a warning would be filed under the whole run.
void quick_look::take_position(const position_look& look, const block_source& block)
{
    begin_position(look.position);
    if (current_ != nullptr) {
        if (look.short_wave != nullptr) current_->raw_sw.swap(*look.short_wave);
        if (look.replaced != nullptr) {
            for (const replaced_raw& v : *look.replaced) replaced(v.row, v.col, v.raw);
        }
    }
    block.send(*this);
    // The short-wave memory goes back to the position's value for the next.
    if (current_ != nullptr && look.short_wave != nullptr) current_->raw_sw.swap(*look.short_wave);
    if (current_ != nullptr && look.log != nullptr) current_->log.take(*look.log);
    if (look.warnings != nullptr) {
        for (const held_warning& w : *look.warnings) warning("zarbet: warning: " + w.where);
    }
    end_position();
}

void quick_look::take_run_warnings(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        // Lines past the limit are dropped without being counted.
        if (run_warnings_.size() < report_warning_limit) run_warnings_.push_back(line);
    }
}

void quick_look::begin_position(int position)
{
    // Cleared first, so that a position past limit_ leaves here with no report and can't write
    // into the one before it.
    current_ = nullptr;
    run_records_ = 0;
    run_coded_ = false;
    looks_ = looks_of({});
    position_index& e = index_.emplace_back();
    e.position = position;
    entry_ = &e;
    if (static_cast<int>(stations_.size()) >= limit_) {
        ++left_out_;
        return;
    }
    e.shown = true;
    station_report& s = stations_.emplace_back();
    s.position = position;
    s.log.limit = report_log_limit;
    current_ = &s;
}

void quick_look::end_position() noexcept
{
    // The last run of equal codes is still waiting at this point and must be added before the
    // counts are read below.
    count_code_run();
    run_coded_ = false;
    if (entry_ != nullptr) {
        for (std::size_t k = 0; k < run_columns.size(); ++k) close_run(k, seen_);
        for (std::size_t k = 0; k < key_columns.size(); ++k) close_default(k, seen_);
    }
    if (current_ != nullptr && entry_ != nullptr) {
        const station_report& s = *current_;
        for (std::size_t k = 0; k < index_columns.size(); ++k) {
            // A shown position has its counts per column and code in the report, so its index
            // numbers are read off there. For the others count_code_run has added to the entry
            // directly.
            entry_->not_observed[k] = s.not_observed(index_columns[k]);
        }
        const auto r = code_index(prov::replaced);
        for (const auto& column : s.codes) entry_->replaced += column[r];
        const auto column_of = [&s](met_col c) -> const auto&
        {
            return s.codes[static_cast<std::size_t>(number(c) - number(prov_first))];
        };
        entry_->night_rule = column_of(met_col::sw_total)[r];
        // Replaced short-wave values are taken out of the sum, and those of the total stand apart
        // as night_rule. With 50 replaced values, 12 in each of the three short-wave columns,
        // replaced ends at 14 and night_rule at 12.
        entry_->replaced -= column_of(met_col::sw_total)[r] + column_of(met_col::sw_direct)[r] +
                            column_of(met_col::sw_diffuse)[r];
        for (std::size_t k = 0; k < key_columns.size(); ++k) {
            entry_->key_derived[k] = column_of(key_columns[k])[code_index(prov::derived)];
        }
    }
    if (current_ != nullptr && current_->count > 0) finish_block(*current_, step_);
    current_ = nullptr;
    entry_ = nullptr;
}

void keep_short_wave(const met_table& met, int nlines, const prov_table& codes,
                     short_wave_read& into)
{
    // The filler -1e30 stays wherever the code is neither observed nor derived, and for lines
    // beyond the code table. Records count from 1, the rows of into from 0.
    into.assign(static_cast<std::size_t>(nlines > 0 ? nlines : 0), {-1e30f, -1e30f, -1e30f});
    for (int i = 1; i <= nlines && i <= codes.rows(); ++i) {
        const const_met_row row = met.record(i);
        const const_prov_row code = codes.record(i);
        for (int k = 0; k < 3; ++k) {
            const prov c = code[short_wave_parts[k]];
            if (c != prov::observed && c != prov::derived) continue;
            into[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k)] =
                to_float(row[short_wave_parts[k]]);
        }
    }
}

void quick_look::begin_block(long long count, const position_site& site)
{
    // The record index starts again here. The first record relies on it: index 0 can't continue a
    // value run left from the position before.
    seen_ = 0;
    flag_ = site.mflag;
    if (entry_ != nullptr) {
        entry_->station = site.station;
        entry_->count = count < 0 ? 0 : count;
    }
    if (current_ != nullptr) start_block(*current_, count, site, step_);
}

void quick_look::add_stretch(const long_stretch& st)
{
    // Needs an open position, as entry_ is used unchecked. Stretches past the limit are still
    // counted.
    if (entry_->stretches.size() < stretch_limit) {
        entry_->stretches.push_back(st);
    } else {
        ++entry_->stretches_dropped;
    }
}

// The stretch of defaulted values of key_columns[k] ends before record end.
void quick_look::close_default(std::size_t k, long long end)
{
    const long long from = default_start_[k];
    default_start_[k] = -1;
    // The stretch must be longer than 24: with step_ at 1.0, 24 records are left out and 25 are
    // listed. A negative start means that no stretch was open.
    if (from < 0 || static_cast<double>(end - from) * step_ <= 24.0) return;
    add_stretch({key_columns[k], true, default_from_[k], prev_time_, end - from});
}

// The run of run_columns[k] ends before record end.
void quick_look::close_run(std::size_t k, long long end)
{
    value_run r{run_columns[k], run_start_[k], end - 1, run_from_[k], prev_time_, run_value_[k]};
    // The new start at end leaves an empty run behind, so closing the column again at the same
    // record adds nothing.
    run_start_[k] = end;
    if (r.records() <= 1) return;
    // On equal lengths the run closed first stays the longest.
    if (r.records() > entry_->longest.records()) entry_->longest = r;
    if (static_cast<double>(r.records()) * step_ > 24.0) {
        add_stretch({r.col, false, run_from_[k], prev_time_, r.records()});
    }
    if (current_ != nullptr && static_cast<double>(r.records()) * step_ > 24.0 &&
        current_->long_runs.size() < 200) {
        current_->long_runs.push_back(r);
    }
}

// Records with the same codes are counted as one run of codes, and what
// their codes say is worked out once for the run.
void quick_look::follow_codes(const_prov_row codes)
{
    if (codes) {
        if (!run_coded_ || std::memcmp(codes.data(), run_codes_.data(), prov_ncol) != 0) {
            // Has to come before the copy below, because it counts the run by the old codes in
            // run_codes_.
            count_code_run();
            // Most changes are of codes the looks do not read (a cloud
            // layer's height and type).
            const bool same = run_coded_ && same_looks(codes, const_prov_row(run_codes_.data()));
            std::memcpy(run_codes_.data(), codes.data(), prov_ncol);
            run_coded_ = true;
            if (!same) looks_ = looks_of(codes);
        }
        ++run_records_;
    } else if (run_coded_) {
        count_code_run();
        run_coded_ = false;
        looks_ = looks_of({});
    }
}

// Runs of an unchanged observed value of run_columns[k]; a value that is
// not observed, or missing, ends a run.
template <std::size_t k>
void quick_look::follow_run(const_met_row row, long long i)
{
    constexpr met_col c = run_columns[k];
    const double v = row[c];
    // A short-wave total of exactly 0 doesn't count, otherwise every night would make a run of
    // unchanged values.
    const bool counts =
        looks_.run_observed[k] && !is_missing(v, flag_) && !(c == met_col::sw_total && v == 0.0);
    if (counts && i > 0 && v == run_value_[k] && run_start_[k] < i) {
        // The run's time is kept once it has a second record.
        if (run_start_[k] + 1 == i) run_from_[k] = prev_time_;
        return;
    }
    // Only a run of two records or more is worth a look.
    if (run_start_[k] + 1 < i) close_run(k, i);
    // A start of i + 1 means that no run is open: at the next record the start isn't below the
    // index, so nothing can be continued.
    run_start_[k] = counts ? i : i + 1;
    run_value_[k] = v;
}

// Each column in turn, with its place in the record a constant.
template <std::size_t... k>
void quick_look::follow_runs(const_met_row row, long long i, std::index_sequence<k...>)
{
    (follow_run<k>(row, i), ...);
}

void quick_look::follow_defaults(long long i, const record_time& now)
{
    for (std::size_t k = 0; k < key_columns.size(); ++k) {
        const bool defaulted = looks_.key_defaulted[k];
        // The start is set once and held while the defaults last. A stretch still open at the end
        // of the position is closed by end_position.
        if (defaulted && default_start_[k] < 0) {
            default_start_[k] = i;
            default_from_[k] = now;
        } else if (!defaulted && default_start_[k] >= 0) {
            close_default(k, i);
        }
    }
}

void quick_look::record(const_met_row row, const_prov_row codes)
{
    if (entry_ == nullptr) return;
    position_index& e = *entry_;
    const long long i = seen_++;
    if (i >= e.count) return;
    const record_time now = time_of(row);
    if (i == 0) {
        e.first = now;
        default_start_.fill(-1);
    }
    if (i + 1 == e.count) e.last = now;
    // Goes before the steps below, which read from looks_ what this record's codes mean.
    follow_codes(codes);
    if (!codes && current_ != nullptr) ++current_->uncoded;
    follow_runs(row, i, std::make_index_sequence<run_columns.size()>{});
    follow_defaults(i, now);
    // The short-wave by day only: at night a modelled 0 is no outage.
    const double zen = row[met_col::zenith];
    // A record with a missing zenith counts as day, so its short-wave value is still looked at.
    if (is_missing(zen, flag_) || zen < 90.0) {
        ++e.daylit;
        if (!looks_.sw_from_raw) ++e.sw_day_not_observed;
    }
    // Set after the runs and stretches were followed, since they take it as the time of the record
    // before this one.
    prev_time_ = now;
    if (current_ != nullptr && current_->seen < current_->count) {
        add_record(*current_, row, codes, looks_, now, step_);
    }
}

// The records of the run of equal codes go to the counts: of every column
// for a position shown, of the index's columns otherwise.
void quick_look::count_code_run() noexcept
{
    const long long n = run_records_;
    // Emptied at once, so a second call without new records adds nothing.
    run_records_ = 0;
    if (n == 0 || !run_coded_ || entry_ == nullptr) return;
    if (current_ != nullptr) {
        for (std::size_t k = 0; k < run_codes_.size(); ++k) {
            current_
                ->codes[k][code_slot_table[static_cast<unsigned char>(code_char(run_codes_[k]))]] +=
                n;
        }
        // The index numbers of a shown position come from these counts in end_position; adding
        // them here as well would count them twice.
        return;
    }
    const const_prov_row c(run_codes_.data());
    for (std::size_t k = 0; k < index_columns.size(); ++k) {
        if (c[index_columns[k]] != prov::observed) entry_->not_observed[k] += n;
    }
    const auto sw_replaced = (c[met_col::sw_total] == prov::replaced ? 1 : 0) +
                             (c[met_col::sw_direct] == prov::replaced ? 1 : 0) +
                             (c[met_col::sw_diffuse] == prov::replaced ? 1 : 0);
    // For a run of 10 records with the three short-wave columns and one other replaced, this adds
    // 10 * (4 - 3) = 10, and night_rule gets 10 below.
    entry_->replaced +=
        n * (std::count(run_codes_.begin(), run_codes_.end(), prov::replaced) - sw_replaced);
    if (c[met_col::sw_total] == prov::replaced) entry_->night_rule += n;
    for (std::size_t k = 0; k < key_columns.size(); ++k) {
        if (c[key_columns[k]] == prov::derived) entry_->key_derived[k] += n;
    }
}

void quick_look::replaced(int row, met_col col, double raw)
{
    // Values are kept for shown positions and for columns drawn as a line series. Those past the
    // mark limit are dropped.
    if (current_ == nullptr || series_of(col) < 0 ||
        current_->ingest_raw.size() >= report_mark_limit) {
        return;
    }
    current_->ingest_raw.push_back({row, col, to_float(raw)});
}

void quick_look::warning(std::string_view line)
{
    if (entry_ == nullptr) {
        if (run_warnings_.size() < report_warning_limit) run_warnings_.emplace_back(line);
        return;
    }
    // The index counts the warning even when the position has no report to hold its text.
    ++entry_->warnings;
    if (current_ == nullptr) return;
    if (current_->warnings.size() < report_warning_limit) {
        current_->warnings.emplace_back(line);
    } else {
        ++current_->warnings_dropped;
    }
}

}  // namespace zarbet
