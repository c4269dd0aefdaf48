#include "driver/output_target.hpp"

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#include "common/run_stop.hpp"

namespace zarbet {

namespace fs = std::filesystem;

std::string random_temp_name(const std::string& target)
{
    std::random_device rd;
    const unsigned tag = rd();
    char hex[9];
    static constexpr char digits[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) hex[i] = digits[(tag >> (4 * (7 - i))) & 0xFu];
    hex[8] = '\0';
    return target + ".tmp-" + hex;
}

namespace {

// 0 when the existing file may be written, else the error of opening it to
// write; opening it for update changes nothing in it.
int check_writable(const std::string& path)
{
    errno = 0;
    const file_ptr f(std::fopen(path.c_str(), "r+b"));
    if (f) return 0;
    return errno != 0 ? errno : EACCES;
}

}  // namespace

output_target::output_target(std::string path, temp_namer namer, std::string label)
    : path_(std::move(path)), label_(std::move(label)), namer_(namer)
{
}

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
        writer_.emplace(label_, path_);
        return writer_->open();
    }
    // A link to the output stays a link: the file it names is replaced.
    target_ = path_;
    if (fs::is_symlink(fs::symlink_status(fs::path(path_), ec))) {
        const fs::path resolved = fs::weakly_canonical(fs::path(path_), ec);
        if (!ec) target_ = resolved.string();
    }
    std::optional<fs::perms> mode;
    if (fs::is_regular_file(st)) {
        if (const int err = check_writable(target_); err != 0) return err;
        mode = st.permissions();
    }
    return open_temporary(mode);
}

// The temporary is created, never opened over an existing file: a name
// taken by another file is passed over for a new one.
int output_target::open_temporary(const std::optional<fs::perms>& mode)
{
    int err = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name = namer_(target_);
        writer_.emplace(label_, name);
        err = writer_->open(open_mode::create_new);
        if (err == EEXIST) continue;
        if (err != 0) break;
        temp_ = name;
        if (!mode) return 0;
        std::error_code ec;
        fs::permissions(temp_, *mode, fs::perm_options::replace, ec);
        if (!ec) return 0;
        discard();
        return ec.value();
    }
    writer_.reset();
    return err;
}

void output_target::commit()
{
    if (writer_) writer_->close();
    if (direct_ || temp_.empty()) return;
    std::error_code ec;
    fs::rename(temp_, fs::path(target_), ec);
    if (ec) {
        const std::string reason = ec.message();
        discard();
        stop_with_error("cannot write " + label_ + " '" + path_ + "': " + reason);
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
