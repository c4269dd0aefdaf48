// Time stamps, dates and clock times of tables.
#include <gtest/gtest.h>

#include "import/stamps.hpp"
#include "stamp_minutes.hpp"

using namespace zarbet::import;
using zarbet_test::minutes_of;

namespace {

// Checks the reading of stamps, clock times and slash dates as minute counts, with 1970-01-01
// 00:00 as zero. read_stamp takes a text and the order of a slash date and fills a stamp whose
// minutes are the clock as written; a UTC offset is kept beside them and not applied. Most
// expected minutes come from minutes_of, which rests on days_of, and the last test checks days_of
// against civil_of.
TEST(ImportStamps, ReadsIsoStampsDatesAndOffsets)
{
    struct stamp_case {
        const char* text;
        slash_order order;
        std::int64_t minutes;
        bool clock, offset;
        // Minutes east of UTC, negative to the west: +05:30 is 5 * 60 + 30 = 330 and -0800 is
        // -480. It is 0 both for Z and for no offset, so has_offset must tell these apart.
        int east;
    };
    const stamp_case cases[] = {
        {"2023-07-10T13:45", slash_order::unknown, minutes_of(2023, 7, 10, 13, 45), true, false, 0},
        {"2023-07-10 13:45:30", slash_order::unknown, minutes_of(2023, 7, 10, 13, 45), true, false,
         0},
        {"2023-07-10T13:45:00.250Z", slash_order::unknown, minutes_of(2023, 7, 10, 13, 45), true,
         true, 0},
        {"2023-07-10T13:45+05:30", slash_order::unknown, minutes_of(2023, 7, 10, 13, 45), true,
         true, 330},
        {"2023-07-10 13:45 -0800", slash_order::unknown, minutes_of(2023, 7, 10, 13, 45), true,
         true, -480},
        {"2023-07-10T24:00", slash_order::unknown, minutes_of(2023, 7, 11, 0, 0), true, false, 0},
        {"2023-07-10", slash_order::unknown, minutes_of(2023, 7, 10, 0, 0), false, false, 0},
        {"20230710", slash_order::unknown, minutes_of(2023, 7, 10, 0, 0), false, false, 0},
        {"10.07.2023 06:00", slash_order::unknown, minutes_of(2023, 7, 10, 6, 0), true, false, 0},
        {"07/10/2023", slash_order::month_first, minutes_of(2023, 7, 10, 0, 0), false, false, 0},
        {"10/07/2023", slash_order::day_first, minutes_of(2023, 7, 10, 0, 0), false, false, 0},
        {"2024-02-29", slash_order::unknown, minutes_of(2024, 2, 29, 0, 0), false, false, 0},
        {"2026010513", slash_order::unknown, minutes_of(2026, 1, 5, 13, 0), true, false, 0},
        {"202601051345", slash_order::unknown, minutes_of(2026, 1, 5, 13, 45), true, false, 0},
        {"1/3/2026 12:05 AM", slash_order::month_first, minutes_of(2026, 1, 3, 0, 5), true, false,
         0},
        {"1/3/2026 12:05 PM", slash_order::month_first, minutes_of(2026, 1, 3, 12, 5), true, false,
         0},
        {"1/3/2026 1:30:15 pm", slash_order::month_first, minutes_of(2026, 1, 3, 13, 30), true,
         false, 0},
        {"2026-01-03 11:59 p.m. -05:00", slash_order::unknown, minutes_of(2026, 1, 3, 23, 59), true,
         true, -300},
        {"1969-12-31 23:00", slash_order::unknown, -60, true, false, 0},
        {"1900-03-01", slash_order::unknown, minutes_of(1900, 3, 1, 0, 0), false, false, 0},
    };
    for (const stamp_case& c : cases) {
        SCOPED_TRACE(c.text);
        stamp s;
        ASSERT_TRUE(read_stamp(c.text, c.order, s));
        // Seconds are dropped: 13:45:30 gives the minute of 13:45. Hour 24 is midnight of the next
        // day.
        EXPECT_EQ(s.minutes, c.minutes);
        EXPECT_EQ(s.has_clock, c.clock);
        EXPECT_EQ(s.has_offset, c.offset);
        EXPECT_EQ(s.offset, c.east);
    }
}

TEST(ImportStamps, RefusesWhatIsNoStamp)
{
    // A slash date needs a known order, so 07/10/2023 fails here. Hour 24 is refused in the
    // compact form 2026010524, and beside AM or PM the hours 0 and 13 are refused too.
    for (const char* text :
         {"2023-02-29", "2023-13-01", "2023-07-10T25:00", "2023-07-10T12:60", "07/10/2023", "12.5",
          "2023-07-10T12:00+5", "2023-07-10 noon", "", "2026010524", "20260105130", "2026-01-0513",
          "2026-01-05 13:00 PM", "2026-01-05 0:30 AM", "2026-01-05 12:00 AMX"}) {
        SCOPED_TRACE(text);
        stamp s;
        EXPECT_FALSE(read_stamp(text, slash_order::unknown, s));
    }
}

TEST(ImportStamps, ReadsClockTimesAndSlashDateParts)
{
    int m = 0;
    EXPECT_TRUE(read_clock("06:30", m));
    EXPECT_EQ(m, 390);
    EXPECT_TRUE(read_clock("6:30:59", m));
    EXPECT_EQ(m, 390);
    EXPECT_TRUE(read_clock("1330", m));
    EXPECT_EQ(m, 810);
    EXPECT_FALSE(read_clock("6.30", m));
    EXPECT_TRUE(read_clock("12:00 AM", m));
    // 12 AM is hour 0 and 12 PM is hour 12, while 9 pm gains twelve hours.
    EXPECT_EQ(m, 0);
    EXPECT_TRUE(read_clock(" 12:00 PM ", m));
    EXPECT_EQ(m, 720);
    EXPECT_TRUE(read_clock("9:15 pm", m));
    EXPECT_EQ(m, 21 * 60 + 15);
    EXPECT_FALSE(read_clock("13:00 PM", m));
    int a = 0, b = 0;
    EXPECT_TRUE(slash_parts("03/14/2023", a, b));
    // The parts come back in written order; nothing here decides which one is the month.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 14);
    EXPECT_FALSE(slash_parts("2023/03/14", a, b));
}

TEST(ImportStamps, CivilDatesAndDaysOfTheYearRoundTrip)
{
    std::int64_t days = 0;
    ASSERT_TRUE(days_of(2024, 12, 31, days));
    EXPECT_EQ(civil_of(days).year, 2024);
    // 2024 is a leap year, so its last day is number 366 and the next day starts again at 1.
    EXPECT_EQ(civil_of(days).day_of_year, 366);
    EXPECT_EQ(civil_of(days + 1).year, 2025);
    EXPECT_EQ(civil_of(days + 1).day_of_year, 1);
}

}  // namespace
