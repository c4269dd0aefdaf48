#include "report/station_fill.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/calendar.hpp"
#include "common/missing.hpp"
#include "radiation/module_radiation.hpp"
#include "report/dates.hpp"

namespace zarbet {

namespace {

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

// The strip class of the first not observed key quantity of a record, as
// the fingerprint's codes keep it, by night and by day: the short-wave
// counts by day only, and a value derived from observed ones (RH from the
// dew point, Prec from a gauge's totals) is observed.
std::array<std::uint8_t, 2> key_codes_cells(const_prov_row codes) noexcept
{
    if (!codes) return {1 + vc_observed, 1 + vc_observed};
    std::uint8_t night = 0, sw = 0;
    for (const met_col c : key_columns) {
        const value_class vc = class_at(codes, c);
        const std::uint8_t bit = vc != vc_derived ? class_bit(vc) : std::uint8_t{0};
        (c == met_col::sw_total ? sw : night) |= bit;
    }
    const auto first = [](std::uint8_t bits) {
        for (const value_class c : {vc_replaced, vc_gap, vc_kept, vc_modelled, vc_default}) {
            if ((bits & class_bit(c)) != 0) return static_cast<std::uint8_t>(1 + c);
        }
        return static_cast<std::uint8_t>(1 + vc_observed);
    };
    return {first(night), first(static_cast<std::uint8_t>(night | sw))};
}

// The calendar month of a record as year * 12 + month - 1.
int month_key_of(const record_time& t) noexcept
{
    int month = 1, dom = 1;
    month_and_day(t.year, t.day, month, dom);
    return t.year * 12 + month - 1;
}

// Counts the next record of the block and returns its bucket, keeping the
// time of a bucket's first record and of the block's first and last. By
// record, record i is in bucket i * nbuckets / count; by day, a bucket
// starts with every days_per_bucket-th change of the record's day. The
// calendar month and the fingerprint's row are worked out once a day.
long long next_bucket(station_report& s, const record_time& t) noexcept
{
    const long long i = s.seen++;
    const bool new_day = i == 0 || t.day != s.prev_time.day || t.year != s.prev_time.year;
    if (new_day) {
        s.month_key = month_key_of(t);
        if (i == 0) s.print.first_day = day_number(t.year, t.day);
        s.print_row = day_number(t.year, t.day) - s.print.first_day;
    }
    bool starts = false;
    if (s.daily) {
        if (i == 0) {
            starts = true;
        } else if (new_day) {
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
// value leaves them as they were. By day the short-wave of a night record
// is left out of the day's style: at night a modelled or rule-set 0 is no
// outage.
// A value of a bucket: its range and mean; unless it is a short-wave value
// at night (styled false), its class too.
template <bool styled>
void add_value(bucket_cell& cell, double v, value_class vc) noexcept
{
    const float f = to_float(v);
    cell.lo = std::min(cell.lo, f);
    cell.hi = std::max(cell.hi, f);
    cell.sum += f;
    ++cell.n;
    if constexpr (styled) {
        cell.nobs += vc == vc_observed ? 1U : 0U;
        cell.cls |= class_bit(vc);
    } else {
        ++cell.nnight;
    }
}

// The values of line series k..., styled or not, each with its place in
// the record a constant.
template <bool styled, std::size_t... k>
void add_series(bucket_cell* cells, const_met_row row, const code_looks& looks, double flag,
                std::index_sequence<k...>) noexcept
{
    const auto one = [&](std::size_t at, met_col c) {
        const double v = row[c];
        if (!is_missing(v, flag)) add_value<styled>(cells[at], v, looks.series[at]);
    };
    (one(k, line_series[k]), ...);
}

// The indices from to to (not included).
template <std::size_t from, std::size_t... k>
constexpr std::index_sequence<(from + k)...> indices_from(std::index_sequence<k...>) noexcept
{
    return {};
}
template <std::size_t from, std::size_t to>
using series_range = decltype(indices_from<from>(std::make_index_sequence<to - from>{}));

void add_lines(station_report& s, std::size_t b, const_met_row row, const code_looks& looks,
               double flag) noexcept
{
    bucket_cell* const cells = s.cell.data() + s.at(0, static_cast<int>(b));
    const double zen = row[met_col::zenith];
    const bool night = s.daily && !is_missing(zen, flag) && zen >= 90.0;
    constexpr auto sw = static_cast<std::size_t>(sw_first);
    add_series<true>(cells, row, looks, flag, series_range<0, sw>{});
    if (night) {
        add_series<false>(cells, row, looks, flag, series_range<sw, sw + 3>{});
    } else {
        add_series<true>(cells, row, looks, flag, series_range<sw, sw + 3>{});
    }
    add_series<true>(cells, row, looks, flag, series_range<sw + 3, line_series.size()>{});
    const double snow = row[met_col::snow_depth];
    if (!is_missing(snow, flag) && snow != 0.0) s.any_snow = true;
}

// By day, the wind direction: its unit vector summed per bucket and its
// sector counted per calendar month.
void add_wind(station_report& s, std::size_t b, double wd) noexcept
{
    // Whole degrees are enough for the mean of a day: wd rounded, halves
    // up, as std::lround does for a value of 0 to 360.
    auto deg = static_cast<std::size_t>(wd);
    if (wd - static_cast<double>(deg) >= 0.5) ++deg;
    const std::array<float, 2>& u = s.dir_unit[deg];
    s.dir_x[b] += u[0];
    s.dir_y[b] += u[1];
    const int key = s.month_key;
    if (s.dir_first_month < 0) s.dir_first_month = key;
    const int m = key - s.dir_first_month;
    if (m < 0 || m >= wind_months) return;
    // The sector of 22.5 degrees, north first; wd + 11.25 is below 720, so
    // that less 360 is its exact remainder.
    const double turned = wd + 11.25;
    const auto sector = static_cast<int>((turned >= 360.0 ? turned - 360.0 : turned) / 22.5);
    const auto at = static_cast<std::size_t>(m * wind_sectors + sector);
    if (at >= s.dir_months.size()) {
        s.dir_months.resize(at / wind_sectors * wind_sectors + wind_sectors, 0);
    }
    ++s.dir_months[at];
}

// The bucket's marks of a continuation: a synthesised or a kept record.
void add_continuation(station_report& s, std::size_t b, const_met_row row,
                      const_prov_row codes) noexcept
{
    if (!codes) return;
    const prov whole_record = codes[met_col::temperature];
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
    if (!(wet > 0.0)) return;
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
        for (std::size_t k = 0; k < short_wave_parts.size(); ++k) {
            const met_col c = short_wave_parts[k];
            if (codes[c] == prov::replaced && s.raw_sw[r][k] > -1e29f) mark(c, s.raw_sw[r][k]);
        }
    }
    while (s.ingest_next < s.ingest_raw.size() && s.ingest_raw[s.ingest_next].row <= row) {
        const station_report::raw_value& v = s.ingest_raw[s.ingest_next++];
        if (v.row == row) mark(v.col, v.raw);
    }
}

// The buckets of a block: by record up to report_buckets of them; longer
// than daily_after_hours by day (or several days).
void size_buckets(station_report& s, double hours)
{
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
    s.cell.assign(nb * static_cast<std::size_t>(nline_series), bucket_cell{});
    s.precip.assign(nb, 0.0f);
    s.precip_phase.assign(nb, 0);
    s.precip_cls.assign(nb, 0);
    s.precip2_cls.assign(nb, 0);
    s.bucket_bits.assign(nb, 0);
    s.bucket_time.assign(nb, record_time{});
    s.bucket_place.assign(s.daily ? nb : 0, 0.0f);
    s.bucket_records.assign(s.daily ? nb : 0, 0);
    s.dir_x.assign(s.daily ? nb : 0, 0.0f);
    s.dir_y.assign(s.daily ? nb : 0, 0.0f);
}

// The sine and cosine of whole degrees, for the wind by day.
void fill_direction_units(station_report& s)
{
    if (!s.daily || !s.dir_unit.empty()) return;
    constexpr double to_rad = 3.141592653589793 / 180.0;
    s.dir_unit.resize(361);
    for (std::size_t d = 0; d <= 360; ++d) {
        s.dir_unit[d] = {static_cast<float>(std::sin(static_cast<double>(d) * to_rad)),
                         static_cast<float>(std::cos(static_cast<double>(d) * to_rad))};
    }
}

// The fingerprint: records a day across, when there are several; a row per
// day of the block, up to fingerprint_most_days.
void size_fingerprint(station_report& s, double hours, double step)
{
    fingerprint& f = s.print;
    const double per_day = 24.0 / step;
    f.columns = per_day >= 1.5 ? static_cast<int>(std::lround(per_day)) : 0;
    if (f.columns > fingerprint_most_columns || s.count == 0) f.columns = 0;
    f.rows = f.columns > 0 ? static_cast<int>(std::min<double>(fingerprint_most_days,
                                                               std::ceil(hours / 24.0) + 1.0))
                           : 0;
    const auto cells = static_cast<std::size_t>(f.columns) * static_cast<std::size_t>(f.rows);
    f.sw.assign(cells, fs_none);
    f.codes.assign(cells, 0);
}

// The columns whose codes looks_of reads, as places in a row of codes.
constexpr auto look_columns = [] {
    std::array<bool, prov_ncol> read{};
    const auto take = [&read](met_col c) {
        read[static_cast<std::size_t>(number(c) - number(prov_first))] = true;
    };
    for (const met_col c : line_series) take(c);
    for (const met_col c : run_columns) take(c);
    for (const met_col c : key_columns) take(c);
    std::array<std::uint8_t, prov_ncol> at{};
    std::size_t n = 0;
    for (std::size_t k = 0; k < read.size(); ++k) {
        if (read[k]) at[n++] = static_cast<std::uint8_t>(k);
    }
    return std::pair{at, n};
}();

}  // namespace

bool same_looks(const_prov_row a, const_prov_row b) noexcept
{
    for (std::size_t k = 0; k < look_columns.second; ++k) {
        const std::size_t at = look_columns.first[k];
        if (a.data()[at] != b.data()[at]) return false;
    }
    return true;
}

code_looks looks_of(const_prov_row codes) noexcept
{
    code_looks l;
    l.key_cell = key_codes_cells(codes);
    if (!codes) {
        l.run_observed.fill(true);
        return l;
    }
    for (std::size_t k = 0; k < line_series.size(); ++k) {
        l.series[k] = class_at(codes, line_series[k]);
    }
    for (std::size_t k = 0; k < run_columns.size(); ++k) {
        l.run_observed[k] = codes[run_columns[k]] == prov::observed;
    }
    for (std::size_t k = 0; k < key_columns.size(); ++k) {
        const prov c = codes[key_columns[k]];
        l.key_defaulted[k] = c == prov::defaulted || c == prov::persisted;
    }
    const prov sw = codes[met_col::sw_total];
    l.sw_from_raw = sw == prov::observed || sw == prov::derived;
    return l;
}

void start_block(station_report& s, long long count, const position_site& site, double step)
{
    s.site = site;
    s.count = count < 0 ? 0 : count;
    s.seen = 0;
    s.cur_bucket = -1;
    s.bucket_end = 0;
    s.nbuckets = 0;
    s.day_changes = 0;
    s.step = step;
    const double hours = static_cast<double>(s.count) * step;
    size_buckets(s, hours);
    fill_direction_units(s);
    s.dir_first_month = -1;
    s.dir_months.clear();
    s.precip_wet = {};
    s.precip_total = 0.0;
    s.precip_months.clear();
    s.gap_records = 0;
    s.model_of = 0;
    s.night_edges.clear();
    s.marks.clear();
    s.long_runs.clear();
    size_fingerprint(s, hours, step);
    s.day = mean_day{};
    s.model_every = std::max(1LL, static_cast<long long>(hours / daily_after_hours));
    // The table's rows are the block's last records.
    const auto rows = static_cast<long long>(s.raw_sw.size());
    s.row_offset = rows > 0 && s.count > rows ? s.count - rows : 0;
    s.ingest_next = 0;
}

void add_record(station_report& s, const_met_row row, const_prov_row codes, const code_looks& looks,
                const record_time& t, double step)
{
    const auto b = static_cast<std::size_t>(next_bucket(s, t));
    const double flag = s.site.mflag;
    add_lines(s, b, row, looks, flag);
    const double wd = row[met_col::wind_direction];
    if (s.daily && !is_missing(wd, flag) && wd >= 0.0 && wd <= 360.0) add_wind(s, b, wd);
    add_continuation(s, b, row, codes);
    add_precipitation(s, b, row, codes, flag);
    if (!s.daily) add_night(s, row, step);
    add_mean_day(s, row, codes, flag);
    add_fingerprint(s, row, looks, t, flag);
    add_marks(s, b, codes);
    s.prev_time = t;
}

void finish_block(station_report& s, double step)
{
    const long long mid = (s.count - 1) / 2;
    // The middle record's day: the first bucket's time moved on by half
    // the block (a day is enough for the noon).
    record_time t = s.first;
    t.day += static_cast<int>(static_cast<double>(mid) * step / 24.0);
    if (t.day > 365) t.day = 365;
    s.day.noon = modelled_noon(s, t);
    s.raw_sw = {};
    s.ingest_raw = {};
}

}  // namespace zarbet
