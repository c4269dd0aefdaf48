#include "output/netcdf_out.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include <date/date.h>

#include "common/fixed_edit.hpp"
#include "output/met_block.hpp"
#include "output/netcdf_column_layout.hpp"

namespace zarbet {

namespace {

using namespace netcdf_layout;

// The block's arrays hold the columns of each kind.
static_assert(count_of(kind::packed) + count_of(kind::i32) == netcdf_int_cols);
static_assert(count_of(kind::f64) == netcdf_double_cols);

// The fill of the integer columns when the missing flag is no integer of
// their digits.
constexpr int int_fill_default = -2147483647;

// A value as an integer field prints it, truncated toward zero; false when
// it does not fit a 4-byte integer.
bool to_int(double v, int& out) noexcept
{
    if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
    out = static_cast<int>(static_cast<long long>(v));
    return true;
}

// The value that a Fw.d field prints: the binary value rounded to d
// decimals as the met file rounds it. Where the product lies near one half
// (or is too large for the quick way), the field itself is printed and read.
double printed(double v, int d) noexcept
{
    const double scale = fixed_detail::pow10[d];
    unsigned long long n = 0;
    if (fixed_detail::quick_scaled(std::fabs(v), scale, n)) {
        // Both exact: the quotient is the double nearest the decimal.
        const double r = static_cast<double>(n) / scale;
        return std::signbit(v) ? -r : r;
    }
    char field[64];
    std::memset(field, ' ', sizeof field);
    put_f(field, static_cast<int>(sizeof field), d, v);
    const char* p = field;
    while (p < field + sizeof field && *p == ' ') ++p;
    double r = v;
    (void)std::from_chars(p, field + sizeof field, r);
    return r;
}

// The digits a Fw.d field prints near one half of its last digit, or too
// large for the quick way: from the field itself.
bool printed_digits_slowly(double v, int d, int& out) noexcept
{
    return to_int(std::nearbyint(printed(v, d) * fixed_detail::pow10[d]), out);
}

// The digits a Fw.d field prints, as a whole number (the value times
// 10^d); false when they do not fit a 4-byte integer.
template <int D>
bool printed_digits(double v, int& out) noexcept
{
    constexpr double scale = fixed_detail::pow10[D];
    const double a = std::fabs(v);
    if (a < 2147483647.0 / scale) {
        const double s = a * scale;
        const auto t = static_cast<long long>(s);
        const double frac = s - static_cast<double>(t);
        if (std::fabs(frac - 0.5) > s * 8.9e-16 + 1e-300) {
            const long long n = t + (frac > 0.5 ? 1 : 0);
            out = static_cast<int>(std::signbit(v) ? -n : n);
            return true;
        }
    }
    return printed_digits_slowly(v, D, out);
}

// The missing flag as the integer of a field's digits (d < 0: an integer
// field).
int int_fill(double mflag, int d) noexcept
{
    int v = 0;
    if (d < 0) return to_int(mflag, v) ? v : int_fill_default;
    return printed_digits_slowly(mflag, d, v) ? v : int_fill_default;
}

// Days from 1970-01-01 to the first of January of a year of the proleptic
// Gregorian calendar. The years the calendar holds bound it: a year beyond
// them (which the met file's field prints as asterisks) is taken as the
// nearest, its time beyond what the file's times hold.
date::sys_days first_of_year(long long year) noexcept
{
    const auto bound = [](date::year y) { return static_cast<long long>(static_cast<int>(y)); };
    const long long y = std::clamp(year, bound(date::year::min()), bound(date::year::max()));
    return date::sys_days{date::year{static_cast<int>(y)} / date::January / 1};
}

// A time field as the record line prints it: truncated toward zero.
long long whole(double v) noexcept
{
    return v > -1e15 && v < 1e15 ? static_cast<long long>(v) : 0;
}

void put_digits(std::string& s, long long v, int width)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v < 0 ? -v : v);
    if (v < 0) s.push_back('-');
    for (auto n = r.ptr - buf; n < width; ++n) s.push_back('0');
    s.append(buf, r.ptr);
}

// "YYYY-MM-DD", the separator, then "hh:mm:ss" of a time in seconds since
// 1970-01-01, UTC.
std::string utc_text(long long seconds, char separator)
{
    const date::sys_seconds t{std::chrono::seconds{seconds}};
    const date::sys_days day = date::floor<date::days>(t);
    const date::year_month_day ymd{day};
    const date::hh_mm_ss<std::chrono::seconds> clock{t - day};
    std::string s;
    put_digits(s, static_cast<int>(ymd.year()), 4);
    s.push_back('-');
    put_digits(s, static_cast<unsigned>(ymd.month()), 2);
    s.push_back('-');
    put_digits(s, static_cast<unsigned>(ymd.day()), 2);
    s.push_back(separator);
    put_digits(s, clock.hours().count(), 2);
    s.push_back(':');
    put_digits(s, clock.minutes().count(), 2);
    s.push_back(':');
    put_digits(s, clock.seconds().count(), 2);
    return s;
}

