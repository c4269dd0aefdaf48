#include "report/quick_look.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/missing.hpp"
#include "radiation/module_radiation.hpp"
#include "radiation/record_radiation.hpp"

namespace zarbet {

namespace {

// Slot of a code in the counts table, by its character.
constexpr std::array<std::uint8_t, 256> code_slot_table = [] {
    std::array<std::uint8_t, 256> t{};
    for (auto& x : t) x = static_cast<std::uint8_t>(code_index(prov::missing));
    for (const prov c : prov_codes) {
        t[static_cast<unsigned char>(code_char(c))] = static_cast<std::uint8_t>(code_index(c));
    }
    return t;
}();

// A time value cut to a whole number; nothing sensible fits beyond ±1e9.
int whole(double v) noexcept
{
    return v > -1e9 && v < 1e9 ? static_cast<int>(v) : 0;
}

record_time time_of(const_met_row row) noexcept
{
    return {whole(row[met_col::year]), whole(row[met_col::day]), whole(row[met_col::hour]),
            whole(row[met_col::minute])};
}

// A value as the buckets keep it: beyond the range of a float it is held
// at ±1e30, which no plot range reaches anyway; not a number stays one.
float to_float(double v) noexcept
{
    constexpr double big = 1e30;
    return static_cast<float>(v > big ? big : (v < -big ? -big : v));
}

// The value class of a code, by its character.
constexpr std::array<value_class, 256> class_table = [] {
    std::array<value_class, 256> t{};
    for (auto& x : t) x = vc_observed;
    for (const prov c : prov_codes) t[static_cast<unsigned char>(code_char(c))] = class_of(c);
    return t;
}();

value_class class_at(const_prov_row codes, met_col c) noexcept
{
    return codes ? class_table[static_cast<unsigned char>(code_char(codes[c]))] : vc_observed;
}

prov code_at(const_prov_row codes, met_col c) noexcept
{
    return codes ? codes[c] : prov::observed;
}

bool observed(const_prov_row codes, met_col c) noexcept
{
    return code_at(codes, c) == prov::observed;
}

// Counts the next record of the block and returns its bucket, keeping the
// time of a bucket's first record and of the block's first and last. By
// record, record i is in bucket i * nbuckets / count; by day, a bucket
// starts with every days_per_bucket-th change of the record's day.
long long next_bucket(station_report& s, const record_time& t) noexcept
{
    const long long i = s.seen++;
    bool starts = false;
    if (s.daily) {
        if (i == 0) {
            starts = true;
        } else if (t.day != s.prev_time.day || t.year != s.prev_time.year) {
            starts = ++s.day_changes % s.days_per_bucket == 0 && s.cur_bucket + 1 < s.capacity;
        }
    } else if (i == s.bucket_end) {
        // The bucket is advanced at its first record instead of dividing
        // per record.
        starts = true;
        s.bucket_end = ((s.cur_bucket + 2) * s.count + s.capacity - 1) / s.capacity;
    }
    if (starts) {
        ++s.cur_bucket;
        s.nbuckets = static_cast<int>(s.cur_bucket + 1);
        s.bucket_time[static_cast<std::size_t>(s.cur_bucket)] = t;
        if (i == 0) s.first = t;
    }
    if (i + 1 == s.count) s.last = t;
    return s.cur_bucket;
}

// The range, mean and classes of the line series in bucket b; a missing
// value leaves them as they were.
void add_lines(station_report& s, std::size_t b, const_met_row row, const_prov_row codes,
               const std::array<value_class, nline_series>& classes, double flag) noexcept
{
    bucket_cell* const row_cells = s.cell.data() + s.at(0, static_cast<int>(b));
    for (int k = 0; k < nline_series; ++k) {
        const met_col c = line_series[static_cast<std::size_t>(k)];
        const double v = row[c];
        if (is_missing(v, flag)) continue;
        bucket_cell& cell = row_cells[k];
        const float f = to_float(v);
        cell.lo = f < cell.lo ? f : cell.lo;
        cell.hi = f > cell.hi ? f : cell.hi;
        cell.sum += f;
        ++cell.n;
        const value_class vc = classes[static_cast<std::size_t>(k)];
        cell.nobs += vc == vc_observed ? 1U : 0U;
        cell.cls |= class_bit(vc);
    }
    const double snow = row[met_col::snow_depth];
    if (!is_missing(snow, flag) && snow != 0.0) s.any_snow = true;
    const double wd = row[met_col::wind_direction];
    if (s.daily && !is_missing(wd, flag)) {
        // Whole degrees are enough for the mean of a day.
        const long deg = wd >= 0.0 && wd <= 360.0 ? std::lround(wd) : 0;
        const std::array<float, 2>& u = s.dir_unit[static_cast<std::size_t>(deg)];
        s.dir_x[b] += u[0];
        s.dir_y[b] += u[1];
    }
    const prov whole_record = code_at(codes, met_col::temperature);
    if (whole_record == prov::gap) s.bucket_bits[b] |= bucket_gap;
    if (whole_record == prov::kept) s.bucket_bits[b] |= bucket_kept;
}

// Precipitation: the two amounts of the record, each with its type.
void add_precipitation(station_report& s, std::size_t b, const_met_row row, const_prov_row codes,
                       double flag) noexcept
{
    double wet = 0.0;
    std::uint8_t phase = 0;
    std::uint8_t cls = 0;
    const auto take = [&](met_col amount, met_col type) {
        const double p = row[amount];
        if (is_missing(p, flag)) return;
        cls |= class_bit(class_at(codes, amount));
        if (!(p > 0.0)) return;
        wet += p;
        const double ty = std::trunc(row[type]);
        phase |= ty == 2.0 ? phase_rain : ty == 3.0 ? phase_snow : phase_other;
    };
    take(met_col::precip, met_col::precip_type);
    take(met_col::precip2, met_col::precip2_type);
    if (wet > 0.0) {
        const float w = to_float(wet);
        if (s.daily) {
            s.precip[b] += w;
        } else if (w > s.precip[b]) {
            s.precip[b] = w;
        }
        s.precip_phase[b] |= phase;
    }
    s.precip_cls[b] |= cls;
}

// The modelled zenith at a fraction f of the step after the time t.
double zenith_at(const record_time& t, double f, double step, const position_site& site)
{
    return sol_zen(t.year, t.day, t.hour + f * step, t.minute, site).zenith;
}

// Night from the modelled zenith, by record: where the sun crosses the
// horizon between two stamps, found by halving the step.
void add_night(station_report& s, const_met_row row, double step)
{
    const record_time t = time_of(row);
    const double zen = zenith_at(t, 0.0, step, s.site);
    const long long i = s.seen - 1;
    if (i == 0) {
        s.starts_at_night = zen >= 90.0;
    } else if ((s.prev_zenith >= 90.0) != (zen >= 90.0)) {
        const bool was_night = s.prev_zenith >= 90.0;
        double lo = 0.0, hi = 1.0;
        for (int k = 0; k < 14; ++k) {
            const double mid = 0.5 * (lo + hi);
            ((zenith_at(s.prev_time, mid, step, s.site) >= 90.0) == was_night ? lo : hi) = mid;
        }
        s.night_edges.push_back(static_cast<float>(static_cast<double>(i - 1) + 0.5 * (lo + hi)));
    }
    s.prev_zenith = zen;
}

// The row of the position's table that the block's current record is;
// 0 for a record kept or synthesised before the table's records.
long long table_row(const station_report& s) noexcept
{
    const long long r = s.seen - s.row_offset;
    return r >= 1 ? r : 0;
}

// The mean day: observed short-wave and air temperature by clock hour, and
// the short-wave the model gives for the record's sun and clouds.
void add_mean_day(station_report& s, const_met_row row, const_prov_row codes, double flag)
{
    const double hour = row[met_col::hour];
    if (!(hour >= 0.0 && hour < 48.0)) return;
    const auto h = static_cast<std::size_t>(static_cast<int>(hour) % 24);
    mean_day& d = s.day;
    d.clock[h] += (hour >= 24.0 ? hour - 24.0 : hour) + row[met_col::minute] / 60.0;
    ++d.n_clock[h];
    const double t = row[met_col::temperature];
    if (!is_missing(t, flag) && observed(codes, met_col::temperature)) {
        d.temp[h] += t;
        ++d.n_temp[h];
    }
    const double sw = row[met_col::sw_total];
    const prov sw_code = code_at(codes, met_col::sw_total);
    if (is_missing(sw, flag)) return;
    if (sw_code == prov::modelled) {
        d.sw_model[h] += sw;
        ++d.n_sw_model[h];
        return;
    }
    if (sw_code != prov::observed && sw_code != prov::replaced) return;
    // What the record's short-wave would be modelled to.
    const long long at = table_row(s);
    const auto r = static_cast<std::size_t>(at - 1);
    const double raw = at > 0 && r < s.raw_sw.size() && s.raw_sw[r][0] > -1e29f
                           ? static_cast<double>(s.raw_sw[r][0])
                           : sw;
    d.sw_obs[h] += raw;
    ++d.n_sw_obs[h];
    // The model's mean day from every record of a block of up to 40 days;
    // from about 40 days spread over a longer one, which are as many calls
    // as such a block and give the same curve.
    const auto day = static_cast<long long>(static_cast<double>(s.seen - 1) * s.step / 24.0);
    if (day % s.model_every != 0) return;
    const double zen = row[met_col::zenith];
    double model = 0.0;
    if (!is_missing(zen, flag) && zen < 90.0) {
        std::array<double, met_ncol> copy{};
        std::copy(row.data(), row.data() + met_ncol, copy.begin());
        double tot = flag, dir = flag, dif = flag;
        model_shortwave(met_row(copy.data()), zen, tot, dir, dif, s.site);
        model = tot;
    }
    d.sw_model[h] += model;
    ++d.n_sw_model[h];
}

// The clock hour of the least modelled zenith on the middle day of the
// block: the whole hour of it, then to two minutes around that hour.
double modelled_noon(const station_report& s, const record_time& mid)
{
    const auto zenith = [&](int minutes) {
        return sol_zen(mid.year, mid.day, minutes / 60, minutes % 60, s.site).zenith;
    };
    int best = 0;
    double least = zenith(0);
    for (int m = 60; m < 24 * 60; m += 60) {
        const double z = zenith(m);
        if (z < least) {
            least = z;
            best = m;
        }
    }
    const int around = best;
    for (int m = std::max(0, around - 60); m <= std::min(24 * 60 - 2, around + 60); m += 2) {
        const double z = zenith(m);
        if (z < least) {
            least = z;
            best = m;
        }
    }
    return best / 60.0;
}

// A replaced value whose raw value is known gets a mark at it.
void add_marks(station_report& s, std::size_t b, const_prov_row codes)
{
    const long long row = table_row(s);
    if (!codes || row == 0) return;
    const auto mark = [&](met_col c, float raw) {
        if (codes[c] != prov::replaced || s.marks.size() >= report_mark_limit) return;
        s.marks.push_back({static_cast<int>(b), static_cast<std::int8_t>(series_of(c)), raw});
    };
    const auto r = static_cast<std::size_t>(row - 1);
    if (r < s.raw_sw.size()) {
        constexpr met_col parts[3] = {met_col::sw_total, met_col::sw_direct, met_col::sw_diffuse};
        for (std::size_t k = 0; k < 3; ++k) {
            if (s.raw_sw[r][k] > -1e29f) mark(parts[k], s.raw_sw[r][k]);
        }
    }
    while (s.ingest_next < s.ingest_raw.size() && s.ingest_raw[s.ingest_next].row <= row) {
        const station_report::raw_value& v = s.ingest_raw[s.ingest_next++];
        if (v.row == row) mark(v.col, v.raw);
    }
}

}  // namespace

long long station_report::code_count(int k, int slot) const noexcept
{
    const long long c = codes[static_cast<std::size_t>(k)][static_cast<std::size_t>(slot)];
    return slot == static_cast<int>(code_index(prov::observed)) ? c + uncoded : c;
}

long long station_report::not_observed(met_col c) const noexcept
{
    const auto& row = codes[static_cast<std::size_t>(number(c) - number(prov_first))];
    long long total = 0;
    for (int k = 0; k < ncode_slots; ++k) {
        if (k != static_cast<int>(code_index(prov::observed)))
            total += row[static_cast<std::size_t>(k)];
    }
    return total;
}

void quick_look::begin_position(int position, text_writer& log)
{
    current_ = nullptr;
    run_records_ = 0;
    run_coded_ = false;
    series_class_.fill(vc_observed);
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
    log.attach(&s.log);
}

void quick_look::end_position(text_writer& log) noexcept
{
    count_code_run();
    run_coded_ = false;
    if (entry_ != nullptr) {
        for (std::size_t k = 0; k < run_columns.size(); ++k) close_run(k, seen_);
    }
    if (current_ != nullptr && entry_ != nullptr) {
        const station_report& s = *current_;
        for (std::size_t k = 0; k < index_columns.size(); ++k) {
            entry_->not_observed[k] = s.not_observed(index_columns[k]);
        }
        const auto r = code_index(prov::replaced);
        for (const auto& column : s.codes) entry_->replaced += column[r];
    }
    if (current_ != nullptr && current_->count > 0) {
        station_report& s = *current_;
        const long long mid = (s.count - 1) / 2;
        // The middle record's day: the first bucket's time moved on by half
        // the block (a day is enough for the noon).
        record_time t = s.first;
        t.day += static_cast<int>(static_cast<double>(mid) * step_ / 24.0);
        if (t.day > 365) t.day = 365;
        s.day.noon = modelled_noon(s, t);
        s.raw_sw = {};
        s.ingest_raw = {};
    }
    log.attach(nullptr);
    current_ = nullptr;
    entry_ = nullptr;
}

void quick_look::before_completion(const met_table& met, int nlines, const prov_table& codes)
{
    if (current_ == nullptr) return;
    read_short_wave(met, nlines, codes, current_->raw_sw);
}

void quick_look::take_short_wave(short_wave_read& read)
{
    if (current_ != nullptr) current_->raw_sw.swap(read);
}

void quick_look::read_short_wave(const met_table& met, int nlines, const prov_table& codes,
                                 short_wave_read& into)
{
    into.assign(static_cast<std::size_t>(nlines > 0 ? nlines : 0), {-1e30f, -1e30f, -1e30f});
    constexpr met_col parts[3] = {met_col::sw_total, met_col::sw_direct, met_col::sw_diffuse};
    for (int i = 1; i <= nlines && i <= codes.rows(); ++i) {
        const const_met_row row = met.record(i);
        const const_prov_row code = codes.record(i);
        for (int k = 0; k < 3; ++k) {
            const prov c = code[parts[k]];
            if (c != prov::observed && c != prov::derived) continue;
            into[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k)] =
                to_float(row[parts[k]]);
        }
    }
}

