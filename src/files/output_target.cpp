#include "files/output_target.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <system_error>

#include "common/file_sync.hpp"
#include "common/run_stop.hpp"
#include "common/text.hpp"
#include "files/beside_names.hpp"
#include "files/file_lock.hpp"
#include "files/file_names.hpp"
#include "files/file_owner.hpp"
#include "files/name_claims.hpp"
#include "files/std_streams.hpp"

namespace zarbet {

namespace fs = std::filesystem;

std::string random_temp_name(const std::string& target)
{
    std::random_device rd;
    const unsigned tag = rd();
    const fs::path t(target);
    std::string name = temporary_stem(t.filename().string());
    static constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < temporary_digits; ++i) {
        name.push_back(digits[(tag >> (4 * (temporary_digits - 1 - i))) & 0xFu]);
    }
    return (t.parent_path() / name).string();
}

namespace {

// 0 when the existing file may be written, else the error of opening it to
// write; opening it for update changes nothing in it. Stops when another
// run reads the file or writes it in place (checked before the temporaries,
// so that the log of another run is named as its log).
int check_writable(const fs::path& path, const std::string& label, const std::string& name,
                   bool held_here, std::string_view what_to_do)
{
    errno = 0;
    const file_ptr f(std::fopen(path.c_str(), "r+b"));
    if (!f) return errno != 0 ? errno : EACCES;
    if (!held_here) {
        if (const held_by h = lock_or_holder(f.get(), lock_kind::exclusive); h != held_by::nobody) {
            stop_held(label, name, h, what_to_do);
        }
    }
    return 0;
}

}  // namespace

output_target::output_target(std::string path, temp_namer namer, std::string label)
    : path_(std::move(path)),
      label_(std::move(label)),
      what_to_do_("wait for that run to end or give each run its own file"),
      namer_(namer)
{
}

output_target::~output_target()
{
    discard();
}

text_writer& output_target::new_writer(const std::string& name)
{
    writer_.emplace(label_, name);
    if (stop_ != nullptr) writer_->watch(*stop_);
    return *writer_;
}

int output_target::open_stream(int fd)
{
    std::FILE* f = open_descriptor_stream(fd);
    if (f == nullptr) return errno != 0 ? errno : EBADF;
    new_writer(path_).adopt(f);
    return 0;
}

int output_target::open_through(path_file& through)
{
    through_ = &through;
    return open(false);
}

int output_target::open(bool held_here)
{
    std::error_code ec;
    const fs::file_status st = fs::status(fs::path(path_), ec);
    const int fd = descriptor_named(path_);
    if (through_ != nullptr && (fd >= 0 || (!ec && fs::exists(st) && !fs::is_regular_file(st)))) {
        stop_with_error("cannot write " + label_ + " " + quoted_text(path_) +
                        ": it is written through its name, and this is no regular file "
                        "(a stream or a device); give the name of a file");
    }
    if (fd >= 0) return open_stream(fd);
    if (!ec && fs::exists(st) && !fs::is_regular_file(st)) {
        return new_writer(path_).open();
    }
    // A link to the output stays a link: the file it names is replaced. Its
    // folder is taken without links, so that the temporary is put in place
    // or removed in the folder it was created in, should a link to that
    // folder be changed during the run.
    target_ = placed_name(path_);
    const folder_lock lock(target_.parent_path(), stop_);
    // A file kept is refused; a temporary of another run is told first.
    if (keep_existing_) {
        if (const held_by h = check_temporaries(target_, true); h != held_by::nobody) {
            stop_held(label_, path_, h, what_to_do_);
        }
        if (fs::exists(fs::symlink_status(fs::path(path_), ec))) return EEXIST;
    }
    std::optional<fs::perms> mode;
    if (fs::is_regular_file(st)) {
        if (const int err = check_writable(target_, label_, path_, held_here, what_to_do_);
            err != 0) {
            return err;
        }
        mode = st.permissions();
    }
    if (const held_by h = check_temporaries(target_, true); h != held_by::nobody) {
        stop_held(label_, path_, h, what_to_do_);
    }
    return open_temporary(mode);
}