// "minutes since YYYY-MM-DD hh:mm:00" for minutes from 1970-01-01.
std::string time_units(long long minutes)
{
    return "minutes since " + utc_text(minutes * 60, ' ');
}

netcdf_file::type file_type(kind t) noexcept
{
    return t == kind::f64 ? netcdf_file::type::float64 : netcdf_file::type::int32;
}

}  // namespace

void netcdf_block::clear() noexcept
{
    minutes.clear();
    for (auto& v : i32) v.clear();
    for (auto& v : f64) v.clear();
    for (auto& v : codes) v.clear();
}

netcdf_columns::netcdf_columns(const met_config& config) noexcept
    : offset_minutes_(std::llround(config.timeoffset * 60.0)), mflag_(config.mflag)
{
    for (std::size_t k = 0; k < prov_ncol; ++k) fills_[k] = int_fill(config.mflag, edit_of(k).d);
}

void netcdf_columns::begin_block(const block_head& head)
{
    block_.clear();
    const position_site& s = *head.site;
    block_.station = s.station;
    block_.lat = printed(s.lat, header_edit(header_field::latitude).d);
    block_.lon = printed(s.mlong, header_edit(header_field::longitude).d);
    block_.alt = printed(s.elev, header_edit(header_field::elevation).d);
    block_mflag_ = s.mflag;
    const auto n = static_cast<std::size_t>(head.count > 0 ? head.count : 0);
    block_.minutes.reserve(n);
    for (auto& v : block_.i32) v.reserve(n);
    for (auto& v : block_.f64) v.reserve(n);
    for (auto& v : block_.codes) v.reserve(n);
}

// Column K of a record, its type and decimals known at compile time.
template <std::size_t K>
void netcdf_columns::put_value(double v, prov code)
{
    constexpr kind t = kind_of(K);
    constexpr int d = edit_of(K).d;
    constexpr std::size_t slot = slots[K];
    // The block's missing flag, or what no field can print, is the file's
    // missing value.
    const bool missing = v == block_mflag_ || !std::isfinite(v);
    if constexpr (t == kind::f64) {
        block_.f64[slot].push_back(missing ? mflag_ : printed(v, d));
    } else {
        int n = 0;
        bool fits = false;
        if constexpr (t == kind::packed) {
            fits = !missing && printed_digits<d>(v, n);
        } else {
            fits = !missing && to_int(v, n);
        }
        block_.i32[slot].push_back(fits ? n : fills_[K]);
    }
    block_.codes[K].push_back(static_cast<signed char>(code_char(code)));
}

template <std::size_t... K>
void netcdf_columns::put_values(const_met_row row, const prov* codes, std::index_sequence<K...>)
{
    (put_value<K>(row[columns[K].col], codes != nullptr ? codes[K] : prov::observed), ...);
}

void netcdf_columns::record(const_met_row row, const_prov_row codes)
{
    const long long day = first_of_year(whole(row[met_col::year])).time_since_epoch().count() +
                          whole(row[met_col::day]) - 1;
    block_.minutes.push_back(day * 1440 + whole(row[met_col::hour]) * 60 +
                             whole(row[met_col::minute]) + offset_minutes_);
    put_values(row, codes.data(), std::make_index_sequence<prov_ncol>{});
}

std::string history_line(long long unix_seconds, std::string_view command)
{
    std::string s = utc_text(unix_seconds, 'T');
    s.append("Z ");
    s.append(command);
    return s;
}

