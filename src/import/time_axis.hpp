// The time axis every position shares: the time step (the most common
// difference between rows), the run's clock, the stamps put on the step,
// the first and last record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/import_state.hpp"

namespace zarbet::import {

// The axis of the tables' stations; their first and last stamps are put on
// it (dates become UTC, stamps off the step are put on it).
[[nodiscard]] time_axis axis_of(const import_context& context, const clock_rule& clock,
                                std::vector<table_state>& tables, std::vector<station>& stations);

// The tables' dates are Gregorian; the run counts every fourth year as a
// leap year. A span through March 1 of a year divisible by 100 but not by
// 400 is a problem of source.
void check_calendar(const time_axis& axis, const std::string& source, problems& found);

// The number of records from first to last; more than max_records stops
// ("SPANS N records of S minutes PER").
void count_records(time_axis& axis, std::string_view spans, std::string_view per, problems& found);

}  // namespace zarbet::import
