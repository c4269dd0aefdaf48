#include "ingest/clock_check.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "common/diagnostics.hpp"
#include "common/missing.hpp"
#include "common/text.hpp"
#include "ingest/column_checks.hpp"
#include "radiation/completion.hpp"
#include "radiation/module_radiation.hpp"

namespace zarbet {

namespace {

// A clearly positive observation, and one of a sunny day's peak (W/m^2).
constexpr double positive_sw = 20.0;
constexpr double peak_sw = 100.0;
// Observations at modelled night beyond this share, or a daily peak this
// many hours from modelled solar noon, mean the clock is off.
constexpr double night_share = 0.05;
constexpr int least_positive = 6;
constexpr double peak_hours = 2.0;
// Without radiation: the daily temperature maximum is expected around this
// local solar time, and is suspicious outside the window.
constexpr double warmest_solar_hour = 14.5;
constexpr double warmest_low = 11.0, warmest_high = 19.0;
constexpr double least_range = 3.0;  // C between the day's extremes
// Steps from a minute to three hours show a daily cycle.
constexpr double min_step = 1.0 / 60.0;

double clock_hours(const_met_row row) noexcept
{
    return row[met_col::hour] + row[met_col::minute] / 60.0;
}

// Hours wrapped into -12..12.
double wrapped(double h) noexcept
{
    return h - 24.0 * std::round(h / 24.0);
}

std::string hours_text(double h)
{
    const double tenths = std::round(h * 10.0) / 10.0;
    return shortest_text(tenths + 0.0);
}

// Days of the records, each with its clock hours; a day counts when it holds
// three quarters of its records.
struct day_span {
    int first = 0, last = 0;  // rows
};

bool full_day(int first, int last, double timstep) noexcept
{
    return 4.0 * (last + 1 - first) >= 3.0 * (24.0 / timstep);
}

template <class Each>
void for_each_full_day(const met_table& met, int nlines, double timstep, Each each)
{
    int first = 1;
    for (int i = 2; i <= nlines + 1; ++i) {
        if (i <= nlines && met(i, met_col::day) == met(first, met_col::day)) continue;
        if (full_day(first, i - 1, timstep)) each(day_span{first, i - 1});
        first = i;
    }
}

struct radiation_sums {
    // Clearly positive observations, and those at modelled night.
    int positive = 0, at_night = 0;
    // Over the full days with a sunny peak: the hours of the observed peak
    // and of the modelled solar noon, and their distance.
    double shift = 0.0, peak = 0.0, noon = 0.0;
    int days = 0;
    // Over the same days: how far the observed values' centre in time lies
    // after that of the modelled sun's cosine at the same records (hours),
    // summed.
    double centre_shift = 0.0;

