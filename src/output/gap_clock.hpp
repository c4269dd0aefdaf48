// Calendar arithmetic of a continued block: the order of record times, the
// number of time steps in a gap and the clock of the synthesised records.
#pragma once

#include "common/met_columns.hpp"

namespace zarbet {

// Decimal year of a record's time columns (met_date).
[[nodiscard]] double decimal_year(const_met_row rec) noexcept;

// Number of whole time steps strictly between the earlier record last and
// the new record first, from the elapsed days and hours; 0 when negative or
// not finite.
[[nodiscard]] double gap_steps(const_met_row last, const_met_row first, double timstep) noexcept;

// Carries a day past the end of its year into the following years.
void roll_year(double& year, double& day) noexcept;

// The times of the records synthesised after the earlier record last, one
// time step apart.
class gap_clock {
public:
    gap_clock(const_met_row last, double timstep) noexcept;

    // Writes the time of synthesised record j (from 1) into columns 1 to 4
    // of rec.
    void set_time(long long j, met_row rec) const noexcept;

private:
    const_met_row last_;
    double timstep_;
    bool clock_hours_;  // whole-hour steps from a minute below 60
};

}  // namespace zarbet
