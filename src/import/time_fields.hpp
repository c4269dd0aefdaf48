// The columns a row's time comes from and the forms it takes: what the
// shape of a table keeps of its time; reading a time is in time_forms.hpp.
#pragma once

#include <cstddef>

#include "import/quantities.hpp"

namespace zarbet::import {

// The place of a time field among the time fields of field.
[[nodiscard]] constexpr unsigned char time_place(field f) noexcept
{
    return static_cast<unsigned char>(static_cast<int>(f) - static_cast<int>(field::timestamp));
}

// The columns a time comes from, in the order of their fields: each is the
// time field of field it names, so that the two lists cannot drift apart.
enum class time_field : unsigned char {
    stamp = time_place(field::timestamp),
    date = time_place(field::date),
    clock = time_place(field::clock),
    year = time_place(field::year),
    month = time_place(field::month),
    day = time_place(field::day),
    hour = time_place(field::hour),
    minute = time_place(field::minute),
    day_of_year = time_place(field::day_of_year),
    hhmm = time_place(field::hhmm),
    count_of_fields
};
inline constexpr std::size_t time_field_count =
    static_cast<std::size_t>(time_field::count_of_fields);
static_assert(static_cast<int>(field::hhmm) - static_cast<int>(field::timestamp) + 1 ==
              static_cast<int>(time_field_count));

// The time field of a column's field (is_time(f) must hold).
[[nodiscard]] constexpr time_field time_field_of(field f) noexcept
{
    return static_cast<time_field>(time_place(f));
}

// Where the time of a row comes from.
enum class time_form : unsigned char {
    stamp,
    date_and_clock,
    date_and_hour,
    year_month_day,
    year_day
};

}  // namespace zarbet::import
