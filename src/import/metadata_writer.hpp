// The metadata file the import writes. Its keys, their value widths and the
// unit words of its columns come from the rows the run reads the file by
// (metadata/metadata_keys.hpp), so that the writer and the reader cannot
// drift apart.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "import/quantities.hpp"

namespace zarbet::import {

// What the metadata file tells of the raw file the import writes.
struct metadata_facts {
    std::size_t positions = 0;
    std::int64_t records = 0;      // per position
    int data_columns = 0;          // the four time columns and the quantities'
    std::int64_t step = 0;         // minutes
    double missing_flag = 0.0;     // the raw file's value of a missing one
    double gmt_minus_local = 0.0;  // hours
    double instrument_height = 0.0;
    double lat = 0.0, lon = 0.0, elev = 0.0;  // of the first position
    int year = 0;                             // of the first record, local time
    std::array<bool, slot_count> used{};      // the raw columns written, in slot order
    std::array<bool, slot_count> as_rate{};   // precipitation written as mm/h
    bool mean_temperature = false;            // the temperature is a day's mean
    bool daily = false;                       // one record a day
};

// The metadata file: the column table as comment lines, then the keys.
[[nodiscard]] std::string metadata_text(std::string_view column_table, const metadata_facts& facts);

}  // namespace zarbet::import