namespace {

// The file's global attributes: what it holds and which run wrote it.
void define_globals(netcdf_file& file, const met_config& config, const netcdf_run_info& info)
{
    constexpr int global = netcdf_file::global;
    file.attribute(global, "Conventions", "CF-1.8");
    file.attribute(global, "featureType", "timeSeries");
    file.attribute(global, "title", "meteorological forcing of TALMO, one time series per station");
    file.attribute(global, "source", "zarbet " ZARBET_VERSION);
    file.attribute(global, "history", info.history);
    file.attribute(global, "control_file", info.control_file);
    file.attribute(global, "metadata_file", info.metadata_file);
    file.attribute(global, "raw_met_file", info.raw_file);
    file.attribute(global, "met_file", info.met_file);
    file.attribute(global, "gmt_offset",
                   printed(config.timeoffset, header_edit(header_field::gmt_offset).d));
    file.attribute(
        global, "gmt_offset_comment",
        "hours, GMT minus the local time of the met file's stamps; the times here are UTC");
}

// The flag values of the code variables and their meanings, in the order
// of the summaries.
struct code_flags {
    std::array<signed char, prov_codes.size()> values{};
    std::string meanings;
};

code_flags make_code_flags()
{
    code_flags flags;
    for (std::size_t i = 0; i < prov_codes.size(); ++i) {
        flags.values[i] = static_cast<signed char>(code_char(prov_codes[i]));
        if (i > 0) flags.meanings.push_back(' ');
        flags.meanings.append(code_words[i]);
    }
    return flags;
}

// The variables of value column k and of its codes.
struct column_vars {
    int value, flag;
};

column_vars define_column(netcdf_file& file, std::size_t k, int obs, double mflag,
                          const code_flags& flags)
{
    const column_meta& c = columns[k];
    const std::string name(title(c.col));
    const std::string flag_name = name + "_flag";
    const int v = file.variable(name, file_type(kind_of(k)), obs, obs_chunk, deflate_level);
    if (!c.standard_name.empty()) file.attribute(v, "standard_name", c.standard_name);
    file.attribute(v, "long_name", c.long_name);
    if (!c.units.empty()) file.attribute(v, "units", c.units);
    const int d = edit_of(k).d;
    if (kind_of(k) == kind::f64) {
        file.attribute(v, "_FillValue", mflag);
    } else {
        file.attribute(v, "_FillValue", int_fill(mflag, d));
    }
    if (kind_of(k) == kind::packed) file.attribute(v, "scale_factor", 1.0 / fixed_detail::pow10[d]);
    if (!c.cell_methods.empty()) file.attribute(v, "cell_methods", c.cell_methods);
    if (!c.comment.empty()) file.attribute(v, "comment", c.comment);
    file.attribute(v, "coordinates", "time latitude longitude altitude station_id");
    file.attribute(v, "ancillary_variables", flag_name);

    const int fv = file.variable(flag_name, netcdf_file::type::byte, obs, obs_chunk, deflate_level);
    if (!c.standard_name.empty()) {
        file.attribute(fv, "standard_name", std::string(c.standard_name) + " status_flag");
    }
    file.attribute(fv, "long_name", "where each " + name + " value came from");
    file.attribute(fv, "flag_values", flags.values.data(), flags.values.size());
    file.attribute(fv, "flag_meanings", flags.meanings);
    file.attribute(fv, "comment",
                   "each value is the character code of the provenance file's code "
                   "(o a m p d r g k -)");
    return {v, fv};
}

}  // namespace

netcdf_out::netcdf_out(netcdf_file& file, const met_config& config, const netcdf_run_info& info)
    : file_(file), columns_(config)
{
    define_globals(file_, config, info);
    const int station = file_.dimension("station", 0);
    const int obs = file_.dimension("obs", 0);
    define_stations(station);
    define_time(obs);
    const code_flags flags = make_code_flags();
    for (std::size_t k = 0; k < prov_ncol; ++k) {
        const column_vars vars = define_column(file_, k, obs, config.mflag, flags);
        value_vars_[k] = vars.value;
        flag_vars_[k] = vars.flag;
    }
    file_.end_definitions();
    writer_ = std::thread([this] { write_blocks(); });
}

void netcdf_out::define_stations(int station)
{
    netcdf_file& file = file_;
    using type = netcdf_file::type;
    station_id_ = file.variable("station_id", type::int32, station, station_chunk, 0);
    file.attribute(station_id_, "cf_role", "timeseries_id");
    file.attribute(station_id_, "long_name", "station number");
    // A coordinate of the station's site, named by its standard name.
    const auto coordinate = [&](std::string_view name, std::string_view units) {
        const int v = file.variable(name, type::float64, station, station_chunk, 0);
        file.attribute(v, "standard_name", name);
        file.attribute(v, "units", units);
        return v;
    };
    lat_ = coordinate("latitude", "degrees_north");
    lon_ = coordinate("longitude", "degrees_east");
    alt_ = coordinate("altitude", "m");
    file.attribute(alt_, "positive", "up");
    file.attribute(alt_, "axis", "Z");
    row_size_ = file.variable("row_size", type::int32, station, station_chunk, 0);
    file.attribute(row_size_, "long_name", "number of records of the station");
    file.attribute(row_size_, "sample_dimension", "obs");
}

void netcdf_out::define_time(int obs)
{
    netcdf_file& file = file_;
    time_ = file.variable("time", netcdf_file::type::int32, obs, obs_chunk, deflate_level);
    file.attribute(time_, "standard_name", "time");
    file.attribute(time_, "long_name", "time of the record, UTC");
    // Set again to the first record's time when it is written.
    file.attribute(time_, "units", time_units(0));
    file.attribute(time_, "calendar", "standard");
    file.attribute(time_, "axis", "T");
}

