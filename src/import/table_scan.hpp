// The pass over each table's rows before anything is written: the clock its
// stamps are read on, its stations with their first and last stamps and
// the time differences between their rows, and the values that tell more
// (a precipitation's kind, the short-wave's centre on the sun, a missing
// flag written as a number).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "import/import_state.hpp"
#include "import/table_rows.hpp"
#include "import/time_forms.hpp"

namespace zarbet::import {

// How naive stamps become UTC: --utc-offset, --timezone, a preamble's
// time zone or UTC offset; none when nothing tells it.
[[nodiscard]] clock_rule clock_of(const import_request& request, const table_layout& first);

// The UTC minutes of a row's time; prev: the row before of its station.
// A naive stamp without a clock to read it on is a problem of the table.
std::int64_t utc_of(const clock_rule& clock, table_state& table, const row_time& time,
                    std::optional<std::int64_t> prev, long line, problems& found);

// The rows of tables[k], its stations added to stations.
void scan_table(const import_context& context, const clock_rule& clock,
                std::vector<table_state>& tables, std::size_t k, station_list& stations);

}  // namespace zarbet::import
