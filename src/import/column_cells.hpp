// The cells of a quantity's column: numbers, and the texts that stand for
// one (compass points, Calm, T for a trace, a value with its quality code);
// the missing flags of a column (--missing, and the common flags that its
// values show); one pass over a table that counts what each column holds.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "import/table_text.hpp"

namespace zarbet::import {

struct table_column;
struct table_layout;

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

// Reads a cell of column c: a number, missing, or text that cannot be read
// (kind says what it was taken for).
cell_value read_column_cell(const table_column& c, std::string_view cell, const number_rules& rules,
                            double& value, bool& comma_seen, cell_kind& kind);

// One pass over the data rows: counts what each quantity's column holds,
// takes the common flags its values show for missing, and notes in the
// column table what was read how.
void survey_cells(table_layout& t, const number_rules& rules);

// The warnings of the pass: a column used with cells that cannot be read,
// with their count and the first texts.
[[nodiscard]] std::vector<std::string> cell_warnings(const table_layout& t);

// A pressure column whose name does not say its level, at a site of that
// elevation (metres): values near sea level where the station pressure is
// far lower are a sea-level pressure.
void tell_pressure_level(table_layout& t, double elevation);

}  // namespace zarbet::import
