// Wall-clock local time of a named zone, with daylight saving, through the
// system's time-zone database (the date/tz library over /usr/share/zoneinfo):
// the one file that calls it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// Whether a zone of the database that keeps standard_offset (minutes east
// of UTC) as its standard time changes its clocks for daylight saving
// between two wall-clock times read on that offset: from (exclusive) to
// to (inclusive). nullopt when the database cannot be read.
[[nodiscard]] std::optional<bool> saving_change_between(int standard_offset, std::int64_t from,
                                                        std::int64_t to);

}  // namespace zarbet::import
