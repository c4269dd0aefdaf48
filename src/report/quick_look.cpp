#include "report/quick_look.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/calendar.hpp"
#include "common/missing.hpp"
#include "radiation/module_radiation.hpp"
#include "radiation/record_radiation.hpp"
#include "report/dates.hpp"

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
    if (i == 0 || t.day != s.prev_time.day || t.year != s.prev_time.year) {
        // The calendar month of the record, worked out once a day.
        int month = 1, dom = 1;
        month_and_day(t.year, t.day, month, dom);
        s.month_key = t.year * 12 + month - 1;
    }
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
    if (s.daily) {
        // Its place in the bucket: the days of the bucket before its own,
        // and its clock time.
        const double hours = std::clamp(t.hour + t.minute / 60.0, 0.0, 24.0);
        const double place =
            ((s.day_changes % s.days_per_bucket) + hours / 24.0) / s.days_per_bucket;
        const auto b = static_cast<std::size_t>(s.cur_bucket);
        s.bucket_place[b] += static_cast<float>(place);
        ++s.bucket_records[b];
    }
    return s.cur_bucket;
}

constexpr int sw_first = series_of(met_col::sw_total);
static_assert(series_of(met_col::sw_direct) == sw_first + 1 &&
              series_of(met_col::sw_diffuse) == sw_first + 2);

// The range, mean and classes of the line series in bucket b; a missing
// value leaves them as they were.
void add_lines(station_report& s, std::size_t b, const_met_row row, const_prov_row codes,
               const std::array<value_class, nline_series>& classes, double flag) noexcept
{
    bucket_cell* const row_cells = s.cell.data() + s.at(0, static_cast<int>(b));
    // By day the short-wave of a night record is left out of the day's
    // style: at night a modelled or rule-set 0 is no outage.
    const double zen = row[met_col::zenith];
    const bool night = s.daily && !is_missing(zen, flag) && zen >= 90.0;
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
        if (night && k >= sw_first && k < sw_first + 3) {
            ++cell.nnight;
            continue;
        }
        const value_class vc = classes[static_cast<std::size_t>(k)];
        cell.nobs += vc == vc_observed ? 1U : 0U;
        cell.cls |= class_bit(vc);
    }
    const double snow = row[met_col::snow_depth];
    if (!is_missing(snow, flag) && snow != 0.0) s.any_snow = true;
    const double wd = row[met_col::wind_direction];
    if (s.daily && !is_missing(wd, flag) && wd >= 0.0 && wd <= 360.0) {
        // Whole degrees are enough for the mean of a day.
        const long deg = std::lround(wd);
        const std::array<float, 2>& u = s.dir_unit[static_cast<std::size_t>(deg)];
        s.dir_x[b] += u[0];
        s.dir_y[b] += u[1];
        const int key = s.month_key;
        if (s.dir_first_month < 0) s.dir_first_month = key;
        const int m = key - s.dir_first_month;
        if (m >= 0 && m < wind_months) {
            const auto sector = static_cast<int>(std::fmod(wd + 11.25, 360.0) / 22.5);
            const auto at = static_cast<std::size_t>(m * wind_sectors + sector);
            if (at >= s.dir_months.size())
                s.dir_months.resize(at / wind_sectors * wind_sectors + wind_sectors, 0);
            ++s.dir_months[at];
        }
    }
    const prov whole_record = code_at(codes, met_col::temperature);
    if (whole_record == prov::gap) {
        s.bucket_bits[b] |= bucket_gap;
        const record_time t = time_of(row);
        if (s.gap_records++ == 0) s.gap_from = t;
        s.gap_to = t;
    }
    if (whole_record == prov::kept) s.bucket_bits[b] |= bucket_kept;
}

