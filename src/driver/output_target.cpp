#include "driver/output_target.hpp"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "common/run_stop.hpp"

namespace zarbet {

namespace fs = std::filesystem;

namespace {

std::string temp_name_for(const std::string& path)
{
    std::random_device rd;
    const unsigned tag = rd();
    char hex[9];
    static constexpr char digits[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) hex[i] = digits[(tag >> (4 * (7 - i))) & 0xFu];
    hex[8] = '\0';
    return path + ".tmp-" + hex;
}

}  // namespace

output_target::output_target(std::string path) : path_(std::move(path)) {}

output_target::~output_target()
{
    discard();
}

int output_target::open()
{
    std::error_code ec;
    const fs::file_status st = fs::status(fs::path(path_), ec);
    direct_ = !ec && fs::exists(st) && !fs::is_regular_file(st);
    if (direct_) {
        writer_.emplace("output file", path_);
        return writer_->open();
    }
    // A link to the output stays a link: the file it names is replaced.
    target_ = path_;
    if (fs::is_symlink(fs::symlink_status(fs::path(path_), ec))) {
        const fs::path resolved = fs::weakly_canonical(fs::path(path_), ec);
        if (!ec) target_ = resolved.string();
    }
    int err = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name = temp_name_for(target_);
        if (fs::exists(fs::path(name), ec)) continue;
        writer_.emplace("output file", name);
        err = writer_->open();
        if (err == 0) {
            temp_ = name;
            return 0;
        }
        if (err != EEXIST) break;
    }
    return err;
}

void output_target::commit(bool wrote_block)
{
    if (writer_) writer_->close();
    if (direct_ || temp_.empty()) return;
    std::error_code ec;
    const fs::path final_path(target_);
    if (!wrote_block && fs::exists(final_path, ec)) {
        fs::remove(temp_, ec);
        temp_.clear();
        return;
    }
    fs::rename(temp_, final_path, ec);
    if (ec) {
        const std::string reason = ec.message();
        discard();
        stop_with_error("cannot write output file '" + path_ + "': " + reason);
    }
    temp_.clear();
}

void output_target::discard() noexcept
{
    if (writer_) writer_->abandon();
    if (!temp_.empty()) {
        std::error_code ec;
        fs::remove(temp_, ec);
        temp_.clear();
    }
}

}  // namespace zarbet