netcdf_out::~netcdf_out()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
        dropping_ = true;
    }
    changed_.notify_all();
    if (writer_.joinable()) writer_.join();
}

void netcdf_out::rethrow_failure()
{
    if (failure_) std::rethrow_exception(failure_);
}

void netcdf_out::hand_over(const std::function<void(queued_block&)>& fill)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queued_ < ring_size || failure_; });
    rethrow_failure();
    fill(ring_[(head_ + queued_) % ring_size]);
    ++queued_;
    lock.unlock();
    changed_.notify_all();
}

void netcdf_out::add_block(netcdf_block& block)
{
    hand_over([&block](queued_block& q) {
        q.gathered = true;
        std::swap(block, q.block);
    });
}

void netcdf_out::begin_block(const block_head& head)
{
    pending_.site = *head.site;
    pending_.met.clear();
    pending_.codes.clear();
    const auto n = static_cast<std::size_t>(head.count > 0 ? head.count : 0);
    pending_.met.reserve(n * met_ncol);
    pending_.codes.reserve(n * prov_ncol);
}

void netcdf_out::record(const_met_row row, const_prov_row codes)
{
    pending_.met.insert(pending_.met.end(), row.data(), row.data() + met_ncol);
    if (codes) {
        pending_.codes.insert(pending_.codes.end(), codes.data(), codes.data() + prov_ncol);
    } else {
        pending_.codes.insert(pending_.codes.end(), prov_ncol, prov::observed);
    }
}

void netcdf_out::records(const met_table& met, const prov_table& codes, int count)
{
    if (count <= 0) return;
    if (count > codes.rows() || count > met.rows()) {
        record_sink::records(met, codes, count);
        return;
    }
    // The rows of a table follow one another.
    const double* const m = met.record(1).data();
    const prov* const c = codes.record(1).data();
    pending_.met.insert(pending_.met.end(), m, m + static_cast<std::size_t>(count) * met_ncol);
    pending_.codes.insert(pending_.codes.end(), c, c + static_cast<std::size_t>(count) * prov_ncol);
}

void netcdf_out::end_block()
{
    hand_over([this](queued_block& q) {
        q.gathered = false;
        std::swap(pending_, q.rows);
    });
}

void netcdf_out::finish()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (writer_.joinable()) writer_.join();
    rethrow_failure();
}

// The writer thread: each block in turn, until no block follows; a failure
// is kept for the run's thread, which stops the run with it.
void netcdf_out::write_blocks()
{
    netcdf_file::enter_thread();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return queued_ > 0 || ending_; });
        if (dropping_ || queued_ == 0) return;
        queued_block& next = ring_[head_];
        lock.unlock();
        try {
            if (next.gathered) {
                write_block(next.block);
            } else {
                const std::size_t n = next.rows.codes.size() / prov_ncol;
                columns_.begin_block({static_cast<long long>(n), 0, &next.rows.site});
                for (std::size_t r = 0; r < n; ++r) {
                    columns_.record(const_met_row(next.rows.met.data() + r * met_ncol),
                                    const_prov_row(next.rows.codes.data() + r * prov_ncol));
                }
                write_block(columns_.block());
            }
        } catch (...) {
            lock.lock();
            failure_ = std::current_exception();
            changed_.notify_all();
            return;
        }
        lock.lock();
        head_ = (head_ + 1) % ring_size;
        --queued_;
        changed_.notify_all();
    }
}

void netcdf_out::write_block(const netcdf_block& block)
{
    const std::size_t station = stations_++;
    const int row_size = static_cast<int>(block.size());
    file_.put(station_id_, station, 1, &block.station);
    file_.put(lat_, station, 1, &block.lat);
    file_.put(lon_, station, 1, &block.lon);
    file_.put(alt_, station, 1, &block.alt);
    file_.put(row_size_, station, 1, &row_size);
    const std::size_t n = block.size();
    if (n == 0) return;
    if (!time_origin_set_) {
        origin_ = block.minutes.front();
        file_.attribute(time_, "units", time_units(origin_));
        time_origin_set_ = true;
    }
    times_.resize(n);
    for (std::size_t r = 0; r < n; ++r) {
        const long long m = block.minutes[r] - origin_;
        times_[r] =
            static_cast<int>(m > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
                             : m < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                                   : m);
    }
    file_.put(time_, records_, n, times_.data());
    for (std::size_t k = 0; k < prov_ncol; ++k) {
        const std::size_t slot = slots[k];
        if (kind_of(k) == kind::f64) {
            file_.put(value_vars_[k], records_, n, block.f64[slot].data());
        } else {
            file_.put(value_vars_[k], records_, n, block.i32[slot].data());
        }
        file_.put(flag_vars_[k], records_, n, block.codes[k].data());
    }
    records_ += n;
}

}  // namespace zarbet