// Precipitation: the two amounts of the record, each with its type.
void add_precipitation(station_report& s, std::size_t b, const_met_row row, const_prov_row codes,
                       double flag) noexcept
{
    double wet = 0.0;
    std::uint8_t phase = 0;
    const auto take = [&](met_col amount, met_col type, std::uint8_t& cls, bool& any) {
        const double p = row[amount];
        if (is_missing(p, flag)) return;
        cls |= class_bit(class_at(codes, amount));
        if (!(p > 0.0)) return;
        any = true;
        wet += p;
        const double ty = std::trunc(row[type]);
        phase |= ty == 2.0 ? phase_rain : ty == 3.0 ? phase_snow : phase_other;
    };
    take(met_col::precip, met_col::precip_type, s.precip_cls[b], s.precip_wet[0]);
    take(met_col::precip2, met_col::precip2_type, s.precip2_cls[b], s.precip_wet[1]);
    if (wet > 0.0) {
        s.precip_total += wet;
        const int key = s.month_key;
        if (s.precip_months.empty() || s.precip_months.back().first != key) {
            if (s.precip_months.size() < 1200) s.precip_months.emplace_back(key, 0.0);
        }
        if (s.precip_months.back().first == key) s.precip_months.back().second += wet;
        const float w = to_float(wet);
        if (s.daily) {
            s.precip[b] += w;
        } else if (w > s.precip[b]) {
            s.precip[b] = w;
        }
        s.precip_phase[b] |= phase;
    }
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

// The short-wave the model gives for the record's sun and clouds (0 at
// night).
double modelled_sw(const station_report& s, const_met_row row, double flag)
{
    const double zen = row[met_col::zenith];
    if (is_missing(zen, flag) || zen >= 90.0) return 0.0;
    std::array<double, met_ncol> copy{};
    std::copy(row.data(), row.data() + met_ncol, copy.begin());
    double tot = flag, dir = flag, dif = flag;
    model_shortwave(met_row(copy.data()), zen, tot, dir, dif, s.site);
    return tot;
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
    const double model = modelled_sw(s, row, flag);
    // The fingerprint of the same record takes it too.
    s.model_of = s.seen;
    s.model = model;
    d.sw_model[h] += model;
    ++d.n_sw_model[h];
}

// The strip class of the first not observed key quantity of the record, as
// the fingerprint's codes keep it; the short-wave counts by day only, and a
// value derived from observed ones (RH from the dew point, Prec from a
// gauge's totals) is observed.
std::uint8_t key_codes_cell(const_prov_row codes, bool day) noexcept
{
    if (!codes) return 1 + vc_observed;
    std::uint8_t bits = 0;
    for (const met_col c : key_columns) {
        if (c == met_col::sw_total && !day) continue;
        const value_class vc = class_at(codes, c);
        if (vc != vc_derived) bits |= class_bit(vc);
    }
    for (const value_class c : {vc_replaced, vc_gap, vc_kept, vc_modelled, vc_default}) {
        if ((bits & class_bit(c)) != 0) return static_cast<std::uint8_t>(1 + c);
    }
    return 1 + vc_observed;
}

// The fingerprint's cells of the record.
void add_fingerprint(station_report& s, const_met_row row, const_prov_row codes,
                     const record_time& t, double flag)
{
    fingerprint& f = s.print;
    if (f.columns == 0) return;
    if (s.seen == 1) f.first_day = day_number(t.year, t.day);
    const double row_at = day_number(t.year, t.day) - f.first_day;
    if (!(row_at >= 0.0 && row_at < f.rows)) return;
    const double hours = std::clamp(t.hour + t.minute / 60.0, 0.0, 23.999);
    const int col = std::min(f.columns - 1, static_cast<int>(hours * f.columns / 24.0));
    const auto at = static_cast<std::size_t>(row_at) * static_cast<std::size_t>(f.columns) +
                    static_cast<std::size_t>(col);
    const double zen = row[met_col::zenith];
    const bool day = is_missing(zen, flag) || zen < 90.0;
    f.codes[at] = key_codes_cell(codes, day);
    const double sw = row[met_col::sw_total];
    if (is_missing(sw, flag)) {
        f.sw[at] = fs_none;
        return;
    }
    const prov code = code_at(codes, met_col::sw_total);
    // What the radiometer read: before the night rule set it to 0.
    const long long tr = table_row(s);
    const auto r = static_cast<std::size_t>(tr - 1);
    const bool read = tr > 0 && r < s.raw_sw.size() && s.raw_sw[r][0] > -1e29f;
    const double raw = read ? static_cast<double>(s.raw_sw[r][0]) : sw;
    const bool obs = code == prov::observed || code == prov::derived || read;
    if (!obs) {
        f.sw[at] = day ? fs_not_observed : fs_night;
        return;
    }
    if (!day && !(raw > 20.0)) {
        f.sw[at] = fs_night;
        return;
    }
    const double d = raw - (s.model_of == s.seen ? s.model : modelled_sw(s, row, flag));
    f.sw[at] = d < -300.0   ? fs_low2
               : d < -100.0 ? fs_low
               : d <= 100.0 ? fs_match
               : d <= 300.0 ? fs_high
                            : fs_high2;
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

double station_report::record_at(double r) const noexcept
{
    if (count <= 0 || nbuckets <= 0) return 0.0;
    if (!daily) return (r + 1.0) / static_cast<double>(count);
    // By day the plot spans whole days from the first record's day.
    const double first_hours = first.hour + first.minute / 60.0;
    return (first_hours + r * step) / 24.0 / (static_cast<double>(nbuckets) * days_per_bucket);
}

double station_report::bucket_at(int b) const noexcept
{
    if (nbuckets <= 0) return 0.0;
    if (daily) {
        const auto i = static_cast<std::size_t>(b);
        const double place =
            bucket_records[i] > 0 ? static_cast<double>(bucket_place[i]) / bucket_records[i] : 0.5;
        return (b + place) / nbuckets;
    }
    return record_at(0.5 * static_cast<double>(first_record(b) + first_record(b + 1) - 1));
}

double station_report::bucket_from(int b) const noexcept
{
    if (nbuckets <= 0) return 0.0;
    if (daily) return static_cast<double>(b) / nbuckets;
    return record_at(static_cast<double>(first_record(b)) - 1.0);
}

double position_index::key_share(std::size_t k) const noexcept
{
    if (count <= 0) return 0.0;
    const auto share = [this](long long n) {
        return static_cast<double>(n) / static_cast<double>(count);
    };
    if (key_columns[k] == met_col::sw_total) {
        return daylit > 0 ? static_cast<double>(sw_day_not_observed) / static_cast<double>(daylit)
                          : 0.0;
    }
    const auto at = static_cast<std::size_t>(
        std::find(index_columns.begin(), index_columns.end(), key_columns[k]) -
        index_columns.begin());
    return share(not_observed[at] - key_derived[k]);
}

double position_index::attention() const noexcept
{
    double sum = 0.0;
    for (std::size_t k = 0; k < key_columns.size(); ++k) sum += key_share(k);
    return sum / static_cast<double>(key_columns.size());
}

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
        if (run_warnings_.size() < report_warning_limit) run_warnings_.push_back(line);
    }
}

