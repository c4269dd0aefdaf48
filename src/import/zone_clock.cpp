#include "import/zone_clock.hpp"

#include <date/tz.h>

#include <chrono>
#include <stdexcept>

#include "common/run_stop.hpp"

namespace zarbet::import {

struct zone_clock::zone {
    const date::time_zone* tz = nullptr;
};

zone_clock::zone_clock(std::string_view name) : z_(std::make_unique<zone>())
{
    try {
        z_->tz = date::locate_zone(name);
    } catch (const std::exception&) {
        throw run_stop({},
                       "zarbet import: unknown time zone '" + std::string(name) +
                           "' for --timezone (a name of the system's time-zone database, "
                           "such as Europe/Berlin or America/Denver)",
                       2);
    }
}

zone_clock::~zone_clock() = default;

zone_clock::reading zone_clock::at(std::int64_t local_minutes) const
{
    using std::chrono::minutes;
    const date::local_seconds t{minutes{local_minutes}};
    const date::local_info i = z_->tz->get_info(t);
    const auto to_utc = [&](const date::sys_info& s) {
        return local_minutes - std::chrono::duration_cast<minutes>(s.offset).count();
    };
    reading r;
    switch (i.result) {
        case date::local_info::unique:
            r.utc_earlier = r.utc_later = to_utc(i.first);
            break;
        case date::local_info::ambiguous:
            r.how = kind::repeated;
            r.utc_earlier = to_utc(i.first);
            r.utc_later = to_utc(i.second);
            break;
        case date::local_info::nonexistent:
            r.how = kind::skipped;
            break;
    }
    return r;
}

int zone_clock::standard_offset(std::int64_t utc_minutes) const
{
    using std::chrono::minutes;
    date::sys_seconds t{minutes{utc_minutes}};
    // The database keeps only whether saving is in force, not its amount:
    // walk back to the last period without it.
    for (int guard = 0; guard < 8; ++guard) {
        const date::sys_info s = z_->tz->get_info(t);
        if (s.save == minutes{0}) {
            return static_cast<int>(std::chrono::duration_cast<minutes>(s.offset).count());
        }
        t = s.begin - std::chrono::seconds{1};
    }
    const date::sys_info s = z_->tz->get_info(date::sys_seconds{minutes{utc_minutes}});
    return static_cast<int>(std::chrono::duration_cast<minutes>(s.offset).count());
}

namespace {

// Whether z leaves or enters saving at the end of the period holding from,
// by to, with standard_offset as its standard time.
bool changes_saving(const date::time_zone& z, date::sys_seconds from, date::sys_seconds to,
                    std::chrono::seconds standard_offset)
{
    const date::sys_info before = z.get_info(from);
    if (before.end > to) return false;
    const date::sys_info after = z.get_info(before.end);
    const bool left = before.save != std::chrono::minutes{0};
    if (left == (after.save != std::chrono::minutes{0})) return false;
    return (left ? after.offset : before.offset) == standard_offset;
}

}  // namespace

std::optional<bool> saving_change_between(int standard_offset, std::int64_t from, std::int64_t to)
{
    using std::chrono::minutes;
    const date::sys_seconds utc_from{minutes{from - standard_offset}};
    const date::sys_seconds utc_to{minutes{to - standard_offset}};
    const std::chrono::seconds offset{minutes{standard_offset}};
    try {
        for (const date::time_zone& z : date::get_tzdb().zones) {
            if (changes_saving(z, utc_from, utc_to, offset)) return true;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return false;
}

}  // namespace zarbet::import
