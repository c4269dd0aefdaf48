// The cells of a quantity's column: numbers, and the texts that stand for
// one (compass points, Calm, T for a trace, a value with its quality code);
// the missing flags of a column (--missing, and the common flags that its
// values show); one pass over a table that counts what each column holds.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "import/cell_counts.hpp"
#include "import/table_text.hpp"

namespace zarbet::import {

struct table_column;
struct table_layout;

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
