#include "driver/open_files.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/fixed_edit.hpp"
#include "common/run_stop.hpp"
#include "driver/file_lock.hpp"
#include "driver/file_names.hpp"
#include "driver/name_claims.hpp"
#include "driver/std_streams.hpp"
#include "driver/zarbet_run.hpp"

namespace zarbet {

namespace fs = std::filesystem;

void stop_open_failure(std::string_view text, int err, std::string_view name, std::string_view role,
                       bool pad_name)
{
    line_buffer b;
    b.text(text).i(3, err).newline().newline();
    std::string msg(b.view());
    msg.append(name);
    if (pad_name && name.size() < name_field_len) msg.append(name_field_len - name.size(), ' ');
    msg.push_back('\n');
    std::string reason = "zarbet: cannot open the " + std::string(role) + " '" + std::string(name) +
                         "': " + std::strerror(err > 0 ? err : EIO);
    throw run_stop(std::move(msg), std::move(reason));
}

log_claim open_log(text_writer& log, bool named_by_option)
{
    const std::string& name = log.path();
    const auto fail = [&name](int err) {
        stop_open_failure(" Error opening the log file " + name + ", error=", err, name, "log file",
                          false);
    };
    if (const int fd = descriptor_named(name); fd >= 0) {
        std::FILE* f = open_descriptor_stream(fd);
        if (f == nullptr) fail(errno != 0 ? errno : EBADF);
        log.adopt(f);
        return {};
    }
    std::error_code ec;
    const bool existed = fs::exists(fs::status(name, ec));
    const fs::path target = followed_name(name);
    const folder_lock lock(target.parent_path(), log.watched());
    const std::string_view what_to_do = named_by_option
                                            ? "give each run its own --log file"
                                            : "run each zarbet in its own folder or give each its "
                                              "own --log file";
    if (const held_by h = check_temporaries(target, true); h != held_by::nobody) {
        stop_held("log file", name, h, what_to_do);
    }
    if (const int err = log.open(open_mode::keep); err != 0) fail(err);
    log_claim claim;
    claim.created = !existed;
    claim.target = target;
    if (!fs::is_regular_file(name, ec)) return claim;
    claim.regular = true;
    const held_by h = lock_or_holder(log.file(), lock_kind::exclusive);
    if (h == held_by::nobody) return claim;
    log.abandon();
    if (h != held_by::log) stop_held("log file", name, h, what_to_do);
    if (named_by_option) {
        stop_with_error("another zarbet run is writing the log file '" + name +
                        "'; give each run its own --log file");
    }
    stop_with_error("another zarbet run is writing the log file '" + name +
                    "' in this folder; run each zarbet in its own folder or give each its "
                    "own --log file");
}

void begin_log(text_writer& log, const log_claim& claim)
{
    if (!claim.regular) return;
    if (const int err = empty_file(log.file()); err != 0) {
        stop_open_failure(" Error opening the log file " + log.path() + ", error=", err, log.path(),
                          "log file", false);
    }
}

void drop_created_log(text_writer& log, const log_claim& claim) noexcept
{
    if (!claim.created) return;
    log.abandon();
    try {
        // Under the folder's lock, so that no run opens it in between.
        const folder_lock lock(claim.target.parent_path());
        std::error_code ec;
        fs::remove(claim.target, ec);
    } catch (...) {
    }
}

void open_option_output(std::optional<output_target>& target,
                        const std::optional<std::string>& name, std::string_view option,
                        const stop_flag& stop, path_file* through)
{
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
