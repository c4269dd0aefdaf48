/*
 * Follows links one step at a time, since a name may end at a file that does not exist yet and may
 * pass through a descriptor name on the way. next_link gives one step, which followed_name and
 * descriptor_named repeat; placed_name then resolves the folder of the result. same_file compares
 * descriptors first, then the identities of existing files, and falls back to folder and last name
 * when neither file exists.
 */
#include "files/file_names.hpp"

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

#include "files/file_identity.hpp"

namespace zarbet {

namespace fs = std::filesystem;

namespace {

constexpr int max_links = 40;

// The descriptor of one name, links not followed.
int descriptor_of(const fs::path& name)
{
    // Normalized first, so that /dev//fd/./3 is read as /dev/fd/3.
    const std::string n = name.lexically_normal().generic_string();
    if (n == "-" || n == "/dev/stdout") return 1;
    if (n == "/dev/stderr") return 2;
    if (n == "/dev/stdin") return 0;
    for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
        if (!n.starts_with(folder)) continue;
        const std::string_view digits = std::string_view(n).substr(folder.size());
        int fd = -1;
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
        // The number must fill the rest of the name: /dev/fd/3 gives 3, while /dev/fd/3x and
        // /dev/fd/ end at -1.
        if (r.ec == std::errc() && r.ptr == digits.data() + digits.size() && !digits.empty()) {
            return fd;
        }
    }
    return -1;
}

fs::path next_link(const fs::path& name, std::error_code& ec)
{
    const fs::path to = fs::read_symlink(name, ec);
    if (ec || to.is_absolute()) return to;
    // A relative link is read from the folder that holds it: /a/b pointing to ../c gives /a/../c.
    return name.parent_path() / to;
}

}  // namespace

fs::path followed_name(const fs::path& name)
{
    fs::path p = name;
    // The bound ends a ring of links, which would otherwise be followed for ever; the last name
    // reached is then returned.
    for (int i = 0; i < max_links; ++i) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
        const fs::path to = next_link(p, ec);
        if (ec) break;
        p = to;
    }
    return p;
}

fs::path placed_name(const fs::path& name)
{
    const fs::path target = followed_name(name);
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    const fs::path real = fs::canonical(folder, ec);
    return ec ? target : real / target.filename();
}

int descriptor_named(const std::string& name)
{
    if (name.empty()) return -1;
    fs::path p = name;
    for (int i = 0; i < max_links; ++i) {
        // Tested before the next link is read: on Linux /proc/self/fd/1 is itself a link, and
        // following it would lose the descriptor.
        if (const int fd = descriptor_of(p); fd >= 0) return fd;
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
        const fs::path to = next_link(p, ec);
        if (ec) break;
        p = to;
    }
    return -1;
}

bool same_file(const std::string& a, const std::string& b)
{
    // Two names of one descriptor are one stream ("-" and /dev/stdout).
    const int da = descriptor_named(a), db = descriptor_named(b);
    if (da >= 0 && da == db) return true;
    // A descriptor is the file it is connected to (standard output
    // redirected to a file is that file).
    if (da >= 0 || db >= 0) {
        const std::optional<file_identity> ia =
            da >= 0 ? regular_file_of(da) : regular_file_named(a);
        const std::optional<file_identity> ib =
            db >= 0 ? regular_file_of(db) : regular_file_named(b);
        return ia && ib && *ia == *ib;
    }
    std::error_code ec;
    const fs::file_status sa = fs::status(a, ec);
    const fs::file_status sb = fs::status(b, ec);
    const bool ea = fs::exists(sa), eb = fs::exists(sb);
    if (ea && eb) {
        return fs::is_regular_file(sa) && fs::is_regular_file(sb) && fs::equivalent(a, b, ec) &&
               !ec;
    }
    if (ea || eb) return false;
    // Neither exists yet: one folder (a bind mount or a link to a folder is
    // the same folder) and one name in it.
    const fs::path fa = followed_name(a), fb = followed_name(b);
    // An empty last name, as in a name that ends with a slash, never matches.
    if (fa.filename() != fb.filename() || fa.filename().empty()) return false;
    const fs::path pa = fa.parent_path().empty() ? fs::path(".") : fa.parent_path();
    const fs::path pb = fb.parent_path().empty() ? fs::path(".") : fb.parent_path();
    return fs::equivalent(pa, pb, ec) && !ec;
}

}  // namespace zarbet
