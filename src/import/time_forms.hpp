// The forms a row's time takes in a table, as a table of {form, the columns
// it needs, the columns that may add a time of day, its reader}: telling a
// table's form and reading each row's time go by the same rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/quantities.hpp"
#include "import/time_fields.hpp"

namespace zarbet::import {

struct table_layout;
struct number_rules;

struct row_time {
    std::int64_t local = 0;  // minutes, on the clock the table gives
    bool has_offset = false;
    int offset = 0;
};

// The cells a row's time is read from.
struct time_cells {
    const table_layout& layout;
    const number_rules& rules;
    const std::vector<std::string_view>& cells;
    bool& comma_seen;  // a number with a decimal comma was read
    // When given, gets what is wrong with an hour or a minute that is read
    // but out of its range.
    std::string* why = nullptr;
};

struct time_form_row {
    time_form form;
    std::array<time_field, 3> needs;  // the first need_count of them
    std::size_t need_count;
    // Columns that give the time of day when present; a form with some
    // and none present is dates only (a daily table).
    std::array<time_field, 2> clock_from;
    std::size_t clock_count;
    bool (*read)(const time_cells& in, row_time& out);
};

// The forms in the order they are tried: the first whose columns the
// table has is its form.
[[nodiscard]] std::span<const time_form_row> time_forms() noexcept;
[[nodiscard]] const time_form_row& time_form_info(time_form form) noexcept;

// The time of a row; false when its cells do not make one.
[[nodiscard]] bool read_row_time(const time_cells& in, row_time& out);

}  // namespace zarbet::import
