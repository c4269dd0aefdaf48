// The layout of one table, told from its first lines: the preamble before
// the names row (a weather service's location block), the names row, a
// units row under it (a logger's header), the first data line, the
// delimiter, and what each column holds.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "import/column_cells.hpp"
#include "import/import_options.hpp"
#include "import/problems.hpp"
#include "import/quantities.hpp"
#include "import/stamp_meaning.hpp"
#include "import/stamps.hpp"
#include "import/table_source.hpp"
#include "import/table_text.hpp"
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

// Where the time of a row comes from.
enum class time_form : unsigned char {
    stamp,
    date_and_clock,
    date_and_hour,
    year_month_day,
    year_day
};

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
    int c_stamp = -1, c_date = -1, c_clock = -1, c_year = -1, c_month = -1, c_day = -1, c_hour = -1,
        c_minute = -1, c_doy = -1, c_hhmm = -1;
    int c_station = -1, c_lat = -1, c_lon = -1, c_elev = -1;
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
};

// Reads the first lines of a table and tells its layout. A table whose
// names or time columns cannot be told stops with exit status 2 and the
// option that supplies them; a unit that cannot be used joins found.
table_layout read_layout(table_source& source, const import_request& request,
                         const unit_library& units, const number_rules& rules, problems& found);

}  // namespace zarbet::import
