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

}  // namespace

clock_check::clock_check(std::string raw_name, const met_config& g, int nlines, diagnostics& diag)
    : g_(&g), diag_(&diag), raw_name_(std::move(raw_name))
{
    // Sub-daily records of a known step, a modelled zenith angle per record.
    active_ = diag.wanted() && g.timstep >= min_step && g.timstep <= 3.0 && nlines > 0;
    radiation_ = g.col(quantity::sw_total) != absent_col && g.col(quantity::zenith) == absent_col &&
                 g.ave_period < 16;
    if (active_ && radiation_) sw_.assign(static_cast<std::size_t>(nlines), 0.0);
}

clock_check::clock_check(std::string raw_name, const met_config& g, int nlines, diagnostics& diag,
                         std::vector<std::string>& deferred)
    : clock_check(std::move(raw_name), g, nlines, diag)
{
    deferred_ = &deferred;
}

void clock_check::before_completion(const met_table& met, int nlines)
{
    if (!active_ || !radiation_) return;
    for (int i = 1; i <= nlines; ++i)
        sw_[static_cast<std::size_t>(i - 1)] = met(i, met_col::sw_total);
}

void clock_check::after_completion(const met_table& met, int nlines, const position_site& site)
{
    if (!active_) return;
    if (radiation_) {
        check_radiation(met, nlines, site);
    } else {
        check_temperature(met, nlines, site);
    }
}

// One pass over the rows: the observed short-wave values against the
// modelled zenith angles. Per day the row of the observed peak (the first
// value not missing, then each greater one) and of the modelled solar noon
// (the first row, then each with a smaller angle).
template <class Zenith>
clock_check::radiation_sums clock_check::sum_radiation(const met_table& met, int nlines,
                                                       Zenith zenith_of) const
{
    radiation_sums s;
    // A day's moments of the observed values and of the modelled sun's
    // cosine, in hours from the first row of the day, over the rows with an
    // observation.
    struct moments {
        double observed = 0.0, observed_at = 0.0, sun = 0.0, sun_at = 0.0;
    } m;
    const auto day_done = [&](int first, int last, int at_peak, int at_noon) {
        if (!full_day(first, last, g_->timstep)) return;
        if (at_peak == 0 || !(sw_[static_cast<std::size_t>(at_peak - 1)] > peak_sw)) return;
        if (!(zenith_of(at_noon) < 90.0)) return;
        const double p = clock_hours(met.record(at_peak));
        const double n = clock_hours(met.record(at_noon));
        s.shift += wrapped(p - n);
        s.peak += p;
        s.noon += n;
        ++s.days;
        if (m.observed > 0.0 && m.sun > 0.0) {
            s.centre_shift += m.observed_at / m.observed - m.sun_at / m.sun;
        }
    };
    if (nlines <= 0) return s;
    int first = 1, at_peak = 0, at_noon = 1;
    double day = met(1, met_col::day), peak = 0.0, noon = zenith_of(1);
    double day_start = clock_hours(met.record(1));
    for (int i = 1; i <= nlines; ++i) {
        const const_met_row row = met.record(i);
        const double zenith = zenith_of(i);
        if (!(row[met_col::day] == day)) {
            day_done(first, i - 1, at_peak, at_noon);
            first = i;
            day = row[met_col::day];
            at_peak = 0;
            at_noon = i;
            noon = zenith;
            m = moments{};
            day_start = clock_hours(row);
        }
        const double sw = sw_[static_cast<std::size_t>(i - 1)];
        if (sw > positive_sw && !is_missing(sw, g_->mflag)) {
            ++s.positive;
            if (zenith >= 90.0) ++s.at_night;
        }
        if ((sw > peak || at_peak == 0) && !is_missing(sw, g_->mflag)) {
            at_peak = i;
            peak = sw;
        }
        if (zenith < noon) {
            at_noon = i;
            noon = zenith;
        }
        if (!is_missing(sw, g_->mflag)) {
            const double t = clock_hours(row) - day_start;
            const double observed = std::max(sw, 0.0);
            const double sun = zenith < 90.0 ? std::cos(zenith * (std::numbers::pi / 180.0)) : 0.0;
            m.observed += observed;
            m.observed_at += observed * t;
            m.sun += sun;
            m.sun_at += sun * t;
        }
    }
    day_done(first, nlines, at_peak, at_noon);
    return s;
}

double clock_check::radiation_sums::mean_centre_shift() const noexcept
{
    return days > 0 ? centre_shift / days : 0.0;
}

// Only steps whose half is told apart from a whole hour of a wrong offset
// and from the day-to-day scatter of the centre: 30 to 60 minutes.
int clock_check::half_step_side(const radiation_sums& s, double parts) const noexcept
{
    constexpr int least_days = 2;
    const double step = g_->timstep;
    if (s.days < least_days || step < 0.5 || step > 1.0) return 0;
    const double shift = s.mean_centre_shift();
    if (std::fabs(std::fabs(shift) - step / 2.0) > step / parts) return 0;
    return shift > 0.0 ? 1 : -1;
}

bool clock_check::radiation_sums::mismatched() const noexcept
{
    const bool night =
        positive >= least_positive && static_cast<double>(at_night) > night_share * positive;
    return night || (days > 0 && std::fabs(shift / days) >= peak_hours);
}

