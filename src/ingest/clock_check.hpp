// Whether the clock of the raw records matches the sun: the most common
// mistake with station data is a wrong GMT-LOCAL_TIME (sign or value),
// local daylight-saving time or a longitude of the wrong sign. A warning
// only; nothing that is read or written changes.
#pragma once

#include <string>
#include <vector>

#include "common/diagnostics.hpp"
#include "common/met_config.hpp"
#include "common/met_table.hpp"
#include "common/position_site.hpp"

namespace zarbet {

class clock_check {
public:
    // raw_name: the raw file, named in the warning; nlines: the records of
    // a position. g and diag outlive the check.
    clock_check(std::string raw_name, const met_config& g, int nlines, diagnostics& diag);
    // The same on a worker thread: the mismatch of a position goes to
    // deferred, for the run's check to count in position order.
    clock_check(std::string raw_name, const met_config& g, int nlines, diagnostics& diag,
                std::vector<std::string>& deferred);

    // After ingestion: keeps the observed short-wave radiation, which the
    // completion overwrites at modelled night.
    void before_completion(const met_table& met, int nlines);
    // After the completion, whose zenith angles are the model's.
    void after_completion(const met_table& met, int nlines, const position_site& site);
    // The count of further positions with the same mismatch.
    void end_of_run() const;
    // A position whose clock does not match: standard error names the
    // first and counts the others.
    void count_mismatch(const std::string& text);

private:
    struct radiation_sums {
        // Clearly positive observations, and those at modelled night.
        int positive = 0, at_night = 0;
        // Over the full days with a sunny peak: the hours of the observed
        // peak and of the modelled solar noon, and their distance.
        double shift = 0.0, peak = 0.0, noon = 0.0;
        int days = 0;
        // Over the same days: how far the observed values' centre in time
        // lies after that of the modelled sun's cosine at the same records
        // (hours), summed.
        double centre_shift = 0.0;
        [[nodiscard]] bool mismatched() const noexcept;
        // The mean centre shift in hours; 0 without days.
        [[nodiscard]] double mean_centre_shift() const noexcept;
    };
    // zenith_of(i): the zenith angle of row i.
    template <class Zenith>
    [[nodiscard]] radiation_sums sum_radiation(const met_table& met, int nlines,
                                               Zenith zenith_of) const;
    // What to say when a site other than the site line's fits the sun.
    template <class Fits>
    [[nodiscard]] std::string site_advice(const position_site& site, Fits fits) const;
    void check_radiation(const met_table& met, int nlines, const position_site& site);
    void check_temperature(const met_table& met, int nlines, const position_site& site);
    // advice: what to check when it is not the offset (empty: the offset
    // that fits, fit, is suggested).
    void mismatch(const position_site& site, const std::string& what, double fit,
                  const std::string& advice);
    // Stamps at the ends (+1) or the starts (-1) of averaging intervals: the
    // observed values centred half a step after or before the sun, within
    // the step divided by parts; 0 else.
    [[nodiscard]] int half_step_side(const radiation_sums& s, double parts) const noexcept;

    const met_config* g_;
    diagnostics* diag_;
    bool active_ = false;
    bool radiation_ = false;  // observed short-wave radiation and modelled zenith
    std::string raw_name_;
    std::vector<double> sw_;  // the observed short-wave column of a position
    int positions_ = 0;       // positions whose clock does not match
    std::vector<std::string>* deferred_ = nullptr;
};

}  // namespace zarbet
