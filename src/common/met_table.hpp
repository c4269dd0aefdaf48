// Met record table: nlines rows of 36 quantities in fixed units, stored row
// by row so that one record is 36 consecutive values.
#pragma once

#include <cstddef>
#include <vector>

#include "common/met_columns.hpp"

namespace zarbet {

class met_table {
public:
    met_table() = default;
    explicit met_table(int rows) { resize(rows); }

    void resize(int rows)
    {
        rows_ = rows > 0 ? rows : 0;
        v_.assign(static_cast<std::size_t>(rows_) * met_ncol, 0.0);
    }
    void fill(double x) { v_.assign(v_.size(), x); }

    [[nodiscard]] int rows() const noexcept { return rows_; }

    // 1-based row, as every stage numbers them, and a named column.
    double& operator()(int row, met_col col) noexcept { return v_[index(row, number(col))]; }
    double operator()(int row, met_col col) const noexcept { return v_[index(row, number(col))]; }

    // Record r (1-based), addressed by column name.
    met_row record(int r) noexcept { return met_row(row(r)); }
    const_met_row record(int r) const noexcept { return const_met_row(row(r)); }

    // Pointer to column 1 of a 1-based row.
    double* row(int r) noexcept { return v_.data() + index(r, 1); }
    const double* row(int r) const noexcept { return v_.data() + index(r, 1); }

private:
    static std::size_t index(int row, int col) noexcept
    {
        return static_cast<std::size_t>(row - 1) * met_ncol + static_cast<std::size_t>(col - 1);
    }
    int rows_ = 0;
    std::vector<double> v_;
};

}  // namespace zarbet
