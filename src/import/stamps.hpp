// Time stamps of a table: ISO 8601 stamps with 'T' or a blank, seconds
// optional, 'Z' or an offset; dates as yyyy-mm-dd, yyyy/mm/dd, dd.mm.yyyy,
// yyyymmdd or, with the order told, mm/dd/yyyy and dd/mm/yyyy; compact
// stamps yyyymmddhh and yyyymmddhhmm; clock times hh:mm[:ss] or hhmm, on
// the 12-hour clock with AM or PM after them. Times are whole minutes since
// 1970-01-01 00:00 of the clock they are given in (negative before).
#pragma once

#include <cstdint>
#include <string_view>

#include "import/calendar.hpp"

namespace zarbet::import {

// The order of a date whose parts are separated by slashes and end in the
// year.
enum class slash_order : unsigned char { unknown, month_first, day_first };

struct stamp {
    std::int64_t minutes = 0;  // of the clock the stamp is given in
    bool has_clock = false;    // a time of day was given
    bool has_offset = false;
    int offset = 0;  // minutes east of UTC, when has_offset
};

// A date, with a time of day and an offset after it when the text has
// them. first and second: the two numbers before the year of a slash date,
// for telling its order.
bool read_stamp(std::string_view text, slash_order order, stamp& out) noexcept;

// The two leading numbers of a slash date ("03/04/2023": 3 and 4); false
// when the text is not one.
bool slash_parts(std::string_view text, int& first, int& second) noexcept;

// A time of day, hh:mm[:ss] or hhmm, as minutes from midnight (24:00 is
// 1440).
bool read_clock(std::string_view text, int& minutes) noexcept;

}  // namespace zarbet::import
