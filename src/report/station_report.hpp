// What the quick-look report keeps of a data position: its line of the
// index (period, warnings, shares not observed, replacements, the longest
// run of an unchanged value) and, for a position shown, its block reduced
// to time buckets (the pixel columns of a panel, or days for a long
// period), the counts of the provenance codes, the warnings, the log
// messages, the mean day and the marks of replaced values.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/diagnostics.hpp"
#include "common/met_columns.hpp"
#include "common/met_table.hpp"
#include "common/position_site.hpp"
#include "common/provenance.hpp"
#include "common/text_io.hpp"

namespace zarbet {

// Pixel columns of a panel's time axis; a shorter block has one per record.
inline constexpr int report_buckets = 800;
// A block longer than this is drawn by day: daily means in a min/max band.
inline constexpr double daily_after_hours = 40.0 * 24.0;
// Log bytes and warning lines kept per position; the rest is only counted.
inline constexpr std::size_t report_log_limit = 24 * 1024;
inline constexpr std::size_t report_warning_limit = 40;
// Marks of replaced raw values kept per position.
inline constexpr std::size_t report_mark_limit = 4000;
// The direction sectors of the wind by month, and the months kept.
inline constexpr int wind_sectors = 16;
inline constexpr int wind_months = 120;

// The series drawn as lines: their columns, in the order of the panels.
inline constexpr std::array<met_col, 13> line_series{
    met_col::temperature, met_col::humidity,   met_col::wind_speed, met_col::wind_direction,
    met_col::pressure,    met_col::sw_total,   met_col::sw_direct,  met_col::sw_diffuse,
    met_col::ir_down,     met_col::low_amount, met_col::mid_amount, met_col::high_amount,
    met_col::snow_depth,
};
inline constexpr int nline_series = static_cast<int>(line_series.size());
// The three parts of the short-wave, in the order of line_series.
inline constexpr std::array<met_col, 3> short_wave_parts{met_col::sw_total, met_col::sw_direct,
                                                         met_col::sw_diffuse};

// The place of a column in line_series (-1: none).
[[nodiscard]] constexpr int series_of(met_col c) noexcept
{
    for (std::size_t k = 0; k < line_series.size(); ++k) {
        if (line_series[k] == c) return static_cast<int>(k);
    }
    return -1;
}

// Slots of the counts table: the codes in the order of prov_codes.
inline constexpr int ncode_slots = static_cast<int>(prov_codes.size());

// How a value is drawn, by its code: each class has its own line style.
enum value_class : std::uint8_t {
    vc_observed,  // o
    vc_derived,   // a
    vc_default,   // d and p: a fixed value or the previous record's
    vc_modelled,  // m
    vc_replaced,  // r
    vc_gap,       // g
    vc_kept,      // k
    n_value_classes
};
[[nodiscard]] constexpr value_class class_of(prov c) noexcept
{
    switch (c) {
        case prov::derived:
            return vc_derived;
        case prov::persisted:
        case prov::defaulted:
            return vc_default;
        case prov::modelled:
            return vc_modelled;
        case prov::replaced:
            return vc_replaced;
        case prov::gap:
            return vc_gap;
        case prov::kept:
            return vc_kept;
        default:
            return vc_observed;
    }
}
[[nodiscard]] constexpr std::uint8_t class_bit(value_class c) noexcept
{
    return static_cast<std::uint8_t>(1U << c);
}

// Bits of a precipitation bucket: the phases of its wet records.
inline constexpr std::uint8_t phase_rain = 1;
inline constexpr std::uint8_t phase_snow = 2;
inline constexpr std::uint8_t phase_other = 4;

// Bits of a bucket as a whole.
inline constexpr std::uint8_t bucket_gap = 1;   // a record synthesised in a gap
inline constexpr std::uint8_t bucket_kept = 2;  // a record kept from the earlier file

// Time columns of a record, cut to whole numbers.
struct record_time {
    int year = 0, day = 0, hour = 0, minute = 0;
};

// The quantities whose share not observed the index gives.
inline constexpr std::array<met_col, 7> index_columns{
    met_col::temperature, met_col::humidity, met_col::wind_speed, met_col::precip,
    met_col::sw_total,    met_col::ir_down,  met_col::low_amount,
};
// The observed quantities whose runs of an unchanged value are looked for
// (a short-wave run of 0 is the night, not a stuck sensor).
inline constexpr std::array<met_col, 7> run_columns{
    met_col::pressure,       met_col::temperature, met_col::humidity, met_col::wind_speed,
    met_col::wind_direction, met_col::sw_total,    met_col::ir_down,
};

// A run of one unchanged observed value: its records (0-based, last
// included).
struct value_run {
    met_col col = met_col::temperature;
    long long first = 0, last = -1;
    record_time from, to;  // times of the first and last record
    double value = 0.0;
    [[nodiscard]] long long records() const noexcept { return last - first + 1; }
};

// The quantities TALMO needs most, whose values not observed order the
// index; and those whose defaulted or persisted stretches it lists.
inline constexpr std::array<met_col, 5> key_columns{
    met_col::temperature, met_col::humidity, met_col::wind_speed,
    met_col::precip,      met_col::sw_total,
};

// A stretch longer than a day of one unchanged observed value, or of values
// defaulted or persisted.
struct long_stretch {
    met_col col = met_col::temperature;
    bool defaulted = false;
    record_time from, to;
    long long records = 0;
};
// Stretches kept per position; the rest are counted.
inline constexpr std::size_t stretch_limit = 12;

// The line of the index of one data position: shown or not.
struct position_index {
    int position = 0;
    int station = 0;
    long long count = 0;  // records of the block
    record_time first, last;
    long long warnings = 0;
    std::array<long long, index_columns.size()> not_observed{};
    long long replaced = 0;    // values coded r by a range rule
    long long night_rule = 0;  // short-wave set to 0 at night (STot coded r)
    // Values of the key quantities derived from observed ones (code a: RH
    // from the dew point, Prec from a gauge's totals), which count as
    // observed in the key shares.
    std::array<long long, key_columns.size()> key_derived{};
    // Records with the sun above the horizon, and of them those whose
    // short-wave is not observed (a night 0 is no outage).
    long long daylit = 0, sw_day_not_observed = 0;
    value_run longest;  // the longest run of an unchanged value
    std::vector<long_stretch> stretches;
    long long stretches_dropped = 0;
    bool shown = false;  // the page has a section for it

