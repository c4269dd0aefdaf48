#include "report/dates.hpp"

#include <chrono>

#include "common/calendar.hpp"

namespace zarbet {

void month_and_day(int year, int day, int& month, int& day_of_month) noexcept
{
    const int length = is_leap_year(year) ? 366 : 365;
    if (day < 1) {
        month = 1;
        day_of_month = day;
        return;
    }
    if (day > length) {
        month = 12;
        day_of_month = day - (length - 31);
        return;
    }
    // A year of the same length (2000 is a leap year, 2001 is not), in the
    // calendar of <chrono> (the date library in its standard form): its
    // months, not its leap rule.
    namespace cal = std::chrono;
    const cal::year_month_day ymd{
        cal::sys_days{cal::year{length == 366 ? 2000 : 2001} / cal::January / 1} +
        cal::days{day - 1}};
    month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    day_of_month = static_cast<int>(static_cast<unsigned>(ymd.day()));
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
