#include "driver/open_files.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/fixed_edit.hpp"
#include "common/run_stop.hpp"
#include "driver/file_lock.hpp"
#include "driver/zarbet_run.hpp"

namespace zarbet {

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

void open_log(text_writer& log, bool named_by_option)
{
    const std::string& name = log.path();
    const auto fail = [&name](int err) {
        stop_open_failure(" Error opening the log file " + name + ", error=", err, name, "log file",
                          false);
    };
    if (const int err = log.open(open_mode::keep); err != 0) fail(err);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec)) return;
    if (try_lock_file(log.file()) == lock_status::busy) {
        log.abandon();
        if (named_by_option) {
            stop_with_error("another zarbet run is writing the log file '" + name +
                            "'; give each run its own --log file");
        }
        stop_with_error("another zarbet run is writing the log file '" + name +
                        "' in this folder; run each zarbet in its own folder or give each its "
                        "own --log file");
    }
    if (const int err = empty_file(log.file()); err != 0) fail(err);
}

void open_option_output(std::optional<output_target>& target,
                        const std::optional<std::string>& name, std::string_view option)
{
    if (!name) return;
    target.emplace(*name, random_temp_name, "file named by " + std::string(option));
    if (const int err = target->open(); err != 0) {
        stop_with_error("cannot write the file '" + *name + "' named by " + std::string(option) +
                        ": " + std::generic_category().message(err));
    }
}

}  // namespace zarbet
