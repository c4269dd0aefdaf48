// The clock of a position's records as they were read: the time of each
// record, the step most common between consecutive records, and the first
// record that does not follow the one before it by about that step.
#pragma once

#include <string>

#include "common/met_table.hpp"

namespace zarbet {

// Hours from a fixed start to the record's year, day, hour and minute.
// Without a minute column a minute of less than 1 is the fraction of the
// hour of decimal hours.
[[nodiscard]] double record_hours(const_met_row r, bool minute_column) noexcept;

// The step most common between consecutive records (rounded to the
// minute; 0 when no two records follow one another), how many of the pairs
// of records step by it, and the first record (from 2) whose time is not
// after the record before it or whose step differs from the common one by
// more than half of it (0: none), with the count of all such records.
struct record_step {
    double hours = 0.0;
    int count = 0;
    int first_break = 0;
    int breaks = 0;
};

// One pass over the rows, most of which step by the expected step (that of
// TIME_STEP) exactly and take a few operations each; a second one only when
// the common step is another. Records whose day or hour is flag (missing)
// are passed over.
[[nodiscard]] record_step survey_clock(const met_table& met, int nlines, bool minute_column,
                                       double expected, double flag);

// "day 100 00:27", the time of record i as it was read.
[[nodiscard]] std::string record_clock_text(const_met_row r, bool minute_column);

// "1 hour", "30 minutes", "2.5 hours".
[[nodiscard]] std::string step_text(double hours);

}  // namespace zarbet
