/*
 * Converts a day of the year by walking the month ends until one covers it, then writes record
 * times as zero-padded dates and clock times.
 */
#include "report/dates.hpp"

#include "common/calendar.hpp"

namespace zarbet {

void month_and_day(int year, int day, int& month, int& day_of_month) noexcept
{
    // Last day of each month in a common year; a leap day shifts February's end and those after
    // it. Day 60 is 1 March in a common year (60 - 59) and 29 February in a leap year (60 - 31).
    static constexpr int ends[12] = {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    const int leap = is_leap_year(year) ? 1 : 0;
    int before = 0;
    for (int m = 0; m < 12; ++m) {
        const int end = ends[m] + (m >= 1 ? leap : 0);
        // December takes whatever is left, so both results are set for any day number.
        if (day <= end || m == 11) {
            month = m + 1;
            day_of_month = day - before;
            return;
        }
        before = end;
    }
}

namespace page_parts {

void put_date(html_out& h, const record_time& t)
{
    int month = 1, dom = 1;
    month_and_day(t.year, t.day, month, dom);
    h.integer(t.year).raw("-").two_digits(month).raw("-").two_digits(dom);
}

void put_date_time(html_out& h, const record_time& t)
{
    put_date(h, t);
    h.raw(" ").two_digits(t.hour).raw(":").two_digits(t.minute);
}

}  // namespace page_parts

}  // namespace zarbet