    // The share of the key quantities' values not observed, as a mean of
    // their shares: what orders the index.
    [[nodiscard]] double attention() const noexcept;
    // The share not observed of one key quantity (a value derived from
    // observed ones counts as observed).
    [[nodiscard]] double key_share(std::size_t k) const noexcept;
};

// The mean day of a position by clock hour of the records.
struct mean_day {
    std::array<double, 24> sw_obs{}, sw_model{}, temp{}, clock{};
    std::array<int, 24> n_sw_obs{}, n_sw_model{}, n_temp{}, n_clock{};
    double noon = -1.0;  // modelled solar noon on the records' clock (h); <0: none
};

// A raw value that a rule replaced, at the bucket of its record.
struct replaced_mark {
    int bucket = 0;
    std::int8_t series = 0;
    float raw = 0.0f;
};

// What a bucket keeps of one line series.
struct bucket_cell {
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    float sum = 0.0f;
    std::uint32_t n = 0, nobs = 0;  // values, and of them observed
    // By day, short-wave values at night (the sun below the horizon): they
    // are in the range and the mean but not in nobs and cls, so that a day
    // is styled by its daylit values.
    std::uint32_t nnight = 0;
    std::uint8_t cls = 0;  // class_bit of each class present
};

// The fingerprint of a block: one cell per record, the clock time of day
// across and the days of the block down, for the short-wave observed minus
// modelled and for the codes of the key quantities.
inline constexpr int fingerprint_most_days = 3660;    // ten years; later days are left out
inline constexpr int fingerprint_most_columns = 288;  // five-minute records
// The short-wave cells: no record, night, by day a difference within
// ±100 W/m², below -300, -300 to -100, 100 to 300, above 300, and not
// observed by day.
enum fingerprint_sw : std::uint8_t {
    fs_none,
    fs_night,
    fs_match,
    fs_low2,
    fs_low,
    fs_high,
    fs_high2,
    fs_not_observed,
    n_fingerprint_sw
};
struct fingerprint {
    int columns = 0, rows = 0;  // records a day, days
    double first_day = 0.0;     // day number of the first record's day
    // Per cell at row * columns + column: a fingerprint_sw, and the first
    // class of strip_order among the key quantities not observed, plus 1
    // (0: no record; 1 + vc_observed: all observed).
    std::vector<std::uint8_t> sw, codes;
};

struct station_report {
    int position = 0;  // 1-based number of the data position in the raw file
    position_site site;
    long long count = 0;        // records of the block
    long long seen = 0;         // records observed so far
    long long cur_bucket = -1;  // bucket of the record seen last
    long long bucket_end = 0;   // first record of the next bucket
    int nbuckets = 0;           // buckets in use
    int capacity = 0;           // buckets allocated
    bool daily = false;         // buckets are days (or several days)
    int days_per_bucket = 1;
    double step = 1.0;  // hours per record
    // The mean day's modelled short-wave is worked out every this many days.
    long long model_every = 1;
    int day_changes = 0;
    record_time first, last;