    [[nodiscard]] bool night() const noexcept
    {
        return positive >= least_positive && static_cast<double>(at_night) > night_share * positive;
    }
    [[nodiscard]] bool mismatched() const noexcept
    {
        return night() || (days > 0 && std::fabs(shift / days) >= peak_hours);
    }
    // The mean centre shift in hours; 0 without days.
    [[nodiscard]] double mean_centre_shift() const noexcept
    {
        return days > 0 ? centre_shift / days : 0.0;
    }
};

// The day now scanned: its first row, the rows of its observed peak (the
// first value not missing, then each greater one) and of its modelled solar
// noon (the first row, then each with a smaller angle), and the moments of
// the observed values and of the modelled sun's cosine, in hours from its
// first row, over the rows with an observation.
struct day_scan {
    int first = 1, at_peak = 0, at_noon = 1;
    double day = 0.0, peak = 0.0, noon = 0.0, start = 0.0;
    double observed = 0.0, observed_at = 0.0, sun = 0.0, sun_at = 0.0;
};

// What the short-wave values and the sun's zenith angles are read against.
struct radiation_rows {
    const met_table& met;
    const std::vector<double>& sw;  // observed short-wave, by row from 0
    double mflag;
    double timstep;
};

// A day ends: a full day with a sunny peak and the sun up at noon adds its
// peak, noon and centres to the sums.
void add_day(const radiation_rows& rows, const day_scan& d, int last, double noon_zenith,
             radiation_sums& s)
{
    if (!full_day(d.first, last, rows.timstep)) return;
    if (d.at_peak == 0 || !(rows.sw[static_cast<std::size_t>(d.at_peak - 1)] > peak_sw)) return;
    if (!(noon_zenith < 90.0)) return;
    const double p = clock_hours(rows.met.record(d.at_peak));
    const double n = clock_hours(rows.met.record(d.at_noon));
    s.shift += wrapped(p - n);
    s.peak += p;
    s.noon += n;
    ++s.days;
    if (d.observed > 0.0 && d.sun > 0.0)
        s.centre_shift += d.observed_at / d.observed - d.sun_at / d.sun;
}

// Row i of the day now scanned, at the given zenith angle.
void add_row(const radiation_rows& rows, int i, double zenith, day_scan& d, radiation_sums& s)
{
    const double sw = rows.sw[static_cast<std::size_t>(i - 1)];
    if (is_missing(sw, rows.mflag)) {
        if (zenith < d.noon) {
            d.at_noon = i;
            d.noon = zenith;
        }
        return;
    }
    if (sw > positive_sw) {
        ++s.positive;
        if (zenith >= 90.0) ++s.at_night;
    }
    if (sw > d.peak || d.at_peak == 0) {
        d.at_peak = i;
        d.peak = sw;
    }
    if (zenith < d.noon) {
        d.at_noon = i;
        d.noon = zenith;
    }
    const double t = clock_hours(rows.met.record(i)) - d.start;
    const double observed = std::max(sw, 0.0);
    const double sun = zenith < 90.0 ? std::cos(zenith * (std::numbers::pi / 180.0)) : 0.0;
    d.observed += observed;
    d.observed_at += observed * t;
    d.sun += sun;
    d.sun_at += sun * t;
}

// One pass over the rows: the observed short-wave values against the
// zenith angles; zenith_of(i): the angle of row i.
template <class Zenith>
radiation_sums sum_radiation(const radiation_rows& rows, int nlines, Zenith zenith_of)
{
    radiation_sums s;
    if (nlines <= 0) return s;
    const met_table& met = rows.met;
    day_scan d;
    d.day = met(1, met_col::day);
    d.noon = zenith_of(1);
    d.start = clock_hours(met.record(1));
    for (int i = 1; i <= nlines; ++i) {
        const double zenith = zenith_of(i);
        if (!(met(i, met_col::day) == d.day)) {
            add_day(rows, d, i - 1, zenith_of(d.at_noon), s);
            d = day_scan{};
            d.first = i;
            d.day = met(i, met_col::day);
            d.at_noon = i;
            d.noon = zenith;
            d.start = clock_hours(met.record(i));
        }
        add_row(rows, i, zenith, d, s);
    }
    add_day(rows, d, nlines, zenith_of(d.at_noon), s);
    return s;
}

// Stamps at the ends (+1) or the starts (-1) of averaging intervals: the
// observed values centred half a step after or before the sun, within the
// step divided by parts; 0 else. Only steps whose half is told apart from a
// whole hour of a wrong offset and from the day-to-day scatter of the
// centre: 30 to 60 minutes.
int half_step_side(const radiation_sums& s, double step, double parts) noexcept
{
    constexpr int least_days = 2;
    if (s.days < least_days || step < 0.5 || step > 1.0) return 0;
    const double shift = s.mean_centre_shift();
    if (std::fabs(std::fabs(shift) - step / 2.0) > step / parts) return 0;
    return shift > 0.0 ? 1 : -1;
}

// What to say when a site other than the site line's fits the sun.
template <class Fits>
std::string site_advice(const position_site& site, Fits fits)
{
    position_site swapped = site;
    swapped.lat = site.mlong;
    swapped.mlong = site.lat;
    if (std::fabs(site.mlong) <= 90.0 && fits(swapped)) {
        return "with latitude and longitude swapped (latitude " + degrees_text(swapped.lat) +
               ", longitude " + degrees_text(swapped.mlong) +
               ") the sun fits the records' clock: check the site line";
    }
    position_site flipped = site;
    flipped.mlong = -site.mlong;
    if (site.mlong != 0.0 && fits(flipped)) {
        return "with the longitude's sign flipped (" + degrees_text(flipped.mlong) +
               ") the sun fits the records' clock: check the site line (east is positive)";
    }
    return {};
}

// The advice for observed values centred half a step off the sun
// (half: +1 after, -1 before).
std::string half_step_advice(int half, double timstep)
{
    const bool after = half > 0;
    const std::string half_step = shortest_text(std::round(timstep * 30.0));
    return std::string("the stamps look like the ") + (after ? "ends" : "starts") +
           " of averaging intervals, while the sun is taken at the stamp (so " +
           (after ? "dusk" : "dawn") +
           " values are set to 0 at modelled night): give each record the time of its "
           "interval's middle, " +
           half_step + " minutes " + (after ? "earlier" : "later") +
           " (with a minute column), or import the table with zarbet import --stamps " +
           (after ? "end" : "start");
}

}  // namespace

clock_check::clock_check(const met_config& config, int nlines, bool wanted) : config_(&config)
{
    // Sub-daily records of a known step, a modelled zenith angle per record.
    active_ = wanted && config.timstep >= min_step && config.timstep <= 3.0 && nlines > 0;
    radiation_ = config.col(quantity::sw_total) != absent_col &&
                 config.col(quantity::zenith) == absent_col && config.ave_period < 16;
    if (active_ && radiation_) sw_.assign(static_cast<std::size_t>(nlines), 0.0);
}

void clock_check::before_completion(const met_table& met, int nlines)
{
    if (!active_ || !radiation_) return;
    for (int i = 1; i <= nlines; ++i)
        sw_[static_cast<std::size_t>(i - 1)] = met(i, met_col::sw_total);
}

std::string clock_check::after_completion(const met_table& met, int nlines,
                                          const position_site& site) const
{
    if (!active_) return {};
    return radiation_ ? check_radiation(met, nlines, site) : check_temperature(met, nlines, site);
}

std::string clock_check::check_radiation(const met_table& met, int nlines,
                                         const position_site& site) const
{
    const radiation_rows rows{met, sw_, config_->mflag, config_->timstep};
    const radiation_sums s =
        sum_radiation(rows, nlines, [&](int i) { return met(i, met_col::zenith); });
    // Of a clock that does not match otherwise, a centre within a quarter
    // step of half a step tells the intervals; alone, within a sixth.
    const bool mismatched = s.mismatched();
    const int half = half_step_side(s, config_->timstep, mismatched ? 4.0 : 6.0);
    if (!mismatched && half == 0) return {};
    const bool night = s.night();
    std::string what = "the observed short-wave radiation does not match the sun: ";
    if (night) {
        what += std::to_string(s.at_night) + " of " + std::to_string(s.positive) +
                " clearly positive values fall at modelled night";
    }
    if (half != 0) {
        // A whole offset is not the fault: the values are means over
        // intervals that the stamps end (or start).
        const std::string minutes =
            shortest_text(std::round(std::fabs(s.mean_centre_shift()) * 60.0));
        what += std::string(night ? "; " : "") + "its daily centre lies " + minutes + " minutes " +
                (half > 0 ? "after" : "before") +
                " the modelled sun's, about half the time step of " +
                shortest_text(std::round(config_->timstep * 60.0)) + " minutes";
        return mismatch(site, what, config_->timeoffset, half_step_advice(half, config_->timstep));
    }
    if (s.days > 0) {
        what += std::string(night ? "; " : "") + "the daily peak is at " +
                hours_text(s.peak / s.days) + " h, modelled solar noon at " +
                hours_text(s.noon / s.days) + " h on the records' clock";
    }
    // The sun of a site with latitude and longitude swapped, or the
    // longitude's sign flipped, may fit where no offset does.
    const auto fits = [&](const position_site& other) {
        const site_latitude latitude = latitude_of(other);
        const radiation_sums o = sum_radiation(rows, nlines, [&](int i) {
            const const_met_row row = met.record(i);
            return sol_zen(row[met_col::year], row[met_col::day], row[met_col::hour],
                           row[met_col::minute], other, latitude)
                .zenith;
        });
        return (o.days > 0 || o.positive >= least_positive) && !o.mismatched();
    };
    const double mean_shift = s.days > 0 ? s.shift / s.days : 0.0;
    return mismatch(site, what, config_->timeoffset - mean_shift, site_advice(site, fits));
}

// Without radiation: the hour of the daily temperature maximum, a weaker
// sign.
std::string clock_check::check_temperature(const met_table& met, int nlines,
                                           const position_site& site) const
{
    // A column that holds no air temperatures in degrees Celsius (the
    // column check names it) tells nothing of the clock.
    int hot = 0;
    for (int i = 1; i <= nlines; ++i) hot += met(i, met_col::temperature) > hot_air_limit;
    if (2 * hot > nlines) return {};
    const double offset = config_->timeoffset;
    double sx = 0.0, sy = 0.0;
    int days = 0;
    for_each_full_day(met, nlines, config_->timstep, [&](day_span d) {
        int warmest = d.first, coldest = d.first;
        for (int i = d.first + 1; i <= d.last; ++i) {
            if (met(i, met_col::temperature) > met(warmest, met_col::temperature)) warmest = i;
            if (met(i, met_col::temperature) < met(coldest, met_col::temperature)) coldest = i;
        }
        // A day without a daily cycle tells nothing.
        if (met(warmest, met_col::temperature) - met(coldest, met_col::temperature) < least_range) {
            return;
        }
        const double solar = clock_hours(met.record(warmest)) + offset + site.mlong / 15.0;
        const double angle = solar * (2.0 * std::numbers::pi / 24.0);
        sx += std::cos(angle);
        sy += std::sin(angle);
        ++days;
    });
    if (days < 2) return {};
    double solar = std::atan2(sy, sx) * (24.0 / (2.0 * std::numbers::pi));
    if (solar < 0.0) solar += 24.0;
    if (solar >= 23.95) solar -= 24.0;
    if (solar >= warmest_low && solar <= warmest_high) return {};
    // Another longitude moves local solar time by 1 hour per 15 degrees.
    const auto fits = [&](const position_site& other) {
        const double moved = solar + (other.mlong - site.mlong) / 15.0;
        const double h = moved - 24.0 * std::floor(moved / 24.0);
        return h >= warmest_low && h <= warmest_high;
    };
    return mismatch(site,
                    "the daily air temperature maximum falls at " + hours_text(solar) +
                        " h local solar time on average, not in the afternoon (a weak sign without "
                        "radiation)",
                    offset + wrapped(warmest_solar_hour - solar), site_advice(site, fits));
}

std::string clock_check::mismatch(const position_site& site, const std::string& what, double fit,
                                  const std::string& advice) const
{
    const std::string station = "station " + std::to_string(site.station) + ": " + what + "; ";
    const double half_hours = std::round(fit * 2.0) / 2.0;
    std::string text;
    if (!advice.empty()) {
        text = station + advice;
    } else if (half_hours == config_->timeoffset) {
        // The offset given is the one that fits: no other to suggest.
        text = station + "GMT-LOCAL_TIME " + shortest_text(config_->timeoffset) +
               " fits the daily peak: check the site line and that the column holds short-wave "
               "radiation";
    } else {
        text = station + "GMT-LOCAL_TIME is " + shortest_text(config_->timeoffset) + ", about " +
               shortest_text(half_hours + 0.0) +
               " would fit: check its sign and value, daylight-saving time and the sign of "
               "the longitude";
    }
    return text;
}

void clock_mismatches::count(const std::string& text, diagnostics& diag)
{
    if (text.empty()) return;
    if (++positions_ > 1) {
        diag.warn_unprinted(raw_name_, 0, text);
    } else {
        diag.warn(raw_name_, 0, text);
    }
}

void clock_mismatches::end_of_run(diagnostics& diag) const
{
    if (positions_ <= 1) return;
    diag.warn(
        raw_name_, 0,
        std::to_string(positions_) + " positions in all have a clock that does not match the sun");
}

}  // namespace zarbet
