// Whether the clock of the raw records matches the sun: the most common
// mistake with station data is a wrong GMT-LOCAL_TIME (sign or value),
// local daylight-saving time or a longitude of the wrong sign. A warning
// only; nothing that is read or written changes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/diagnostics.hpp"
#include "common/met_config.hpp"
#include "common/met_table.hpp"
#include "common/position_site.hpp"

namespace zarbet {

// The check of one data position at a time.
class clock_check {
public:
    // nlines: the records of a position; wanted: a warning is printed,
    // listed or stops the run. config outlives the check.
    clock_check(const met_config& config, int nlines, bool wanted);

    // After ingestion: keeps the observed short-wave radiation, which the
    // completion overwrites at modelled night.
    void before_completion(const met_table& met, int nlines);
    // After the completion, whose zenith angles are the model's: what
    // does not match, for the warning (empty: the clock matches).
    [[nodiscard]] std::string after_completion(const met_table& met, int nlines,
                                               const position_site& site) const;

private:
    [[nodiscard]] std::string check_radiation(const met_table& met, int nlines,
                                              const position_site& site) const;
    [[nodiscard]] std::string check_temperature(const met_table& met, int nlines,
                                                const position_site& site) const;
    // advice: what to check when it is not the offset (empty: the offset
    // that fits, fit, is suggested).
    [[nodiscard]] std::string mismatch(const position_site& site, const std::string& what,
                                       double fit, const std::string& advice) const;

    const met_config* config_;
    bool active_ = false;
    bool radiation_ = false;  // observed short-wave radiation and modelled zenith
    std::vector<double> sw_;  // the observed short-wave column of a position
};

// The positions whose clock does not match, counted in position order:
// standard error names the first and counts the others.
class clock_mismatches {
public:
    // raw_name: the raw file, named in the warning.
    explicit clock_mismatches(std::string raw_name) : raw_name_(std::move(raw_name)) {}
    // A position's mismatch (empty: none), warned through the position's
    // diag.
    void count(const std::string& text, diagnostics& diag);
    // The count of further positions with the same mismatch.
    void end_of_run(diagnostics& diag) const;

private:
    std::string raw_name_;
    int positions_ = 0;
};

}  // namespace zarbet