    // Per bucket b and line series s, at b * nline_series + s: one record
    // updates neighbouring cells.
    std::vector<bucket_cell> cell;
    // The wind direction's unit vector summed per bucket: by day the
    // direction is drawn at its mean, which a plain mean gets wrong near
    // north.
    std::vector<float> dir_x, dir_y;
    // By day, the wind directions of each calendar month in sectors of
    // 22.5 degrees (north first), at (month - dir_first_month) * 16 +
    // sector; months beyond ten years are left out.
    int dir_first_month = -1;
    int month_key = 0;  // year * 12 + month - 1 of the record seen last
    std::vector<std::uint32_t> dir_months;
    std::vector<std::array<float, 2>> dir_unit;  // sine and cosine of whole degrees
    // Precipitation (Prec + Prec2 of a record): largest per bucket (by
    // day: the sum), its phase bits and the classes of the values of each
    // column; whether each column holds any amount above 0.
    std::vector<float> precip;
    std::vector<std::uint8_t> precip_phase, precip_cls, precip2_cls;
    std::array<bool, 2> precip_wet{};
    // The amount of the block, and per calendar month (year * 12 + month -
    // 1) of the wet records.
    double precip_total = 0.0;
    std::vector<std::pair<int, double>> precip_months;
    std::vector<std::uint8_t> bucket_bits;
    // The first and last record synthesised in a continuation's gap.
    record_time gap_from, gap_to;
    long long gap_records = 0;
    // Time of the first record of each bucket; by day, the records'
    // places in their bucket (0 at its start to 1 at its end), summed, and
    // their count.
    std::vector<record_time> bucket_time;
    std::vector<float> bucket_place;
    std::vector<std::uint32_t> bucket_records;
    // Night from the modelled zenith (blocks drawn by record only): the
    // fractional record indices where the sun crosses the horizon, and
    // whether the first record is at night.
    std::vector<float> night_edges;
    bool starts_at_night = false;
    double prev_zenith = 0.0;
    record_time prev_time;
    std::vector<replaced_mark> marks;
    fingerprint print;
    double print_row = 0.0;  // the fingerprint's row of the record seen last
    // The modelled short-wave of the record model_of (1-based), when the
    // mean day worked it out.
    long long model_of = 0;
    double model = 0.0;
    // The sun's distance factor of the day sun_day, for the model.
    int sun_day = std::numeric_limits<int>::min();
    double sun_distance = 0.0;
    // Runs of an unchanged value longer than a day, per series drawn.
    std::vector<value_run> long_runs;
    mean_day day;
    // Short-wave values read before the completion (-1e30: none), for the
    // marks of those the night rule replaced, per row of the position's
    // table; the raw values ingestion replaced, in row order; the records
    // of the block before the table's first row (kept and synthesised ones).
    std::vector<std::array<float, 3>> raw_sw;
    struct raw_value {
        int row;
        met_col col;
        float raw;
    };
    std::vector<raw_value> ingest_raw;
    std::size_t ingest_next = 0;
    long long row_offset = 0;

