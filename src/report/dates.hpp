// Calendar dates of the record times the report shows.
#pragma once

#include "report/html_out.hpp"
#include "report/station_report.hpp"

namespace zarbet {

// The calendar month and day of a day of the year (every fourth year a leap
// year, as every stage counts them); a day beyond the year stays in December.
void month_and_day(int year, int day, int& month, int& day_of_month) noexcept;

namespace page_parts {

// yyyy-mm-dd
void put_date(html_out& h, const record_time& t);
// yyyy-mm-dd hh:mm
void put_date_time(html_out& h, const record_time& t);

}  // namespace page_parts

}  // namespace zarbet
