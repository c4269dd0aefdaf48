#include "report/quick_look.hpp"

#include <cmath>
#include <limits>

#include "common/missing.hpp"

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

bool observed(const_prov_row codes, met_col c) noexcept
{
    return !codes || codes[c] == prov::observed;
}

// Counts the next record of the block and returns its bucket, keeping the
// time of a bucket's first record and of the block's first and last.
long long next_bucket(station_report& s, const_met_row row) noexcept
{
    const long long i = s.seen++;
    // Record i is in bucket i * nbuckets / count; the bucket is advanced
    // at its first record instead of dividing per record.
    if (i == s.bucket_end) {
        ++s.cur_bucket;
        s.bucket_end = ((s.cur_bucket + 1) * s.count + s.nbuckets - 1) / s.nbuckets;
        s.bucket_time[static_cast<std::size_t>(s.cur_bucket)] = time_of(row);
        if (i == 0) s.first = s.bucket_time[0];
    }
    if (i + 1 == s.count) s.last = time_of(row);
    return s.cur_bucket;
}

// The range and classes of the line series in bucket b; a missing value
// leaves them as they were.
void add_lines(station_report& s, std::size_t b, const_met_row row, const_prov_row codes,
               double flag) noexcept
{
    for (int k = 0; k < nline_series; ++k) {
        const met_col c = line_series[static_cast<std::size_t>(k)];
        const double v = row[c];
        if (is_missing(v, flag)) continue;
        const std::size_t at = s.at(k, static_cast<int>(b));
        const float f = to_float(v);
        if (f < s.lo[at]) s.lo[at] = f;
        if (f > s.hi[at]) s.hi[at] = f;
        s.cls[at] |= observed(codes, c) ? has_observed : has_other;
    }
    const double snow = row[met_col::snow_depth];
    if (!is_missing(snow, flag) && snow != 0.0) s.any_snow = true;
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
        cls |= observed(codes, amount) ? has_observed : has_other;
        if (!(p > 0.0)) return;
        wet += p;
        const double ty = std::trunc(row[type]);
        phase |= ty == 2.0 ? phase_rain : ty == 3.0 ? phase_snow : phase_other;
    };
    take(met_col::precip, met_col::precip_type);
    take(met_col::precip2, met_col::precip2_type);
    if (wet > 0.0) {
        const float w = to_float(wet);
        if (w > s.precip[b]) s.precip[b] = w;
        s.precip_phase[b] |= phase;
    }
    s.precip_cls[b] |= cls;
}

void count_codes(station_report& s, const_prov_row codes) noexcept
{
    if (!codes) {
        ++s.uncoded;
        return;
    }
    const prov* const c = codes.data();
    for (int k = 0; k < prov_ncol; ++k) {
        ++s.codes[static_cast<std::size_t>(k)]
                 [code_slot_table[static_cast<unsigned char>(code_char(c[k]))]];
    }
}

}  // namespace

long long station_report::code_count(int k, int slot) const noexcept
{
    const long long n = codes[static_cast<std::size_t>(k)][static_cast<std::size_t>(slot)];
    return slot == static_cast<int>(code_index(prov::observed)) ? n + uncoded : n;
}

long long station_report::not_observed(met_col c) const noexcept
{
    const auto& row = codes[static_cast<std::size_t>(number(c) - number(prov_first))];
    long long n = 0;
    for (int k = 0; k < ncode_slots; ++k) {
        if (k != static_cast<int>(code_index(prov::observed)))
            n += row[static_cast<std::size_t>(k)];
    }
    return n;
}

void quick_look::begin_position(int position, text_writer& log)
{
    current_ = nullptr;
    if (static_cast<int>(stations_.size()) >= limit_) {
        ++left_out_;
        return;
    }
    station_report& s = stations_.emplace_back();
    s.position = position;
    s.log.limit = report_log_limit;
    current_ = &s;
    log.attach(&s.log);
}

void quick_look::end_position(text_writer& log) noexcept
{
    log.attach(nullptr);
    current_ = nullptr;
}

void quick_look::begin_block(long long count, const position_site& site)
{
    if (current_ == nullptr) return;
    station_report& s = *current_;
    s.site = site;
    s.count = count < 0 ? 0 : count;
    s.seen = 0;
    s.cur_bucket = -1;
    s.bucket_end = 0;
    s.nbuckets = static_cast<int>(s.count < report_buckets ? s.count : report_buckets);
    const auto nb = static_cast<std::size_t>(s.nbuckets);
    const std::size_t n = nb * static_cast<std::size_t>(nline_series);
    s.lo.assign(n, std::numeric_limits<float>::infinity());
    s.hi.assign(n, -std::numeric_limits<float>::infinity());
    s.cls.assign(n, 0);
    s.precip.assign(nb, 0.0f);
    s.precip_phase.assign(nb, 0);
    s.precip_cls.assign(nb, 0);
    s.zenith_n.assign(nb, 0);
    s.night_n.assign(nb, 0);
    s.bucket_time.assign(nb, record_time{});
}

void quick_look::record(const_met_row row, const_prov_row codes)
{
    if (current_ == nullptr) return;
    station_report& s = *current_;
    if (s.seen >= s.count) return;
    const auto b = static_cast<std::size_t>(next_bucket(s, row));
    const double flag = s.site.mflag;
    add_lines(s, b, row, codes, flag);
    add_precipitation(s, b, row, codes, flag);
    const double zen = row[met_col::zenith];
    if (!is_missing(zen, flag)) {
        ++s.zenith_n[b];
        if (zen >= 90.0) ++s.night_n[b];
    }
    count_codes(s, codes);
}

}  // namespace zarbet