void quick_look::begin_position(int position)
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
}

void quick_look::end_position() noexcept
{
    count_code_run();
    run_coded_ = false;
    if (entry_ != nullptr) {
        for (std::size_t k = 0; k < run_columns.size(); ++k) close_run(k, seen_);
        for (std::size_t k = 0; k < key_columns.size(); ++k) close_default(k, seen_);
    }
    if (current_ != nullptr && entry_ != nullptr) {
        const station_report& s = *current_;
        for (std::size_t k = 0; k < index_columns.size(); ++k) {
            entry_->not_observed[k] = s.not_observed(index_columns[k]);
        }
        const auto r = code_index(prov::replaced);
        for (const auto& column : s.codes) entry_->replaced += column[r];
        const auto column_of = [&s](met_col c) -> const auto&
        {
            return s.codes[static_cast<std::size_t>(number(c) - number(prov_first))];
        };
        entry_->night_rule = column_of(met_col::sw_total)[r];
        entry_->replaced -= column_of(met_col::sw_total)[r] + column_of(met_col::sw_direct)[r] +
                            column_of(met_col::sw_diffuse)[r];
        for (std::size_t k = 0; k < key_columns.size(); ++k) {
            entry_->key_derived[k] = column_of(key_columns[k])[code_index(prov::derived)];
        }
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
    current_ = nullptr;
    entry_ = nullptr;
}

void keep_short_wave(const met_table& met, int nlines, const prov_table& codes,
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
    s.dir_first_month = -1;
    s.dir_months.clear();
    s.dir_x.assign(s.daily ? nb : 0, 0.0f);
    s.dir_y.assign(s.daily ? nb : 0, 0.0f);
    s.precip_phase.assign(nb, 0);
    s.precip_cls.assign(nb, 0);
    s.precip2_cls.assign(nb, 0);
    s.precip_wet = {};
    s.precip_total = 0.0;
    s.precip_months.clear();
    s.bucket_bits.assign(nb, 0);
    s.gap_records = 0;
    s.model_of = 0;
    s.bucket_time.assign(nb, record_time{});
    s.bucket_place.assign(s.daily ? nb : 0, 0.0f);
    s.bucket_records.assign(s.daily ? nb : 0, 0);
    s.night_edges.clear();
    s.marks.clear();
    s.long_runs.clear();
    // The fingerprint: records a day across, when there are several.
    fingerprint& f = s.print;
    const double per_day = 24.0 / step_;
    f.columns = per_day >= 1.5 ? static_cast<int>(std::lround(per_day)) : 0;
    if (f.columns > fingerprint_most_columns || s.count == 0) f.columns = 0;
    f.rows = f.columns > 0 ? static_cast<int>(std::min<double>(fingerprint_most_days,
                                                               std::ceil(hours / 24.0) + 1.0))
                           : 0;
    const auto cells = static_cast<std::size_t>(f.columns) * static_cast<std::size_t>(f.rows);
    f.sw.assign(cells, fs_none);
    f.codes.assign(cells, 0);
    s.day = mean_day{};
    s.model_every = std::max(1LL, static_cast<long long>(hours / daily_after_hours));
    // The table's rows are the block's last records.
    const auto rows = static_cast<long long>(s.raw_sw.size());
    s.row_offset = rows > 0 && s.count > rows ? s.count - rows : 0;
    s.ingest_next = 0;
}

void quick_look::add_stretch(const long_stretch& st)
{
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
    if (from < 0 || static_cast<double>(end - from) * step_ <= 24.0) return;
    add_stretch({key_columns[k], true, default_from_[k], prev_time_, end - from});
}

// The run of run_columns[k] ends before record end.
void quick_look::close_run(std::size_t k, long long end)
{
    value_run r{run_columns[k], run_start_[k], end - 1, run_from_[k], prev_time_, run_value_[k]};
    run_start_[k] = end;
    if (r.records() <= 1) return;
    if (r.records() > entry_->longest.records()) entry_->longest = r;
    if (static_cast<double>(r.records()) * step_ > 24.0) {
        add_stretch({r.col, false, run_from_[k], prev_time_, r.records()});
    }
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
    const record_time now = time_of(row);
    if (i == 0) {
        e.first = now;
        default_start_.fill(-1);
    }
    if (i + 1 == e.count) e.last = now;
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
        run_from_[k] = now;
        run_value_[k] = v;
    }
    for (std::size_t k = 0; k < key_columns.size(); ++k) {
        const prov c = code_at(codes, key_columns[k]);
        const bool defaulted = c == prov::defaulted || c == prov::persisted;
        if (defaulted && default_start_[k] < 0) {
            default_start_[k] = i;
            default_from_[k] = now;
        } else if (!defaulted && default_start_[k] >= 0) {
            close_default(k, i);
        }
    }
    // The short-wave by day only: at night a modelled 0 is no outage.
    const double zen = row[met_col::zenith];
    if (is_missing(zen, flag_) || zen < 90.0) {
        ++e.daylit;
        const prov c = code_at(codes, met_col::sw_total);
        if (c != prov::observed && c != prov::derived) ++e.sw_day_not_observed;
    }
    prev_time_ = now;

    if (current_ == nullptr) return;
    station_report& s = *current_;
    if (s.seen >= s.count) return;
    const record_time& t = now;
    const auto b = static_cast<std::size_t>(next_bucket(s, t));
    const double flag = s.site.mflag;
    add_lines(s, b, row, codes, series_class_, flag);
    add_precipitation(s, b, row, codes, flag);
    if (!s.daily) add_night(s, row, step_);
    add_mean_day(s, row, codes, flag);
    add_fingerprint(s, row, codes, t, flag);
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
    const auto sw_replaced = (c[met_col::sw_total] == prov::replaced ? 1 : 0) +
                             (c[met_col::sw_direct] == prov::replaced ? 1 : 0) +
                             (c[met_col::sw_diffuse] == prov::replaced ? 1 : 0);
    entry_->replaced +=
        n * (std::count(run_codes_.begin(), run_codes_.end(), prov::replaced) - sw_replaced);
    if (c[met_col::sw_total] == prov::replaced) entry_->night_rule += n;
    for (std::size_t k = 0; k < key_columns.size(); ++k) {
        if (c[key_columns[k]] == prov::derived) entry_->key_derived[k] += n;
    }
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
