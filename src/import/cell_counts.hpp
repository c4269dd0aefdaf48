// What the cells of a table's column were read as, and the missing values
// of a column: what one pass over the rows finds and the layout keeps.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace zarbet::import {

// What a cell was read as.
enum class cell_kind : unsigned char {
    number,
    missing,      // empty, NA, a --missing value, a missing flag
    compass,      // a compass point, as degrees
    calm,         // Calm: no direction (missing), or a speed of 0
    variable,     // Var: a direction that varies, missing
    trace,        // T: a trace of precipitation, 0
    qualified,    // a value with a quality code that passes
    suspect,      // a value with a quality code that marks it suspect: missing
    not_visible,  // a cloud amount of -1, the sky not visible: missing
    flag,         // a missing flag that the column's values show
    unreadable,   // none of these: missing, and counted
};
inline constexpr int cell_kinds = static_cast<int>(cell_kind::unreadable) + 1;

// The common missing flags of tables; a column's flag is one of them that
// lies far outside the quantity's range and stands in two cells or more.
inline constexpr std::array<double, 16> common_flags{
    -99.0,    -99.9, -99.99, -999.0, -999.9, -999.99, -9999.0, -9999.9,
    -99999.0, 99.0,  99.9,   999.0,  999.9,  9999.0,  9999.9,  99999.0,
};

// What one pass over a table found in a column.
struct cell_counts {
    std::array<long, cell_kinds> kinds{};
    std::array<long, common_flags.size()> flags{};  // cells holding each common flag
    std::vector<std::string> texts;                 // the first unreadable texts
    double sum = 0.0;                               // of the numbers, in the target unit
    long numbers = 0;                               // that sum
};

// The missing values of one column: --missing 'HEADER=VALUE' and the
// flags its values show.
struct column_missing {
    std::vector<std::string> words;
    std::vector<double> numbers;
    std::vector<double> flags;  // found in the values
};

}  // namespace zarbet::import