    // Code counts of columns 5 to 34, and the records without codes (all
    // of their values count as observed).
    std::array<std::array<long long, ncode_slots>, prov_ncol> codes{};
    long long uncoded = 0;
    bool any_snow = false;  // a snow depth that is neither missing nor 0
    text_tee log;
    std::vector<std::string> warnings;
    long long warnings_dropped = 0;

    [[nodiscard]] std::size_t at(int series, int bucket) const noexcept
    {
        return static_cast<std::size_t>(bucket) * static_cast<std::size_t>(nline_series) +
               static_cast<std::size_t>(series);
    }
    // Places on the time axis, as shares of the plot's width. A record is
    // drawn at its stamp and an amount spans the step up to its stamp (the
    // increase since the record before), so that the plot starts one step
    // before the first stamp and ends at the last one.
    //
    // The place of the stamp of a fractional record index.
    [[nodiscard]] double record_at(double r) const noexcept;
    // The first record of a bucket drawn by record.
    [[nodiscard]] long long first_record(int b) const noexcept
    {
        return nbuckets > 0 ? (static_cast<long long>(b) * count + nbuckets - 1) / nbuckets : 0;
    }
    // Where the values of bucket b are drawn: the middle of its stamps.
    [[nodiscard]] double bucket_at(int b) const noexcept;
    // The span of bucket b (its bars, its strip).
    [[nodiscard]] double bucket_from(int b) const noexcept;
    [[nodiscard]] double bucket_to(int b) const noexcept { return bucket_from(b + 1); }
    // The classes of the precipitation of bucket b, of the columns the bars
    // show: those holding an amount, or Prec when neither does.
    [[nodiscard]] std::uint8_t bar_classes(int b) const noexcept
    {
        const auto i = static_cast<std::size_t>(b);
        const bool main = precip_wet[0] || !precip_wet[1];
        return static_cast<std::uint8_t>((main ? precip_cls[i] : 0) |
                                         (precip_wet[1] ? precip2_cls[i] : 0));
    }
    // Values of the k-th coded column (0: column 5) with the code of slot.
    [[nodiscard]] long long code_count(int k, int slot) const noexcept;
    // Values of column c (5 to 34) whose code is not o.
    [[nodiscard]] long long not_observed(met_col c) const noexcept;
};

// Drawn per point: inline.
inline double station_report::record_at(double r) const noexcept
{
    if (count <= 0 || nbuckets <= 0) return 0.0;
    if (!daily) return (r + 1.0) / static_cast<double>(count);
    // By day the plot spans whole days from the first record's day.
    const double first_hours = first.hour + first.minute / 60.0;
    return (first_hours + r * step) / 24.0 / (static_cast<double>(nbuckets) * days_per_bucket);
}

inline double station_report::bucket_at(int b) const noexcept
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

inline double station_report::bucket_from(int b) const noexcept
{
    if (nbuckets <= 0) return 0.0;
    if (daily) return static_cast<double>(b) / nbuckets;
    return record_at(static_cast<double>(first_record(b)) - 1.0);
}

// What the codes of a record say for the page, worked out once for each run
// of records with equal codes.
struct code_looks {
    // The class each line series is drawn in.
    std::array<value_class, nline_series> series{};
    // Whether the values of run_columns are observed, and those of
    // key_columns defaulted or persisted.
    std::array<bool, run_columns.size()> run_observed{};
    std::array<bool, key_columns.size()> key_defaulted{};
    // The short-wave is read from the raw file (observed or derived), and
    // the fingerprint's codes cell by night and by day.
    bool sw_from_raw = true;
    std::array<std::uint8_t, 2> key_cell{};
};

}  // namespace zarbet
