// What one table holds, as its first lines tell it: the rows where its
// names, units and data start, its delimiter, and what each column holds.
// The readers of the rows and the phases of an import take this value; the
// telling itself is in table_layout.hpp.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "import/cell_counts.hpp"
#include "import/quantities.hpp"
#include "import/stamp_meaning.hpp"
#include "import/stamps.hpp"
#include "import/table_source.hpp"
#include "import/table_text.hpp"
#include "import/time_fields.hpp"
#include "import/unit_library.hpp"

namespace zarbet::import {

struct table_column {
    std::string header;
    field what = field::unknown;
    std::string unit;         // as read; empty: none
    std::string told_by;      // how the field and unit were told
    linear_map map;           // to the target unit of the field
    bool energy = false;      // radiation as energy per record
    bool used = false;        // feeds a column of the raw file
    bool mapped = false;      // told by --map, which wins over a name
    bool level_told = false;  // a pressure whose name or --map says its level
    std::string note;         // why not used, or what is done to it
    column_missing missing;
    cell_counts counts;      // what a pass over the rows found
    std::string processing;  // its cell of a logger's processing row
    // What its stamps stand for, and how that was told.
    stamp_meaning meaning = stamp_meaning::unset;
    std::string meaning_told;
};

// The columns that tell a row's station and its site.
enum class place_field : unsigned char { station, latitude, longitude, elevation, count_of_fields };
inline constexpr std::size_t place_field_count =
    static_cast<std::size_t>(place_field::count_of_fields);
static_assert(static_cast<int>(field::elevation) - static_cast<int>(field::station) + 1 ==
              static_cast<int>(place_field_count));

template <std::size_t n>
constexpr std::array<int, n> filled_with_none() noexcept
{
    std::array<int, n> a{};
    a.fill(-1);
    return a;
}

struct table_layout {
    std::string path;
    table_source* source = nullptr;  // each pass over the rows reads it
    char delimiter = ',';
    long header_line = 0;      // 1-based
    long units_line = 0;       // 0: no units row
    long processing_line = 0;  // 0: no processing row
    long first_data_line = 0;  // 1-based
    std::vector<table_column> columns;

    time_form form = time_form::stamp;
    // The column of each time and place field (-1: none).
    std::array<int, time_field_count> time_column = filled_with_none<time_field_count>();
    std::array<int, place_field_count> place_column = filled_with_none<place_field_count>();
    slash_order order = slash_order::unknown;
    bool dates_only = false;  // no time of day: a daily table
    bool hour_hhmm = false;   // the hour column holds hhmm (0700)

    // The column of each raw-file slot (-1: none); a temperature may come
    // from a minimum and a maximum instead.
    std::array<int, slot_count> slot_column{};
    int c_tmin = -1, c_tmax = -1;

    // From the preamble.
    std::optional<double> lat, lon, elev;
    std::optional<int> offset_minutes;  // east of UTC
    std::optional<std::string> zone;

    [[nodiscard]] int column_of(time_field f) const noexcept
    {
        return time_column[static_cast<std::size_t>(f)];
    }
    [[nodiscard]] int column_of(place_field f) const noexcept
    {
        return place_column[static_cast<std::size_t>(f)];
    }
};

}  // namespace zarbet::import
