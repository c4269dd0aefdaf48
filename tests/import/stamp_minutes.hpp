// A calendar date and clock time as the import's minute count.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "import/calendar.hpp"

namespace zarbet_test {

inline std::int64_t minutes_of(int y, int m, int d, int hh, int mm)
{
    std::int64_t days = 0;
    EXPECT_TRUE(zarbet::import::days_of(y, m, d, days));
    return days * 1440 + hh * 60 + mm;
}

}  // namespace zarbet_test
