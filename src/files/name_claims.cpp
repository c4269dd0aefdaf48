/*
 * Learns what other live runs do with a name by trying locks: a busy one shows a holder.
 * lock_or_holder tries the file itself and check_temporaries the temporaries beside it; a holder
 * found by either is passed to stop_held, which ends the run with a message. held_inputs::claim
 * does both under a folder_lock and keeps the file open afterwards, since closing it would drop
 * the shared lock.
 */
#include "files/name_claims.hpp"

#include <system_error>

#include "common/run_stop.hpp"
#include "common/text.hpp"
#include "files/beside_names.hpp"
#include "files/file_names.hpp"

namespace zarbet {

namespace fs = std::filesystem;

namespace {

// Whether entry is the stem of a temporary and its eight digits.
bool has_stem(std::string_view entry, std::string_view stem)
{
    if (entry.size() != stem.size() + temporary_digits || !entry.starts_with(stem)) return false;
    for (const char c : entry.substr(stem.size())) {
        // Lower case only, as random_temp_name writes the digits: out.tmp-0a1b2c3d passes,
        // out.tmp-0A1B2C3D does not.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

bool is_temporary_of(std::string_view entry, std::string_view name)
{
    return has_stem(entry, temporary_stem(name));
}

held_by check_temporaries(const fs::path& target, bool remove)
{
    const std::string stem = temporary_stem(target.filename().string());
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    held_by found = held_by::nobody;
    std::vector<fs::path> debris;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (!has_stem(p.filename().string(), stem)) continue;
        std::error_code sec;
        // The status is that of the entry itself, so a link with such a name is passed over,
        // neither locked nor removed.
        if (!fs::is_regular_file(fs::symlink_status(p, sec))) continue;
        const file_ptr f(std::fopen(p.c_str(), "rb"));
        if (!f) continue;
        if (try_lock_file(f.get()) == lock_status::busy) {
            found = held_by::replacer;
        } else {
            debris.push_back(p);
        }
    }
    // One busy temporary keeps the others too. Removing after the scan leaves the folder unchanged
    // while the iterator reads it.
    if (remove && found == held_by::nobody) {
        for (const fs::path& p : debris) fs::remove(p, ec);
    }
    return found;
}

held_by lock_or_holder(std::FILE* f, lock_kind kind)
{
    // A file that cannot be locked counts as held by nobody, so the run goes on.
    if (try_lock_file(f, kind) != lock_status::busy) return held_by::nobody;
    // Only an exclusive lock refuses a shared one, and on the file itself that is taken as a
    // log's.
    if (kind == lock_kind::shared) return held_by::log;
    // A shared lock is taken while only readers hold the file.
    return try_lock_file(f, lock_kind::shared) == lock_status::held ? held_by::reader
                                                                    : held_by::log;
}

void stop_held(std::string_view role, const std::string& name, held_by how,
               std::string_view what_to_do)
{
    const char* as = how == held_by::reader ? "read by another zarbet run as its input"
                     : how == held_by::log  ? "written by another zarbet run as its log file"
                                            : "written by another zarbet run, which replaces it";
    stop_with_error("the " + std::string(role) + " " + quoted_text(name) + " is being " + as +
                    "; " + std::string(what_to_do));
}

void held_inputs::claim(const std::string& name, std::string_view role, bool own_output)
{
    if (name.empty()) return;
    std::error_code ec;
    if (!fs::is_regular_file(fs::status(name, ec))) return;
    const fs::path target = followed_name(name);
    // Held until claim returns, so no other run that takes this lock can claim a name between the
    // two checks.
    const folder_lock lock(target.parent_path(), stop_);
    const std::string_view what = "wait for that run to end or name another file";
    file_ptr f(std::fopen(name.c_str(), "rb"));
    if (!f) return;  // its own open reports why
    // The lock first: the log of another run is named as its log, not by
    // the temporary it is written to.
    if (!own_output) {
        if (const held_by h = lock_or_holder(f.get(), lock_kind::shared); h != held_by::nobody) {
            stop_held(role, name, h, what);
        }
        if (const held_by h = check_temporaries(target, false); h != held_by::nobody) {
            stop_held(role, name, h, what);
        }
    }
    // With own_output the file is kept open, but no lock is taken here.
    files_.push_back(std::move(f));
}

}  // namespace zarbet