void quick_look::begin_block(long long count, const position_site& site)
{
    seen_ = 0;
    flag_ = site.mflag;
    if (entry_ != nullptr) {
        entry_->station = site.station;
        entry_->count = count < 0 ? 0 : count;
    }
    if (current_ == nullptr) return;
    station_report& s = *current_;
    s.site = site;
    s.count = count < 0 ? 0 : count;
    s.seen = 0;
    s.cur_bucket = -1;
    s.bucket_end = 0;
    s.nbuckets = 0;
    s.day_changes = 0;
    s.step = step_;
    const double hours = static_cast<double>(s.count) * step_;
    s.daily = hours > daily_after_hours;
    if (s.daily) {
        const double days = std::ceil(hours / 24.0) + 2.0;
        s.days_per_bucket = static_cast<int>(std::ceil(days / report_buckets));
        s.capacity = static_cast<int>(std::ceil(days / s.days_per_bucket)) + 1;
    } else {
        s.days_per_bucket = 1;
        s.capacity = static_cast<int>(s.count < report_buckets ? s.count : report_buckets);
    }
    const auto nb = static_cast<std::size_t>(s.capacity);
    const std::size_t n = nb * static_cast<std::size_t>(nline_series);
    s.cell.assign(n, bucket_cell{});
    s.precip.assign(nb, 0.0f);
    if (s.daily && s.dir_unit.empty()) {
        constexpr double to_rad = 3.141592653589793 / 180.0;
        s.dir_unit.resize(361);
        for (std::size_t d = 0; d <= 360; ++d) {
            s.dir_unit[d] = {static_cast<float>(std::sin(static_cast<double>(d) * to_rad)),
                             static_cast<float>(std::cos(static_cast<double>(d) * to_rad))};
        }
    }
    s.dir_x.assign(s.daily ? nb : 0, 0.0f);
    s.dir_y.assign(s.daily ? nb : 0, 0.0f);
    s.precip_phase.assign(nb, 0);
    s.precip_cls.assign(nb, 0);
    s.bucket_bits.assign(nb, 0);
    s.bucket_time.assign(nb, record_time{});
    s.night_edges.clear();
    s.marks.clear();
    s.long_runs.clear();
    s.day = mean_day{};
    s.model_every = std::max(1LL, static_cast<long long>(hours / daily_after_hours));
    // The table's rows are the block's last records.
    const auto rows = static_cast<long long>(s.raw_sw.size());
    s.row_offset = rows > 0 && s.count > rows ? s.count - rows : 0;
    s.ingest_next = 0;
}

