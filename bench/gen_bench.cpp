// Writes a benchmark input folder: weather.inp, site.mta and raw.txt with P
// data positions of N hourly records each.
//
//   gen_bench <folder> <positions> <records> [seed]
//
// The weather is synthetic but shaped like station data: a seasonal and a
// diurnal temperature cycle, passing pressure troughs with fronts that bring
// rain, cloud and a wind shift, cloud fractions in oktas, global radiation
// from the sun's elevation under the clouds with about 2 % of the values
// missing. The output depends only on the arguments: the random numbers come
// from a generator of this file, not from std distributions, whose results
// differ between library implementations.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr double pi = 3.141592653589793;
// record() stores exactly this value for a missing radiation reading and write_raw compares with
// ==, so no arithmetic may touch it in between. It must stay equal to the MISSING_FLAG text in
// write_metadata.
constexpr double missing = -999.0;
constexpr int n_columns = 14;
// The two lines write_raw puts before the first LAT line. write_metadata reports this plus one, so
// 3, as NHRD_LINES.
constexpr int file_header_lines = 2;

// splitmix64 (Steele, Lea and Flood 2014): small, fast, well mixed.
struct rng {
    std::uint64_t s;
    std::uint64_t next() noexcept
    {
        std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double uniform() noexcept { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Standard normal by the Box-Muller transform.
    double normal() noexcept
    {
        // uniform() can return 0 but not 1, so u1 lies in (0, 1] and the logarithm stays finite.
        const double u1 = 1.0 - uniform();
        const double u2 = uniform();
        // The matching sine value is not kept, so a call takes exactly two draws; reusing it would
        // shift every later number of the series.
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * pi * u2);
    }
    // Inverts the exponential distribution function: with mean 1, a uniform 0.5 gives -log(0.5),
    // about 0.69.
    double exponential(double mean) noexcept { return -mean * std::log(1.0 - uniform()); }
};

// A NaN fails both comparisons and is returned unchanged.
double clamp(double x, double lo, double hi) noexcept
{
    return x < lo ? lo : (x > hi ? hi : x);
}

// Buffered file writer with fixed-point number output.
class out_file {
public:
    explicit out_file(const std::filesystem::path& p) : f_(std::fopen(p.string().c_str(), "wb"))
    {
        if (f_ == nullptr) {
            std::fprintf(stderr, "gen_bench: cannot create %s\n", p.string().c_str());
            std::exit(1);
        }
        buf_.resize(std::size_t{1} << 20);
    }
    ~out_file()
    {
        // Whatever is still in the buffer reaches the file only here, and fclose is checked
        // because the C library may report a late write error there.
        flush();
        if (std::fclose(f_) != 0) {
            std::fprintf(stderr, "gen_bench: write failed\n");
            std::exit(1);
        }
    }
    out_file(const out_file&) = delete;
    out_file& operator=(const out_file&) = delete;

