/*
 * Tells whether a row's time marks a sample or the start, middle or end of an interval, and puts
 * stamps slightly off the time step's grid back on it. Words and processing cells give the meaning
 * directly. Otherwise sun_centre::add sums the observed short-wave and the modelled sun per solar
 * day, mean_shift turns the sums into minutes and meaning_of_shift turns the minutes into a
 * meaning. step_phase counts stamps by minute of the UTC day, so all stamps must be added before
 * common_phase picks the grid and settle reports what lies off it. on_step applies settle's limit
 * to a single stamp.
 */
#include "import/stamp_meaning.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/position_site.hpp"
#include "import/calendar.hpp"
#include "import/stamps.hpp"
#include "import/table_text.hpp"
#include "radiation/spencer_solar_position.hpp"

namespace zarbet::import {

namespace {

// A day of clearly sunny records (W/m2 at its peak) of at least three
// quarters of its records tells the centre.
constexpr double least_peak = 100.0;

// The signed offset of a stamp from the step's grid, in -step/2 .. step/2.
std::int64_t offset_from(std::int64_t utc, std::int64_t step, std::int64_t phase) noexcept
{
    std::int64_t off = floor_mod(utc - phase, step);
    // With step 60 and phase 0, minute 58 becomes -2, while minute 30, exactly half a step, stays
    // +30.
    if (2 * off > step) off -= step;
    return off;
}

}  // namespace

stamp_meaning meaning_of_word(std::string_view word) noexcept
{
    constexpr std::pair<std::string_view, stamp_meaning> words[] = {
        {"start", stamp_meaning::start},
        {"middle", stamp_meaning::middle},
        {"end", stamp_meaning::end},
        {"instant", stamp_meaning::instant},
    };
    for (const auto& [w, m] : words) {
        if (word == w) return m;
    }
    return stamp_meaning::unset;
}

std::string_view word_of(stamp_meaning m) noexcept
{
    switch (m) {
        case stamp_meaning::instant:
            return "instant";
        case stamp_meaning::start:
            return "start";
        case stamp_meaning::middle:
            return "middle";
        case stamp_meaning::end:
            return "end";
        case stamp_meaning::unset:
            break;
    }
    return "unset";
}

stamp_meaning meaning_of_processing(std::string_view cell) noexcept
{
    const std::string_view c = trimmed(cell);
    // The match is exact after trimming, so "avg" in small letters stays unset.
    for (const std::string_view w : {"Avg", "Tot", "Max", "Min", "WVc"}) {
        if (c == w) return stamp_meaning::end;
    }
    return c == "Smp" ? stamp_meaning::instant : stamp_meaning::unset;
}

bool is_processing_row(const std::vector<std::string_view>& cells) noexcept
{
    // A standard deviation, which tells no stamp of a quantity read.
    constexpr std::string_view others[] = {"Std"};
    // Blank cells and Std alone do not make a processing row; a cell with a known word must set
    // this.
    bool any = false;
    for (const std::string_view cell : cells) {
        const std::string_view c = trimmed(cell);
        if (c.empty()) continue;
        if (meaning_of_processing(c) != stamp_meaning::unset) {
            any = true;
        } else if (std::find(std::begin(others), std::end(others), c) == std::end(others)) {
            return false;
        }
    }
    return any;
}

bool averaged_or_summed(field f) noexcept
{
    switch (f) {
        case field::precipitation:
        case field::precipitation_total:
        case field::snowfall:
        case field::shortwave_global:
        case field::shortwave_direct:
        case field::shortwave_diffuse:
        case field::longwave_down:
            return true;
        default:
            return false;
    }
}

std::int64_t middle_offset(stamp_meaning m, std::int64_t step) noexcept
{
    // Integer division truncates towards zero on both sides, so a step of 15 gives -7 or +7. Unset
    // needs no shift, like instant and middle.
    if (m == stamp_meaning::end) return -step / 2;
    if (m == stamp_meaning::start) return step / 2;
    return 0;
}

void sun_centre::add(std::int64_t utc, double shortwave, double latitude, double longitude)
{
    // Local mean solar time: days that part at the site's midnight, so
    // that no daylight is split between two of them.
    const auto solar = utc + static_cast<std::int64_t>(std::lround(longitude * 4.0));
    const day_and_minute solar_day = split_minutes(solar);
    // Records must come in time order: a change of day in either direction closes the open sums,
    // and a later return to that day would start new ones.
    if (open_ && solar_day.day != day_) close_day();
    open_ = true;
    day_ = solar_day.day;
    const auto t = static_cast<double>(solar_day.minute);
    // The sun's position is asked for in UTC, while the moments are weighted with the local solar
    // minute t.
    const day_and_minute utc_day = split_minutes(utc);
    const civil_date date = civil_of(utc_day.day);
    position_site site;
    site.lat = latitude;
    site.mlong = longitude;
    const double zenith =
        sol_zen(date.year, date.day_of_year, utc_day.minute / 60, utc_day.minute % 60, site).zenith;
    // Below the horizon the cosine is negative and would pull the sun's centre away from the
    // daylight, so it counts as zero.
    const double sun = zenith < 90.0 ? std::cos(zenith * (std::numbers::pi / 180.0)) : 0.0;
    const double observed = std::max(shortwave, 0.0);
    ++now_.rows;
    now_.peak = std::max(now_.peak, shortwave);
    now_.observed += observed;
    // Value times minute, later divided by the sum of values, gives the centre: 100 at minute 660
    // and 300 at minute 720 give 282000 / 400 = 705.
    now_.observed_at += observed * t;
    now_.sun += sun;
    now_.sun_at += sun * t;
}

void sun_centre::close_day()
{
    days_.push_back(now_);
    now_ = day_sums{};
}

std::optional<double> sun_centre::mean_shift(std::int64_t step) const
{
    double sum = 0.0;
    int n = 0;
    const auto take = [&](const day_sums& d) {
        // At a step of 60 a day needs 18 rows, as 4 * 18 * 60 = 3 * 1440; at a step of 30 it needs
        // 36.
        if (4 * d.rows * step < 3 * 1440 || d.peak <= least_peak) return;
        // Both sums are divisors below; the sun's is zero on a day when it never rises at the
        // stamps.
        if (d.observed <= 0.0 || d.sun <= 0.0) return;
        // Positive when the observed centre falls at later stamps than the sun's, as it does when
        // each mean is stamped at its end.
        sum += d.observed_at / d.observed - d.sun_at / d.sun;
        ++n;
    };
    for (const day_sums& d : days_) take(d);
    // The last day is still in now_, since add closes a day only when the next one begins.
    if (open_) take(now_);
    if (n < 2) return std::nullopt;
    return sum / n;
}

stamp_meaning meaning_of_shift(double shift_minutes, std::int64_t step) noexcept
{
    if (step < 30 || step > 60) return stamp_meaning::unset;
    // Within a sixth of the step of its half, as the run's clock check
    // tells a half-step offset when nothing else is amiss with the clock:
    // clouds on a few afternoons move the centre by minutes.
    const double half = static_cast<double>(step) / 2.0;
    const double sixth = static_cast<double>(step) / 6.0;
    // At a step of 60, shifts of 20 to 40 minutes mean end and -40 to -20 start. A shift near zero
    // stays unset, because middle and instant stamps both centre on the sun.
    if (std::fabs(shift_minutes - half) <= sixth) return stamp_meaning::end;
    if (std::fabs(shift_minutes + half) <= sixth) return stamp_meaning::start;
    return stamp_meaning::unset;
}

void step_phase::add(std::int64_t utc, long line)
{
    const auto k = static_cast<std::size_t>(floor_mod(utc, 1440));
    if (count_[k]++ == 0) first_line_[k] = line;
}

std::optional<std::int64_t> step_phase::common_phase(std::int64_t step) const
{
    // A step that does not divide the day would put its grid on other minutes each day, so counts
    // by minute of the day could not show it.
    if (step <= 0 || 1440 % step != 0) return std::nullopt;
    std::int64_t best = 0;
    long best_count = -1;
    for (std::int64_t p = 0; p < step; ++p) {
        long n = 0;
        for (std::int64_t k = p; k < 1440; k += step) n += count_[static_cast<std::size_t>(k)];
        // On a tie the smallest phase stays, and an empty tally gives phase 0.
        if (n > best_count) {
            best = p;
            best_count = n;
        }
    }
    return best;
}

void step_phase::merge_into(step_phase& all) const
{
    for (std::size_t k = 0; k < count_.size(); ++k) {
        if (count_[k] == 0) continue;
        // The line already held in the target wins, so tallies should be merged in the order of
        // their rows.
        if (all.count_[k] == 0) all.first_line_[k] = first_line_[k];
        all.count_[k] += count_[k];
    }
}

void step_phase::settle(std::int64_t step, std::int64_t phase)
{
    // Starting from zero lets settle run again on the same tally. first_far_off has a meaning only
    // when far is above zero.
    moved = far = 0;
    least_move = most_move = 0;
    first_far_line = 0;
    for (std::size_t k = 0; k < count_.size(); ++k) {
        if (count_[k] == 0) continue;
        const std::int64_t off = offset_from(static_cast<std::int64_t>(k), step, phase);
        if (off == 0) continue;
        const auto a = static_cast<int>(off < 0 ? -off : off);
        // The limit is a tenth of the step, inclusive: 6 minutes at a step of 60, 1 minute at 15.
        // Below a step of 10 even one minute counts as far.
        if (10 * a <= step) {
            // A zero moved marks that no least move is known yet, so this must come before the
            // count is added.
            least_move = moved == 0 ? a : std::min(least_move, a);
            most_move = std::max(most_move, a);
            moved += count_[k];
        } else {
            // The loop runs by minute of the day, not by row, so the earliest line has to be
            // searched for.
            if (far == 0 || first_line_[k] < first_far_line) {
                first_far_line = first_line_[k];
                first_far_off = static_cast<int>(off);
            }
            far += count_[k];
        }
    }
}

std::int64_t on_step(std::int64_t utc, std::int64_t step, std::int64_t phase) noexcept
{
    const std::int64_t off = offset_from(utc, step, phase);
    const std::int64_t a = off < 0 ? -off : off;
    // With step 60 and phase 0, 12:03 (offset 3) and 11:58 (offset -2) both become 12:00, while
    // 12:07 stays as it is.
    return 10 * a <= step ? utc - off : utc;
}

}  // namespace zarbet::import
