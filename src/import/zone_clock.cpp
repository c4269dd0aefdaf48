/*
 * Converts between a zone's wall clock and UTC, in whole minutes, and lists when zones change to
 * or from saving. A zone_clock finds its zone once, when built, and its methods only query it. A
 * saving_changes scans the whole database when built and keeps a sorted list, which between then
 * searches; ask known() first, since an unreadable database leaves the list empty.
 */
#include "import/zone_clock.hpp"

#include <date/tz.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "common/run_stop.hpp"

namespace zarbet::import {

struct zone_clock::zone {
    // Points into the library's own database, so it is not freed here.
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

// Defined here because unique_ptr needs the complete zone to delete it.
zone_clock::~zone_clock() = default;

zone_clock::reading zone_clock::at(std::int64_t local_minutes) const
{
    using std::chrono::minutes;
    const date::local_seconds t{minutes{local_minutes}};
    const date::local_info i = z_->tz->get_info(t);
    const auto to_utc = [&](const date::sys_info& s) {
        // Offsets count east as positive: 12:00 at +60 is 11:00 UTC.
        return local_minutes - std::chrono::duration_cast<minutes>(s.offset).count();
    };
    reading r;
    switch (i.result) {
        case date::local_info::unique:
            r.utc_earlier = r.utc_later = to_utc(i.first);
            break;
        case date::local_info::ambiguous:
            r.how = kind::repeated;
            // The first period has the clock before the change: 02:30 in Berlin's autumn change is
            // 00:30 UTC at +120, then 01:30 UTC at +60.
            r.utc_earlier = to_utc(i.first);
            r.utc_later = to_utc(i.second);
            break;
        case date::local_info::nonexistent:
            // No UTC time exists, so both fields stay 0 and the caller must look at how.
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
        // A period includes its begin, so one second less falls in the period before.
        t = s.begin - std::chrono::seconds{1};
    }
    // No period without saving in eight steps: the offset in force at the moment is given, saving
    // included.
    const date::sys_info s = z_->tz->get_info(date::sys_seconds{minutes{utc_minutes}});
    return static_cast<int>(std::chrono::duration_cast<minutes>(s.offset).count());
}

namespace {

// The changes of z into or out of saving from its standard time of
// standard_offset, between from and to, added to changes (UTC minutes).
void add_saving_changes(const date::time_zone& z, std::chrono::seconds standard_offset,
                        date::sys_seconds from, date::sys_seconds to,
                        std::vector<std::int64_t>& changes)
{
    using std::chrono::minutes;
    date::sys_info before = z.get_info(from);
    while (before.end < to) {
        const date::sys_info after = z.get_info(before.end);
        const bool left = before.save != minutes{0};
        // Counts only a switch of saving on or off, and compares the offset on the side without
        // saving: after the change when leaving, before it when entering.
        if (left != (after.save != minutes{0}) &&
            (left ? after.offset : before.offset) == standard_offset) {
            changes.push_back(
                std::chrono::duration_cast<minutes>(before.end.time_since_epoch()).count());
        }
        before = after;
    }
}

}  // namespace

saving_changes::saving_changes(int standard_offset) : offset_(standard_offset)
{
    using date::sys_days;
    const date::sys_seconds from{sys_days{date::year{1900} / 1 / 1}};
    const date::sys_seconds to{sys_days{date::year{2100} / 1 / 1}};
    const std::chrono::seconds offset{std::chrono::minutes{standard_offset}};
    try {
        for (const date::time_zone& z : date::get_tzdb().zones) {
            add_saving_changes(z, offset, from, to, changes_);
        }
    } catch (const std::exception&) {
        // A partial list would pass for a full one, so it is dropped.
        known_ = false;
        changes_.clear();
        return;
    }
    // Zones add their changes one after another and many share a moment; unique needs equal values
    // side by side, and between needs the order.
    std::sort(changes_.begin(), changes_.end());
    changes_.erase(std::unique(changes_.begin(), changes_.end()), changes_.end());
}

bool saving_changes::between(std::int64_t from, std::int64_t to) const
{
    // With offset 60 and a change at UTC minute 60, from 60 to 120 holds it, but from 120 to 180
    // does not, so adjoining spans never both count one change.
    const auto next = std::upper_bound(changes_.begin(), changes_.end(), from - offset_);
    return next != changes_.end() && *next <= to - offset_;
}

}  // namespace zarbet::import