    void text(std::string_view s)
    {
        reserve(s.size());
        std::memcpy(buf_.data() + used_, s.data(), s.size());
        used_ += s.size();
    }
    void fixed(double v, int decimals)
    {
        reserve(64);
        char* p = buf_.data() + used_;
        // A value that rounds to zero prints without a minus sign.
        const double scale = decimals == 1 ? 10.0 : 100.0;
        // The scale knows one and two decimals only. With one decimal, -0.04 scales to 0.4 and
        // becomes 0.0, while -0.06 scales to 0.6 and prints as -0.1.
        if (std::fabs(v) * scale < 0.5) v = 0.0;
        const auto r = std::to_chars(p, p + 64, v, std::chars_format::fixed, decimals);
        used_ = static_cast<std::size_t>(r.ptr - buf_.data());
    }
    void integer(long long v)
    {
        reserve(24);
        char* p = buf_.data() + used_;
        const auto r = std::to_chars(p, p + 24, v);
        used_ = static_cast<std::size_t>(r.ptr - buf_.data());
    }

private:
    // Makes room by writing out what is buffered; the buffer never grows, so n must not exceed 1
    // MiB. Callers compute buf_.data() + used_ after this call, because a flush sets used_ back to
    // 0.
    void reserve(std::size_t n)
    {
        if (buf_.size() - used_ < n) flush();
    }
    void flush()
    {
        if (used_ > 0 && std::fwrite(buf_.data(), 1, used_, f_) != used_) {
            std::fprintf(stderr, "gen_bench: write failed\n");
            std::exit(1);
        }
        used_ = 0;
    }
    std::FILE* f_;
    std::vector<char> buf_;
    std::size_t used_ = 0;
};

struct site {
    double lat;
    double lon;
    double elev;
    int id;
};

// Sites on a region of one time zone (GMT - local = 7 h, zone meridian 105 W).
site make_site(rng& r, int index)
{
    site s{};
    // Coordinates are rounded to the decimals write_raw prints, so the weather is computed from
    // the same site the file shows. The order of the three draws is part of the reproducible
    // output.
    s.lat = std::round((32.0 + 16.0 * r.uniform()) * 100.0) / 100.0;
    s.lon = std::round((-114.0 + 14.0 * r.uniform()) * 100.0) / 100.0;
    // The power 1.5 favours low sites within 300 to 3000: a draw of 0.25 becomes 0.125 and gives
    // 637.5.
    s.elev = std::round((300.0 + 2700.0 * std::pow(r.uniform(), 1.5)) * 10.0) / 10.0;
    s.id = index + 1;
    return s;
}

// One position's weather, advanced one hour at a time.
class weather {
public:
    // Keeps a reference to the generator, which must outlive this object, and continues the
    // sequence that make_site began. Reordering the draws below changes the whole series.
    weather(const site& s, rng& r) : s_(s), r_(r)
    {
        // Colder to the north and higher up: at latitude 40 and elevation 1650 this is 24 - 5.5 -
        // 10.725 = 7.775 degrees.
        t_annual_ = 24.0 - 0.55 * (s.lat - 30.0) - 0.0065 * s.elev;
        t_season_amp_ = 9.0 + 0.35 * (s.lat - 30.0);
        p_station_ = 1013.25 * std::exp(-s.elev / 8434.0);
        dryness_ = 0.5 + 0.5 * r_.uniform();
        new_system();
        phase_ = -pi + 2.0 * pi * r_.uniform();
    }

