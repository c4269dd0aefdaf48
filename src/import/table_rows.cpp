/*
 * Turns the cells of a split row into an air temperature and a time, by the columns and rules in
 * the table's state.
 */
#include "import/table_rows.hpp"
#include "import/time_forms.hpp"

#include <cmath>

namespace zarbet::import {

bool temperature_of(const table_state& table, const row_reader& row, double& v)
{
    const table_layout& t = table.layout;
    bool ok = false, comma = false;
    const int col = t.slot_column[static_cast<std::size_t>(slot::temperature)];
    if (col >= 0) {
        const double x = number_in(table, row, col, ok, comma);
        v = t.columns[static_cast<std::size_t>(col)].map(x);
        // v is written even when the cell holds no number, so a caller must go by the result.
        return ok && std::isfinite(v);
    }
    if (t.c_tmin < 0) return false;
    bool ok2 = false;
    const double lo = number_in(table, row, t.c_tmin, ok, comma);
    const double hi = number_in(table, row, t.c_tmax, ok2, comma);
    // Each end is mapped by its own column first, so mapped values of 10 and 20 give 15.
    v = 0.5 * (t.columns[static_cast<std::size_t>(t.c_tmin)].map(lo) +
               t.columns[static_cast<std::size_t>(t.c_tmax)].map(hi));
    return ok && ok2 && std::isfinite(v);
}

bool time_of_row(table_state& table, const row_reader& row, row_time& out, std::string* why)
{
    const time_cells in{table.layout, table.rules, row.cells, table.comma_seen, why};
    return read_row_time(in, out);
}

}  // namespace zarbet::import
