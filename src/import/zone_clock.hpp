// Wall-clock local time of a named zone, with daylight saving, through the
// system's time-zone database (the date/tz library over /usr/share/zoneinfo):
// the one file that calls it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarbet::import {

class zone_clock {
public:
    // An unknown zone name is a usage error (exit status 2).
    explicit zone_clock(std::string_view name);
    ~zone_clock();
    zone_clock(const zone_clock&) = delete;
    zone_clock& operator=(const zone_clock&) = delete;

    enum class kind : unsigned char { unique, repeated, skipped };
    struct reading {
        kind how = kind::unique;
        std::int64_t utc_earlier = 0;  // minutes since 1970 UTC
        std::int64_t utc_later = 0;    // differs only for a repeated hour
    };
    // A wall-clock time, minutes since 1970 as if it were UTC.
    [[nodiscard]] reading at(std::int64_t local_minutes) const;
    // The zone's standard (winter) offset east of UTC, minutes, at a moment.
    [[nodiscard]] int standard_offset(std::int64_t utc_minutes) const;

private:
    struct zone;
    std::unique_ptr<zone> z_;
};

// The daylight-saving changes of the zones of the database that keep one
// offset as their standard time, from 1900 to 2100: where a table's stamps
// read on that offset would repeat or skip an hour.
class saving_changes {
public:
    // standard_offset: minutes east of UTC. Reads every zone of the
    // database once; known() is false when it cannot be read.
    explicit saving_changes(int standard_offset);

    [[nodiscard]] bool known() const noexcept { return known_; }
    // Whether one of them changes its clocks between two wall-clock times
    // read on the offset: after from, up to and with to.
    [[nodiscard]] bool between(std::int64_t from, std::int64_t to) const;

private:
    int offset_ = 0;
    bool known_ = true;
    std::vector<std::int64_t> changes_;  // UTC minutes, in order
};

}  // namespace zarbet::import