    // Fills the 14 raw numbers of hour i (0-based) of the series.
    void record(long i, double* v)
    {
        // The index sets only the calendar; phase, noise, rain and the accumulated total advance
        // by one hour per call. Hours must therefore be requested once each, in order from 0.
        const long day_index = i / 24;
        const int hour = static_cast<int>(i % 24);
        // Every year has 365 days, leap years included: hour 8760 is day index 365, hence day 1 of
        // 2006.
        const int year = 2005 + static_cast<int>(day_index / 365);
        const int day = static_cast<int>(day_index % 365) + 1;

        // Synoptic cycle: a trough passes at phase 0, the front with it.
        phase_ += 2.0 * pi / period_;
        // The wrap lies opposite the trough, where the moisture, wind and temperature terms scaled
        // by strength_ are near zero, so a new strength hardly disturbs them.
        if (phase_ > pi) {
            phase_ -= 2.0 * pi;
            new_system();
        }
        const double c = std::cos(phase_);
        const double trough = std::pow(std::max(0.0, c), 2.0);
        // Each hour keeps 95 % of the old noise; the square root factor holds the long-run
        // standard deviation at 0.3 whatever the persistence.
        moist_noise_ = 0.95 * moist_noise_ + 0.3 * std::sqrt(1.0 - 0.95 * 0.95) * r_.normal();
        const double moist = clamp(strength_ * (0.5 + 0.5 * c) + moist_noise_, 0.0, 1.2);

        // Rain: spells start near the trough and last a few hours.
        if (raining_) {
            // A 15 % chance of ending each hour makes a spell last 1 / 0.15, about 6.7 hours, on
            // average.
            if (r_.uniform() < 0.15) raining_ = false;
        } else if (moist > 0.7 && r_.uniform() < 0.5 * (moist - 0.7) * (1.3 - dryness_)) {
            raining_ = true;
        }
        double rain = 0.0;
        // Rounded to the two decimals printed, so hourly differences of the accumulated column
        // give back the amounts drawn here.
        if (raining_) rain = std::round(r_.exponential(0.9 * strength_) * 100.0) / 100.0;
        accumulated_ += rain;

        // Clouds in oktas; high cloud runs ahead of the front.
        const double ch = std::cos(phase_ + 0.6);
        // Low and middle cloud share this noise, so they tend to thicken and thin together.
        low_noise_ = 0.9 * low_noise_ + 0.12 * r_.normal();
        double low = 1.3 * moist - 0.45 + low_noise_;
        double mid = 1.2 * moist - 0.35 + 0.5 * low_noise_ + 0.1 * r_.normal();
        double high = strength_ * (0.45 + 0.5 * ch) - 0.1 + 0.15 * r_.normal();
        if (raining_) {
            low = std::max(low, 0.75 + 0.25 * r_.uniform());
            mid = std::max(mid, 0.6 + 0.4 * r_.uniform());
        }
        // Rounding to eighths comes after the clamp, so the result stays within 0 to 1: 0.3
        // becomes 2.4, then 2 eighths, 0.25.
        low = std::round(clamp(low, 0.0, 1.0) * 8.0) / 8.0;
        mid = std::round(clamp(mid, 0.0, 1.0) * 8.0) / 8.0;
        high = std::round(clamp(high, 0.0, 1.0) * 8.0) / 8.0;
        // Layers overlap as if independent, with middle and high cloud partly transparent: low
        // 0.5, mid 0.5 and high 0 give 1 - 0.5 * 0.65 = 0.675.
        const double cover = 1.0 - (1.0 - low) * (1.0 - 0.7 * mid) * (1.0 - 0.3 * high);

        // Temperature: season, damped diurnal cycle, warm sector then cold air.
        const double season = t_annual_ - t_season_amp_ * std::cos(2.0 * pi * (day - 20) / 365.0);
        // Zero at 15 h, the warmest hour of the diurnal cycle.
        const double hd = 2.0 * pi * (hour - 15) / 24.0;
        const double diurnal = (4.5 + 3.0 * dryness_) * (1.0 - 0.6 * cover) *
                               (std::cos(hd) + 0.15 * std::cos(2.0 * hd));
        t_noise_ = 0.9 * t_noise_ + 0.35 * r_.normal();
        const double temp = season + diurnal - 3.5 * strength_ * std::sin(phase_) + t_noise_;

        // moist can reach 1.2, so it is capped at 1 to keep the dryness term from going negative.
        // The depression stays positive in both cases, which keeps the dew point below the
        // temperature.
        double depression = 1.5 + 9.0 * dryness_ * (1.0 - std::min(1.0, moist)) +
                            3.0 * std::max(0.0, std::cos(hd)) + 0.8 * std::fabs(r_.normal());
        if (raining_) depression = 0.2 + 1.0 * r_.uniform();

        p_noise_ = 0.97 * p_noise_ + 0.4 * r_.normal();
        const double press = p_station_ +
                             (p_station_ / 1013.25) * (-11.0 * strength_ * c + p_noise_) +
                             0.6 * std::cos(2.0 * pi * (hour - 10) / 12.0);

        // The noise acts through exp(), as a factor, so it can never make the speed negative.
        ws_noise_ = 0.85 * ws_noise_ + 0.2 * r_.normal();
        const double ws = clamp((2.2 + 5.5 * strength_ * trough +
                                 1.5 * std::max(0.0, std::cos(2.0 * pi * (hour - 14) / 24.0))) *
                                    std::exp(ws_noise_),
                                0.0, 40.0);
        // Southerly ahead of the front, north-westerly behind it.
        const double shift = clamp((phase_ + 0.3) / 1.2, 0.0, 1.0);
        wd_noise_ = 0.8 * wd_noise_ + 12.0 * r_.normal();
        double wd = std::fmod(180.0 + 135.0 * shift + wd_noise_ + 720.0, 360.0);
        // 359.96 would print as 360.0 with one decimal; such values become 0.0, so the column
        // stays below 360.
        if (std::round(wd * 10.0) >= 3600.0) wd = 0.0;

        double glob = global_radiation(day, hour, cover);
        if (r_.uniform() < 0.02) glob = missing;

        // v[n] is column n + 1 in write_metadata; this order, the column_decimals table and the
        // name line in write_raw must change together.
        v[0] = year;
        v[1] = day;
        v[2] = hour;
        v[3] = 0.0;
        v[4] = press;
        v[5] = temp;
        v[6] = temp - depression;
        v[7] = ws;
        v[8] = wd;
        v[9] = accumulated_;
        v[10] = low;
        v[11] = mid;
        v[12] = high;
        v[13] = glob;
    }

private:
    // A period of 72 to 168 hours, so three to seven days between troughs, and a strength of 0.4
    // to 1.2.
    void new_system()
    {
        period_ = 72.0 + 96.0 * r_.uniform();
        strength_ = 0.4 + 0.8 * r_.uniform();
    }

