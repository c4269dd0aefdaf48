// The calendar of the import's minute counts, and the daylight-saving
// changes of the zones that keep a fixed offset.
#include <gtest/gtest.h>

#include <cstdint>

#include "import/calendar.hpp"
#include "import/zone_clock.hpp"
#include "stamp_minutes.hpp"

using namespace zarbet::import;
using zarbet_test::minutes_of;

namespace {

// Counts run from 1970-01-01 00:00 and are negative before it, so the split has to round the day
// down. For -1 it gives day -1 and minute 1439, as -1 * 1440 + 1439 = -1; rounding towards zero
// would give day 0 and minute -1.
TEST(ImportCalendar, SplitsMinutesIntoDaysAndNamesThemBefore1970Too)
{
    const struct {
        std::int64_t minutes;
        const char* text;
        // The day of the year counts from 1: 1900-03-01 is 31 + 28 + 1 = 60.
        int day_of_year, weekday;  // 0: Sunday
    } cases[] = {
        {0, "1970-01-01 00:00", 1, 4},
        {-1, "1969-12-31 23:59", 365, 3},
        {-1440, "1969-12-31 00:00", 365, 3},
        {minutes_of(1900, 3, 1, 6, 30), "1900-03-01 06:30", 60, 4},
        {minutes_of(2024, 12, 31, 23, 0), "2024-12-31 23:00", 366, 2},
        {minutes_of(1, 1, 1, 0, 0), "0001-01-01 00:00", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stamp_text(c.minutes), c.text);
        const day_and_minute at = split_minutes(c.minutes);
        EXPECT_GE(at.minute, 0);
        EXPECT_LT(at.minute, 1440);
        // With the minute held to 0..1439 above, this sum leaves just one possible day for each
        // count.
        EXPECT_EQ(at.day * 1440 + at.minute, c.minutes);
        EXPECT_EQ(civil_of(at.day).day_of_year, c.day_of_year);
        EXPECT_EQ(weekday_of(at.day), c.weekday);
    }
    std::int64_t days = 0;
    EXPECT_FALSE(days_of(1900, 2, 29, days));  // no leap year
    EXPECT_FALSE(days_of(0, 1, 1, days));
    // The distance goes round midnight: 23:50 to 00:10 is 20 minutes, not 1420.
    EXPECT_EQ(clock_distance(23 * 60 + 50, 10), 20);
    EXPECT_EQ(offset_text(-210), "UTC-03:30");
}

TEST(ImportCalendar, TellsTheDaylightSavingChangesOfTheZonesThatKeepAnOffset)
{
    // Windows of wall-clock time read on the offset: (from, to].
    const struct {
        const char* what;
        // Minutes east of UTC, standard time. Central Europe's change at 01:00 UTC is 02:00 on
        // offset 60, so the window ending at 02:00 holds it and the one ending at 01:00 does not.
        int offset;
        std::int64_t from, to;
        bool change;
    } cases[] = {
        {"Central Europe leaves saving at 01:00 UTC", 60, minutes_of(2023, 10, 29, 1, 0),
         minutes_of(2023, 10, 29, 2, 0), true},
        {"the hour before is no change", 60, minutes_of(2023, 10, 29, 0, 0),
         minutes_of(2023, 10, 29, 1, 0), false},
        {"Sydney leaves saving on an April Sunday", 600, minutes_of(2023, 4, 2, 1, 0),
         minutes_of(2023, 4, 2, 2, 0), true},
        {"Chile leaves saving at midnight into Sunday", -240, minutes_of(2023, 4, 1, 22, 0),
         minutes_of(2023, 4, 1, 23, 0), true},
        {"Iran entered saving at midnight on a Monday", 210, minutes_of(2021, 3, 21, 23, 0),
         minutes_of(2021, 3, 22, 0, 0), true},
        {"and no longer after 2022", 210, minutes_of(2023, 3, 21, 23, 0),
         minutes_of(2023, 3, 22, 0, 0), false},
        {"a June Sunday morning", 60, minutes_of(2023, 6, 4, 1, 0), minutes_of(2023, 6, 4, 3, 0),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const saving_changes changes(c.offset);
        // Checked before between(), so that a false there speaks of the window and not of an
        // offset without known changes.
        ASSERT_TRUE(changes.known());
        EXPECT_EQ(changes.between(c.from, c.to), c.change);
    }
}

}  // namespace
