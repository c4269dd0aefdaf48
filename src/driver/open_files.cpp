/*
 * Opens the log and the option-named outputs and turns a failed open into a stop of the run. For a
 * regular log, run_log holds two files: the one being written, and the final name as a locked
 * anchor that keeps other runs away. What the destructor does depends on how far the run came:
 * nothing once the log is in place, otherwise it keeps or discards the text and removes a final
 * name that this run created.
 */
#include "driver/open_files.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/fixed_edit.hpp"
#include "common/run_stop.hpp"
#include "driver/control_values.hpp"
#include "files/beside_names.hpp"
#include "files/file_lock.hpp"
#include "files/file_names.hpp"
#include "files/name_claims.hpp"
#include "files/std_streams.hpp"

namespace zarbet {

namespace fs = std::filesystem;

void stop_open_failure(std::string_view text, int err, std::string_view name, std::string_view role,
                       bool pad_name)
{
    line_buffer b;
    b.text(text).i(3, err).newline().newline();
    std::string msg(b.view());
    msg.append(name);
    // A name of 11 characters gets 501 blanks; one of 512 or more goes out uncut.
    if (pad_name && name.size() < name_field_len) msg.append(name_field_len - name.size(), ' ');
    msg.push_back('\n');
    // An error number of 0 or below has no reason of its own, so EIO's text stands in; the first
    // message still shows the number as given.
    std::string reason = "zarbet: cannot open the " + std::string(role) + " '" + std::string(name) +
                         "': " + std::strerror(err > 0 ? err : EIO);
    throw run_stop(std::move(msg), std::move(reason));
}

namespace {

// A log written where it stands: a descriptor, or a file that exists and
// is not a regular one (a pipe, a device).
bool log_in_place(const std::string& name)
{
    if (descriptor_named(name) >= 0) return true;
    std::error_code ec;
    const fs::file_status st = fs::status(name, ec);
    // A name that does not exist or cannot be examined gives false and is handled as a regular
    // file.
    return !ec && fs::exists(st) && !fs::is_regular_file(st);
}

}  // namespace

std::string failed_log_name(const std::string& log_path)
{
    if (log_path.empty() || log_in_place(log_path)) return {};
    // Following links first puts the kept log beside the real file, not beside the link.
    const fs::path target = followed_name(log_path);
    return (target.parent_path() / name_beside(target.filename().string(), failed_log_suffix))
        .string();
}

// stop_note is held by reference and written in the destructor, so the string must outlive this
// object. file_ is built from path_, which therefore has to stay declared before it.
run_log::run_log(std::string path, bool named_by_option, std::string& stop_note)
    : path_(std::move(path)),
      named_by_option_(named_by_option),
      stop_note_(stop_note),
      file_(path_, random_temp_name, "log file")
{
}

run_log::~run_log()
{
    if (placed_) return;
    if (begun_) {
        const std::string kept = file_.keep_beside(failed_log_suffix);
        if (!kept.empty()) stop_note_ = "the log up to the stop is in '" + kept + "'";
    } else {
        file_.discard();
    }
    // Closed before the removal below, because Windows does not remove a file that is open this
    // way.
    anchor_.reset();
    // Set only when this run created the final name, so an earlier log is never removed here.
    if (created_.empty()) return;
    // An exception leaving a destructor would end the program, so a failure here just leaves the
    // created file behind.
    try {
        // Under the folder's lock, so that no run opens it in between. No
        // signal ends this wait: the run is being stopped already.
        const folder_lock lock(created_.parent_path());
        std::error_code ec;
        fs::remove(created_, ec);
    } catch (...) {
    }
}

void run_log::fail(int err) const
{
    stop_open_failure(" Error opening the log file " + path_ + ", error=", err, path_, "log file",
                      false);
}

void run_log::open(const stop_flag& stop)
{
    file_.watch(stop);
    const std::string what_to_do = named_by_option_
                                       ? "give each run its own --log file"
                                       : "run each zarbet in its own folder or give each its "
                                         "own --log file";
    file_.advise(what_to_do);
    if (log_in_place(path_)) {
        if (const int err = file_.open(); err != 0) fail(err);
        return;
    }
    const fs::path target = placed_name(path_);
    {
        std::error_code ec;
        // Held over the existence test, the creation and the locking. Otherwise two runs could
        // both find the name missing and both take themselves for its creator.
        const folder_lock lock(target.parent_path(), &stop);
        const bool existed = fs::exists(fs::status(target, ec));
        // Opened to append, which changes nothing in an earlier log.
        errno = 0;
        anchor_.reset(std::fopen(target.c_str(), "ab"));
        // errno was cleared because standard C does not require fopen to set it; EACCES is
        // reported when it stayed 0.
        if (!anchor_) fail(errno != 0 ? errno : EACCES);
        // Recorded before the lock is tried, so that a stop from here on also makes the destructor
        // remove the file.
        if (!existed) created_ = target;
        const held_by h = lock_or_holder(anchor_.get(), lock_kind::exclusive);
        if (h == held_by::reader) stop_held("log file", path_, h, what_to_do);
        if (h != held_by::nobody) {
            if (named_by_option_) {
                stop_with_error("another zarbet run is writing the log file '" + path_ +
                                "'; give each run its own --log file");
            }
            stop_with_error("another zarbet run is writing the log file '" + path_ +
                            "' in this folder; run each zarbet in its own folder or give each "
                            "its own --log file");
        }
    }
    if (const int err = file_.open(true); err != 0) fail(err);
}

fs::path run_log::put_in_place(bool first)
{
    const fs::path folder = file_.put_in_place(first);
    // Set only after the call returns: if it throws, the destructor still treats the log as that
    // of a stopped run.
    placed_ = true;
    return folder;
}

void open_option_output(std::optional<output_target>& target,
                        const std::optional<std::string>& name, std::string_view option,
                        const stop_flag& stop, path_file* through)
{
    // An option that was not given leaves target empty, which is how a caller can tell.
    if (!name) return;
    target.emplace(*name, random_temp_name, "file named by " + std::string(option));
    target->watch(stop);
    if (const int err = through != nullptr ? target->open_through(*through) : target->open();
        err != 0) {
        stop_with_error("cannot write the file '" + *name + "' named by " + std::string(option) +
                        ": " + std::generic_category().message(err));
    }
}

}  // namespace zarbet