    // Clear-sky global radiation after Haurwitz (1945), reduced by cloud after
    // Kasten and Czeplak (1980).
    double global_radiation(int day, int hour, double cover)
    {
        const double decl = 23.45 * pi / 180.0 * std::sin(2.0 * pi * (284 + day) / 365.0);
        // Sun time runs four minutes per degree from the zone meridian: longitude -107.5 is ten
        // minutes behind the clock.
        const double solar_hour = hour + (s_.lon + 105.0) / 15.0;
        const double omega = (solar_hour - 12.0) * 15.0 * pi / 180.0;
        const double phi = s_.lat * pi / 180.0;
        const double cosz =
            std::sin(phi) * std::sin(decl) + std::cos(phi) * std::cos(decl) * std::cos(omega);
        // Returns before the division by cosz, which would be by zero or a negative number at or
        // below the horizon. No random number is drawn on this path.
        if (cosz <= 0.01) return 0.0;
        const double clear = 1098.0 * cosz * std::exp(-0.057 / cosz) * (1.0 + 0.00008 * s_.elev);
        const double g = clear * (1.0 - 0.75 * std::pow(cover, 3.4)) * (1.0 + 0.03 * r_.normal());
        return clamp(g, 0.0, 1300.0);
    }

    site s_;
    rng& r_;
    double t_annual_ = 0.0;
    double t_season_amp_ = 0.0;
    double p_station_ = 0.0;
    double dryness_ = 0.0;
    double phase_ = 0.0;
    double period_ = 0.0;
    double strength_ = 0.0;
    // The noise terms start at zero and carry over from hour to hour, which makes successive
    // records correlated.
    double moist_noise_ = 0.0;
    double low_noise_ = 0.0;
    double t_noise_ = 0.0;
    double p_noise_ = 0.0;
    double ws_noise_ = 0.0;
    double wd_noise_ = 0.0;
    double accumulated_ = 0.0;
    bool raining_ = false;
};

// Decimals of each raw column; the time columns are whole numbers.
constexpr int column_decimals[n_columns] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 1};

void write_control(const std::filesystem::path& dir)
{
    out_file f(dir / "weather.inp");
    // The first two names must match the files write_metadata and write_raw create.
    f.text("site.mta\nraw.txt\nout.met\n0\n0.2 0.5\n");
}