// The run of run_columns[k] ends before record end.
void quick_look::close_run(std::size_t k, long long end)
{
    value_run r{run_columns[k], run_start_[k], end - 1};
    run_start_[k] = end;
    if (r.records() <= 1) return;
    if (r.records() > entry_->longest.records()) entry_->longest = r;
    if (current_ != nullptr && static_cast<double>(r.records()) * step_ > 24.0 &&
        current_->long_runs.size() < 200) {
        current_->long_runs.push_back(r);
    }
}

void quick_look::record(const_met_row row, const_prov_row codes)
{
    if (entry_ == nullptr) return;
    position_index& e = *entry_;
    const long long i = seen_++;
    if (i >= e.count) return;
    if (i == 0) e.first = time_of(row);
    if (i + 1 == e.count) e.last = time_of(row);
    // Records with the same codes are counted as one run of codes.
    if (codes) {
        if (!run_coded_ ||
            !std::equal(codes.data(), codes.data() + prov_ncol, run_codes_.begin())) {
            count_code_run();
            std::copy(codes.data(), codes.data() + prov_ncol, run_codes_.begin());
            run_coded_ = true;
            for (std::size_t k = 0; k < line_series.size(); ++k) {
                series_class_[k] =
                    class_table[static_cast<unsigned char>(code_char(codes[line_series[k]]))];
            }
        }
        ++run_records_;
    } else if (run_coded_) {
        count_code_run();
        run_coded_ = false;
        series_class_.fill(vc_observed);
    }
    if (!codes && current_ != nullptr) ++current_->uncoded;
    // Runs of an unchanged observed value; a value that is not observed,
    // or missing, ends a run.
    for (std::size_t k = 0; k < run_columns.size(); ++k) {
        const met_col c = run_columns[k];
        const double v = row[c];
        const bool counts =
            observed(codes, c) && !is_missing(v, flag_) && !(c == met_col::sw_total && v == 0.0);
        if (counts && i > 0 && v == run_value_[k] && run_start_[k] < i) continue;
        // Only a run of two records or more is worth a look.
        if (run_start_[k] + 1 < i) close_run(k, i);
        run_start_[k] = counts ? i : i + 1;
        run_value_[k] = v;
    }

    if (current_ == nullptr) return;
    station_report& s = *current_;
    if (s.seen >= s.count) return;
    const record_time t = time_of(row);
    const auto b = static_cast<std::size_t>(next_bucket(s, t));
    const double flag = s.site.mflag;
    add_lines(s, b, row, codes, series_class_, flag);
    add_precipitation(s, b, row, codes, flag);
    if (!s.daily) add_night(s, row, step_);
    add_mean_day(s, row, codes, flag);
    add_marks(s, b, codes);
    s.prev_time = t;
}

// The records of the run of equal codes go to the counts: of every column
// for a position shown, of the index's columns otherwise.
void quick_look::count_code_run() noexcept
{
    const long long n = run_records_;
    run_records_ = 0;
    if (n == 0 || !run_coded_ || entry_ == nullptr) return;
    if (current_ != nullptr) {
        for (std::size_t k = 0; k < run_codes_.size(); ++k) {
            current_
                ->codes[k][code_slot_table[static_cast<unsigned char>(code_char(run_codes_[k]))]] +=
                n;
        }
        return;
    }
    const const_prov_row c(run_codes_.data());
    for (std::size_t k = 0; k < index_columns.size(); ++k) {
        if (c[index_columns[k]] != prov::observed) entry_->not_observed[k] += n;
    }
    entry_->replaced += n * std::count(run_codes_.begin(), run_codes_.end(), prov::replaced);
}

void quick_look::replaced(int row, met_col col, double raw)
{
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
    ++entry_->warnings;
    if (current_ == nullptr) return;
    if (current_->warnings.size() < report_warning_limit) {
        current_->warnings.emplace_back(line);
    } else {
        ++current_->warnings_dropped;
    }
}

}  // namespace zarbet
