#include "test_support.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/wait.h>
#endif

namespace zarbet_test {

temp_dir::temp_dir()
{
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p =
            fs::temp_directory_path() / ("zarbet-test-" + std::to_string(rd()) + "-" +
                                         std::to_string(stamp) + "-" + std::to_string(counter++));
        if (fs::create_directory(p)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

temp_dir::~temp_dir()
{
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const fs::path& p, const std::string& content)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
}

run_result run_zarbet(const fs::path& dir, const std::string& args)
{
    const fs::path out = dir / ".stdout";
    const fs::path err = dir / ".stderr";
    const std::string cmd = "cd \"" + dir.string() + "\" && \"" ZARBET_EXE "\" " + args + " >\"" +
                            out.string() + "\" 2>\"" + err.string() + "\" </dev/null";
    const int rc = std::system(cmd.c_str());
    run_result r;
#if defined(__unix__) || defined(__APPLE__)
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
#else
    r.status = rc;
#endif
    r.out = read_file(out);
    r.err = read_file(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

fs::path data_path(const std::string& rel)
{
    return fs::path(ZARBET_TEST_DATA) / rel;
}

}  // namespace zarbet_test