void clock_check::check_radiation(const met_table& met, int nlines, const position_site& site)
{
    const radiation_sums s =
        sum_radiation(met, nlines, [&](int i) { return met(i, met_col::zenith); });
    // Of a clock that does not match otherwise, a centre within a quarter
    // step of half a step tells the intervals; alone, within a sixth.
    const bool mismatched = s.mismatched();
    const int half = half_step_side(s, mismatched ? 4.0 : 6.0);
    if (!mismatched && half == 0) return;
    const bool night =
        s.positive >= least_positive && static_cast<double>(s.at_night) > night_share * s.positive;
    const double mean_shift = s.days > 0 ? s.shift / s.days : 0.0;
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
        const std::string half_step = shortest_text(std::round(g_->timstep * 30.0));
        what += std::string(night ? "; " : "") + "its daily centre lies " + minutes + " minutes " +
                (half > 0 ? "after" : "before") +
                " the modelled sun's, about half the time step of " +
                shortest_text(std::round(g_->timstep * 60.0)) + " minutes";
        mismatch(site, what, g_->timeoffset,
                 std::string("the stamps look like the ") + (half > 0 ? "ends" : "starts") +
                     " of averaging intervals, while the sun is taken at the stamp (so " +
                     (half > 0 ? "dusk" : "dawn") +
                     " values are set to 0 at modelled night): give each record the time of its "
                     "interval's middle, " +
                     half_step + " minutes " + (half > 0 ? "earlier" : "later") +
                     " (with a minute column), or import the table with zarbet import --stamps " +
                     (half > 0 ? "end" : "start"));
        return;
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
        const radiation_sums o = sum_radiation(met, nlines, [&](int i) {
            const const_met_row row = met.record(i);
            return sol_zen(row[met_col::year], row[met_col::day], row[met_col::hour],
                           row[met_col::minute], other, latitude)
                .zenith;
        });
        return (o.days > 0 || o.positive >= least_positive) && !o.mismatched();
    };
    mismatch(site, what, g_->timeoffset - mean_shift, site_advice(site, fits));
}

// Without radiation: the hour of the daily temperature maximum, a weaker
// sign.
void clock_check::check_temperature(const met_table& met, int nlines, const position_site& site)
{
    // A column that holds no air temperatures in degrees Celsius (the
    // column check names it) tells nothing of the clock.
    int hot = 0;
    for (int i = 1; i <= nlines; ++i) hot += met(i, met_col::temperature) > hot_air_limit;
    if (2 * hot > nlines) return;
    const double offset = g_->timeoffset;
    double sx = 0.0, sy = 0.0;
    int days = 0;
    for_each_full_day(met, nlines, g_->timstep, [&](day_span d) {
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
    if (days < 2) return;
    double solar = std::atan2(sy, sx) * (24.0 / (2.0 * std::numbers::pi));
    if (solar < 0.0) solar += 24.0;
    if (solar >= 23.95) solar -= 24.0;
    if (solar >= warmest_low && solar <= warmest_high) return;
    // Another longitude moves local solar time by 1 hour per 15 degrees.
    const auto fits = [&](const position_site& other) {
        const double moved = solar + (other.mlong - site.mlong) / 15.0;
        const double h = moved - 24.0 * std::floor(moved / 24.0);
        return h >= warmest_low && h <= warmest_high;
    };
    mismatch(site,
             "the daily air temperature maximum falls at " + hours_text(solar) +
                 " h local solar time on average, not in the afternoon (a weak sign without "
                 "radiation)",
             offset + wrapped(warmest_solar_hour - solar), site_advice(site, fits));
}

template <class Fits>
std::string clock_check::site_advice(const position_site& site, Fits fits) const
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

void clock_check::mismatch(const position_site& site, const std::string& what, double fit,
                           const std::string& advice)
{
    const std::string station = "station " + std::to_string(site.station) + ": " + what + "; ";
    const double half_hours = std::round(fit * 2.0) / 2.0;
    std::string text;
    if (!advice.empty()) {
        text = station + advice;
    } else if (half_hours == g_->timeoffset) {
        // The offset given is the one that fits: no other to suggest.
        text = station + "GMT-LOCAL_TIME " + shortest_text(g_->timeoffset) +
               " fits the daily peak: check the site line and that the column holds short-wave "
               "radiation";
    } else {
        text = station + "GMT-LOCAL_TIME is " + shortest_text(g_->timeoffset) + ", about " +
               shortest_text(half_hours + 0.0) +
               " would fit: check its sign and value, daylight-saving time and the sign of "
               "the longitude";
    }
    if (deferred_ != nullptr) {
        deferred_->push_back(text);
        return;
    }
    count_mismatch(text);
}

void clock_check::count_mismatch(const std::string& text)
{
    if (++positions_ > 1) {
        diag_->warn_unprinted(raw_name_, 0, text);
    } else {
        diag_->warn(raw_name_, 0, text);
    }
}

void clock_check::end_of_run() const
{
    if (positions_ <= 1) return;
    diag_->warn(
        raw_name_, 0,
        std::to_string(positions_) + " positions in all have a clock that does not match the sun");
}

}  // namespace zarbet