void write_metadata(const std::filesystem::path& dir, int positions, long records)
{
    out_file f(dir / "site.mta");
    f.text("NHRD_LINES ");
    f.integer(file_header_lines + 1);
    f.text("\nNSUBHRD_LINES 1\nNO_OBSERVATIONS ");
    f.integer(records);
    f.text("\nNO_DATA_COLUMNS ");
    f.integer(n_columns);
    f.text("\nNO_POSITIONS ");
    f.integer(positions);
    f.text(
        "\nMISSING_FLAG -999\n"
        "TIME_STEP 1\n"
        "GMT-LOCAL_TIME 7\n"
        "INSTRUMENT_HEIGHT 2.0\n"
        "EDCS_AC_SPATIAL_GEODETIC_LATITUDE 40.00\n"
        "EDCS_AC_SPATIAL_GEODETIC_LONGITUDE -107.00\n"
        "EDCS_CC_TERRAIN_ELEVATION 1650.0\n"
        "EDCS_AC_YEAR_COMMON_ERA 2005\n"
        "EDCS_AC_YEAR_COMMON_ERA 1\n"
        "EDCS_AC_DAY_OF_YEAR 2\n"
        "EDCS_AC_HOUR_OF_DAY 3\n"
        "EDCS_AC_MINUTE_OF_HOUR 4\n"
        "EDCS_AC_ATMOSPHERIC_PRESSURE 5\n"
        "EDCS_AC_AIR_TEMPERATURE 6 EDCS_UNITS_DEGREE_CELSIUS\n"
        "EDCS_AC_DEWPOINT_TEMPERATURE 7 EDCS_UNITS_DEGREE_CELSIUS\n"
        "EDCS_AC_WIND_SPEED 8 EDCS_UNITS_METERS_PER_SECOND\n"
        "EDCS_AC_WIND_DIRECTION 9\n"
        "EDCS_AC_PRECIPITATION_ACCUMULATED 10 EDCS_UNITS_MILLIMETER\n"
        "EDCS_AC_CLOUD_COVER_FRACTION_LOW 11\n"
        "EDCS_AC_CLOUD_COVER_FRACTION_MIDDLE 12\n"
        "EDCS_AC_CLOUD_COVER_FRACTION_HIGH 13\n"
        "RADIATION_SOLAR_GLOBAL 14\n");
}

void write_raw(const std::filesystem::path& dir, int positions, long records, std::uint64_t seed)
{
    out_file f(dir / "raw.txt");
    f.text("benchmark raw met file: ");
    f.integer(positions);
    f.text(" positions of ");
    f.integer(records);
    f.text(" hourly records\n");
    f.text(
        "year day hour minute pressure_mb temp_c dewpt_c wspd_mps wdir_deg precip_acc_mm "
        "cld_low cld_mid cld_high glob_wm2\n");
    double v[n_columns];
    for (int k = 0; k < positions; ++k) {
        // Each position has its own generator, seeded from the seed and its number, so asking for
        // more positions leaves the data of the earlier ones unchanged.
        rng r{seed ^ (0x632be59bd9b4e019ULL * static_cast<std::uint64_t>(k + 1))};
        const site s = make_site(r, k);
        f.text("LAT ");
        f.fixed(s.lat, 2);
        f.text(" LON ");
        f.fixed(s.lon, 2);
        f.text(" ELE ");
        f.fixed(s.elev, 1);
        f.text(" MET ");
        f.integer(s.id);
        f.text("\n");
        weather w(s, r);
        for (long i = 0; i < records; ++i) {
            w.record(i, v);
            for (int c = 0; c < n_columns; ++c) {
                if (c > 0) f.text(" ");
                // A missing value goes out as -999, the same text as the flag, instead of -999.0.
                if (column_decimals[c] == 0 || v[c] == missing) {
                    f.integer(static_cast<long long>(v[c]));
                } else {
                    f.fixed(v[c], column_decimals[c]);
                }
            }
            f.text("\n");
        }
    }
}

bool parse_arg(const char* s, long long lo, long long hi, long long& out)
{
    // The whole argument must be a number in range: "12x", "+5" and an empty string are all
    // refused.
    const std::string_view t(s);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && out >= lo && out <= hi;
}

}  // namespace

int main(int argc, char** argv)
{
    long long positions = 0;
    long long records = 0;
    long long seed = 20050101;
    // NO_POSITIONS is read from 5 characters, NO_OBSERVATIONS from 8.
    if (argc < 4 || argc > 5 || !parse_arg(argv[2], 1, 99999, positions) ||
        !parse_arg(argv[3], 1, 99999999, records) ||
        (argc == 5 && !parse_arg(argv[4], 0, INT64_MAX, seed))) {
        std::fprintf(stderr, "usage: gen_bench <folder> <positions 1-99999> <records> [seed]\n");
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    std::error_code ec;
    // An existing folder is no error; files of the same names in it are overwritten.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "gen_bench: cannot create %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    write_control(dir);
    // The ranges checked above make these narrowing casts lossless, even where long has 32 bits.
    write_metadata(dir, static_cast<int>(positions), static_cast<long>(records));
    write_raw(dir, static_cast<int>(positions), static_cast<long>(records),
              static_cast<std::uint64_t>(seed));
    return 0;
}
