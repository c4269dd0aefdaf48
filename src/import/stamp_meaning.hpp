// What the stamp of a row stands for in each column: the moment of a sample,
// or the start, middle or end of the interval a mean or a sum covers; how a
// logger's processing row and the observed short-wave radiation tell it;
// and stamps a few minutes off the time step put on it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/quantities.hpp"

namespace zarbet::import {

enum class stamp_meaning : unsigned char { unset, instant, start, middle, end };

// "start", "middle", "end" or "instant"; unset for any other text.
stamp_meaning meaning_of_word(std::string_view word) noexcept;
std::string_view word_of(stamp_meaning m) noexcept;

// A cell of a logger's processing row: Avg, Tot, Max, Min and WVc end their
// interval at the stamp, Smp is a sample; unset for any other text.
stamp_meaning meaning_of_processing(std::string_view cell) noexcept;
// Whether a row's cells are a processing row: one such word at least, and
// no other text than these and a standard deviation (Std).
bool is_processing_row(const std::vector<std::string_view>& cells) noexcept;

// Whether a field is a mean or a sum over an interval when nothing else
// tells: the radiation and the precipitation amounts and totals (a
// temperature, a humidity or a rate is read at a moment).
bool averaged_or_summed(field f) noexcept;

// The minutes from a row's stamp to the middle of its interval.
std::int64_t middle_offset(stamp_meaning m, std::int64_t step) noexcept;

// The centre of the observed short-wave's mean day against the sun's, at
// the stamps: per local solar day, the first moment of the observed values
// and of the cosine of the modelled sun's zenith angle, over the rows with
// an observation.
class sun_centre {
public:
    // An observation of global short-wave (W/m2) at a stamp (UTC minutes)
    // at the site.
    void add(std::int64_t utc, double shortwave, double latitude, double longitude);
    // The mean over full sunny days of the observed centre minus the sun's,
    // in minutes; none with fewer than two such days.
    [[nodiscard]] std::optional<double> mean_shift(std::int64_t step) const;

private:
    void close_day();
    struct day_sums {
        long rows = 0;
        double peak = 0.0, observed = 0.0, observed_at = 0.0, sun = 0.0, sun_at = 0.0;
    };
    std::int64_t day_ = 0;
    bool open_ = false;
    day_sums now_;
    std::vector<day_sums> days_;  // one per closed day
};

// The meaning radiation tells from a centre shift: half a step late
// (within a sixth of the step) the ends, half a step early the starts; unset
// otherwise, and for steps whose half is not told apart from a whole hour
// of a wrong clock or from the day-to-day scatter (outside 30 to 60 min).
stamp_meaning meaning_of_shift(double shift_minutes, std::int64_t step) noexcept;

// The minutes of the day of the stamps (UTC), for the common position of
// the stamps on the time step and those a few minutes off it.
class step_phase {
public:
    void add(std::int64_t utc, long line);
    // With the step known: the position of most stamps on it (minutes of
    // the step from midnight UTC), and what is off it.
    void settle(std::int64_t step, std::int64_t phase);
    // The most common position of a tally's stamps on a step (a step that
    // does not divide a day: none).
    [[nodiscard]] std::optional<std::int64_t> common_phase(std::int64_t step) const;
    void merge_into(step_phase& all) const;

    long moved = 0;      // within a tenth of the step, put on it
    int least_move = 0;  // minutes, of those moved
    int most_move = 0;
    long far = 0;  // beyond a tenth of the step
    long first_far_line = 0;
    int first_far_off = 0;  // minutes off, of the first far one

private:
    std::array<long, 1440> count_{};
    std::array<long, 1440> first_line_{};
};

// A stamp on the step: moved by its offset from the phase, when that is
// within a tenth of the step (else unmoved).
std::int64_t on_step(std::int64_t utc, std::int64_t step, std::int64_t phase) noexcept;

}  // namespace zarbet::import
