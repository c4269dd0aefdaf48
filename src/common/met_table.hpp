// Met record table: nlines rows of 36 quantities in fixed units, stored row
// by row so that one record is 36 consecutive values.
#pragma once

#include "common/met_columns.hpp"
#include "common/row_table.hpp"

namespace zarbet {

// A new row of the met table holds 0.
struct met_empty {
    static constexpr double value = 0.0;
};

class met_table : public row_table<double, met_ncol, met_empty> {
public:
    using row_table::row_table;

    // 1-based row, as every stage numbers them, and a named column.
    double& operator()(int row, met_col col) noexcept { return start_of(row)[number(col) - 1]; }
    double operator()(int row, met_col col) const noexcept
    {
        return start_of(row)[number(col) - 1];
    }

    // Record r (1-based), addressed by column name.
    met_row record(int r) noexcept { return met_row(start_of(r)); }
    const_met_row record(int r) const noexcept { return const_met_row(start_of(r)); }

    // Pointer to column 1 of a 1-based row.
    double* row(int r) noexcept { return start_of(r); }
    const double* row(int r) const noexcept { return start_of(r); }
};

}  // namespace zarbet