// The temporary is created, never opened over an existing file: a name
// taken by another file is passed over for a new one. It is locked while
// it is written, so that no other run takes it for what a killed run left.
int output_target::open_temporary(const std::optional<fs::perms>& mode)
{
    int err = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name = namer_(target_.string());
        err = new_writer(name).open(open_mode::create_new);
        if (err == EEXIST) continue;
        if (err != 0) break;
        temp_ = name;
        writer_->show_as(path_);
        writer_->write_back_as_written();
        // A library that writes the file may lock it itself while it has it
        // open: then the target takes its lock when the library is done.
        if (through_ == nullptr) (void)try_lock_file(writer_->file());
        if (mode) {
            // The owner first: a change of owner clears the set-id bits.
            copy_owner(target_, writer_->file());
            std::error_code ec;
            fs::permissions(*temp_, *mode, fs::perm_options::replace, ec);
            if (ec) {
                discard();
                return ec.value();
            }
        }
        if (through_ != nullptr) {
            through_->create(*temp_);
            // Held by the library (busy), else by the target.
            (void)try_lock_file(writer_->file());
        }
        return 0;
    }
    writer_.reset();
    return err;
}

// The temporary stays open, and so locked, until it is put in place.
void output_target::finish()
{
    if (!writer_) return;
    if (temp_ && through_ != nullptr) {
        // The library lets go of the file and the target locks it while no
        // other run may take it for what a killed run left.
        const folder_lock lock(target_.parent_path(), stop_);
        through_->close();
        (void)try_lock_file(writer_->file());
    }
    if (temp_) {
        writer_->sync();
    } else {
        writer_->flush();
    }
}

fs::path output_target::put_in_place(bool first)
{
    if (!temp_) {
        if (writer_) writer_->close();
        return {};
    }
    // A signal stops the wait for the first file only: once it is in
    // place, the others follow.
    const folder_lock lock(target_.parent_path(), first ? stop_ : nullptr);
    return rename_into_place();
}

// Closed (and so unlocked) while no other run may claim the name. No
// signal stops the run here: the files before it are in place.
fs::path output_target::rename_into_place()
{
    std::error_code ec;
    writer_->close();
    fs::rename(*temp_, target_, ec);
    // The temporary goes when the target does (or is kept, see keep_beside).
    if (ec)
        stop_with_error("cannot write " + label_ + " " + quoted_text(path_) + ": " + ec.message());
    temp_.reset();
    return target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
}

output_target* output_target::put_together(std::span<output_target* const> targets,
                                           std::vector<fs::path>& folders)
{
    // Each folder locked once (a second lock of it would wait for the
    // first), in one order for every run.
    std::vector<fs::path> locked;
    for (const output_target* t : targets) {
        if (!t->temp_) continue;
        std::error_code ec;
        const fs::path folder =
            t->target_.parent_path().empty() ? fs::path(".") : t->target_.parent_path();
        fs::path key = fs::weakly_canonical(folder, ec);
        if (ec) key = folder;
        if (std::find(locked.begin(), locked.end(), key) == locked.end()) locked.push_back(key);
    }
    std::sort(locked.begin(), locked.end());
    std::vector<std::unique_ptr<folder_lock>> locks;
    locks.reserve(locked.size());
    for (const fs::path& f : locked) locks.push_back(std::make_unique<folder_lock>(f));
    for (output_target* t : targets) {
        std::error_code ec;
        if (t->keep_existing_ && fs::exists(fs::symlink_status(fs::path(t->path_), ec))) return t;
    }
    for (output_target* t : targets) {
        if (!t->temp_) {
            if (t->writer_) t->writer_->close();
            continue;
        }
        folders.push_back(t->rename_into_place());
    }
    return nullptr;
}

void output_target::commit()
{
    finish();
    const fs::path folder = put_in_place(true);
    if (folder.empty()) return;
    if (const int err = sync_folder(folder); err != 0) {
        stop_with_error("cannot write " + label_ + " " + quoted_text(path_) + ": " +
                        std::generic_category().message(err));
    }
}

std::string output_target::keep_beside(std::string_view suffix) noexcept
{
    if (!temp_) return {};
    try {
        writer_->abandon();
        const fs::path kept =
            target_.parent_path() / name_beside(target_.filename().string(), suffix);
        std::error_code ec;
        fs::rename(*temp_, kept, ec);
        if (ec) {
            discard();
            return {};
        }
        temp_.reset();
        // Named as the final name is: beside the name given, links followed.
        return (followed_name(path_).parent_path() / kept.filename()).string();
    } catch (...) {
        discard();
        return {};
    }
}

void output_target::discard() noexcept
{
    if (writer_) writer_->abandon();
    if (temp_) {
        std::error_code ec;
        fs::remove(*temp_, ec);
        temp_.reset();
    }
}

}  // namespace zarbet
