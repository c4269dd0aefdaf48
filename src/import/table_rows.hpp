// The data rows of a table, each split into its cells, and the values
// read from them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/column_cells.hpp"
#include "import/import_state.hpp"
#include "import/table_shape.hpp"
#include "import/table_source.hpp"
#include "import/table_text.hpp"
#include "import/time_forms.hpp"

namespace zarbet::import {

struct row_reader {
    std::vector<std::string_view> cells;
    std::string scratch;
};

// One pass over the data rows of a table, each split into its cells;
// lines before the first data line and blank lines are passed over.
// backward: the rows from the last to the first (a table whose rows run
// newest first), for which the data lines are held in memory.
class table_rows {
public:
    table_rows(const table_layout& t, bool backward) : t_(&t), pass_(*t.source)
    {
        if (!backward) return;
        backward_ = true;
        while (next_in_file()) {
            held_.push_back({text_.size(), line_.size(), pass_.reader().line_number()});
            text_.append(line_);
        }
        at_ = held_.size();
    }

    // The next data row; false at the end.
    bool next()
    {
        if (!backward_) return next_in_file();
        if (at_ == 0) return false;
        const held_line& held = held_[--at_];
        line_ = std::string_view(text_).substr(held.offset, held.size);
        number_ = held.number;
        split_fields(line_, t_->delimiter, row.cells, row.scratch);
        return true;
    }
    [[nodiscard]] long line_number() noexcept
    {
        return backward_ ? number_ : pass_.reader().line_number();
    }
    [[nodiscard]] std::string_view line() const noexcept { return line_; }

    row_reader row;  // the cells of the row read last

private:
    bool next_in_file()
    {
        text_reader& in = pass_.reader();
        while (in.read_line(line_)) {
            if (in.line_number() < t_->first_data_line) continue;
            if (line_.find_first_not_of(" \t") == std::string_view::npos) continue;
            if (!backward_) split_fields(line_, t_->delimiter, row.cells, row.scratch);
            return true;
        }
        return false;
    }

    struct held_line {
        std::size_t offset, size;
        long number;
    };
    const table_layout* t_;
    table_pass pass_;
    std::string_view line_;
    bool backward_ = false;
    std::string text_;  // the data lines, when backward
    std::vector<held_line> held_;
    std::size_t at_ = 0;
    long number_ = 0;
};

// Both read every row: inline.
[[nodiscard]] inline std::string_view cell_at(const row_reader& row, int col)
{
    return col >= 0 && static_cast<std::size_t>(col) < row.cells.size()
               ? row.cells[static_cast<std::size_t>(col)]
               : std::string_view();
}

// The number of a row's column; ok: whether the cell holds one.
inline double number_in(const table_state& table, const row_reader& row, int col, bool& ok,
                        bool& comma)
{
    ok = false;
    if (col < 0 || static_cast<std::size_t>(col) >= row.cells.size()) return 0.0;
    double v = 0.0;
    cell_kind kind = cell_kind::number;
    ok = read_column_cell(table.layout.columns[static_cast<std::size_t>(col)],
                          row.cells[static_cast<std::size_t>(col)], table.rules, v, comma,
                          kind) == cell_value::number;
    return v;
}

// The air temperature of a row, from its column or as the mean of a
// minimum and a maximum; false when the row has none.
bool temperature_of(const table_state& table, const row_reader& row, double& v);

// The time of a row; false when its cells do not make one. why, when
// given, gets what is wrong with an hour or a minute that is read but out
// of its range.
bool time_of_row(table_state& table, const row_reader& row, row_time& out,
                 std::string* why = nullptr);

}  // namespace zarbet::import
