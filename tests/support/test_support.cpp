/*
 * Gives the tests scratch folders, runs of the program under test, and edited copies of its error
 * text. A run goes either through the shell, which blocks until the command ends, or through a
 * forked child that a test can signal and inspect while it works. Both kinds send the two output
 * streams to hidden files in the run's folder, read them back into a run_result and delete them.
 * The functions at the end are pure string edits, so that one expected text can serve runs whose
 * error output differs only in a notice, a summary or a log note.
 */
#include "test_support.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>
#endif

namespace zarbet_test {

temp_dir::temp_dir()
{
    // The counter keeps names apart between threads of one process; the random number and the
    // clock do so between test processes running side by side.
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p =
            fs::temp_directory_path() / ("zarbet-test-" + std::to_string(rd()) + "-" +
                                         std::to_string(stamp) + "-" + std::to_string(counter++));
        // create_directory returns false when the folder already exists, so a name in use leads to
        // another attempt instead of a shared folder.
        if (fs::create_directory(p)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

temp_dir::~temp_dir()
{
    // The error_code overloads keep the destructor from throwing. The owner's rights come back
    // first, since a test may have made the folder read-only and its entries could not be removed
    // then.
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

long long met_block_count(const std::string& met)
{
    long long n = 0;
    std::size_t at = 0;
    while (at < met.size()) {
        const std::size_t end = met.find('\n', at);
        const std::string line = met.substr(at, end - at);
        // Only a line of exactly 87 characters with 34 right-aligned in its seventh to tenth
        // columns counts. A last line without a newline is examined too.
        if (line.size() == 87 && line.substr(6, 4) == "  34") ++n;
        at = end == std::string::npos ? met.size() : end + 1;
    }
    return n;
}

run_result run_shell(const fs::path& dir, const std::string& command)
{
    const fs::path out = dir / ".stdout";
    const fs::path err = dir / ".stderr";
    const std::string cmd = "cd \"" + dir.string() + "\" && export ZARBET=\"" ZARBET_EXE "\" && " +
                            command + " >\"" + out.string() + "\" 2>\"" + err.string() +
                            "\" </dev/null";
    const int rc = std::system(cmd.c_str());
    run_result r;
#if defined(__unix__) || defined(__APPLE__)
    // A status of -1 means that the shell did not exit normally, so it can't be confused with an
    // exit code, which is 0 to 255.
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

run_result run_zarbet(const fs::path& dir, const std::string& args)
{
    return run_shell(dir, "\"" ZARBET_EXE "\" " + args);
}

void copy_run_inputs(const fs::path& from, const fs::path& to, bool earlier_output)
{
    std::vector<std::string> lines;
    std::istringstream control(read_file(from / "weather.inp"));
    for (std::string line; std::getline(control, line);) {
        // For a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line
        // is erased. The empty entry still holds its place, because the lines below are picked by
        // position.
        line.erase(line.find_last_not_of(" \t\r") + 1);
        lines.push_back(line);
    }
    std::vector<std::string> names{"weather.inp"};
    for (std::size_t i = 0; i < 2 && i < lines.size(); ++i) names.push_back(lines[i]);
    if (earlier_output && lines.size() > 2) names.push_back(lines[2]);
    // The fifth line names an input only when the fourth reads as 1.
    if (lines.size() > 4 && std::atoi(lines[3].c_str()) == 1) names.push_back(lines[4]);
    for (const std::string& name : names) {
        // Files already in the target stay as they are, so a test can put its own version there
        // before the copy.
        if (name.empty() || !fs::is_regular_file(from / name) || fs::exists(to / name)) continue;
        fs::copy_file(from / name, to / name);
    }
}

void copy_example(const std::string& name, const fs::path& dir)
{
    copy_run_inputs(fs::path(ZARBET_EXAMPLES) / name, dir);
}

fs::path data_path(const std::string& rel)
{
    return fs::path(ZARBET_TEST_DATA) / rel;
}

bool wait_until(const std::function<bool()>& ready, int timeout_ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!ready()) {
        // One last check after the deadline catches a condition that came true during the final
        // sleep.
        if (std::chrono::steady_clock::now() > until) return ready();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

#if defined(__unix__) || defined(__APPLE__)

background_run::background_run(const fs::path& dir, const run_options& options)
{
    static std::atomic<unsigned> counter{0};
    const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(counter++);
    out_ = dir / (".stdout-" + tag);
    err_ = dir / (".stderr-" + tag);
    // The argument strings must be complete before argv takes pointers into them, and all of this
    // is built before the fork, so the child need not allocate.
    std::vector<std::string> argv_text{"zarbet"};
    argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string dir_text = dir.string(), out_text = out_.string(), err_text = err_.string();
    pid_ = ::fork();
    if (pid_ != 0) return;
    // The child: only calls that are safe after fork.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(sig, SIG_DFL);
    // Ignored signals stay ignored across execv, so the program starts with them off. This follows
    // the reset to defaults, which would otherwise undo it.
    for (int sig : options.ignored) std::signal(sig, SIG_IGN);
    if (::chdir(dir_text.c_str()) != 0) ::_exit(126);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // A limit of 0 means none. The address space limit is inherited through execv and so binds the
    // program itself.
    if (options.limit_bytes != 0) {
        const rlimit lim{options.limit_bytes, options.limit_bytes};
        if (::setrlimit(RLIMIT_AS, &lim) != 0) ::_exit(126);
    }
    ::execv(ZARBET_EXE, argv.data());
    ::_exit(127);
}

background_run::~background_run()
{
    // After wait() pid_ is -1, so only a child not yet collected is killed and reaped here.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        (void)wait();
    }
}

void background_run::send(int sig) const
{
    if (pid_ > 0) ::kill(pid_, sig);
}

bool background_run::holds_open(const std::string& file_name) const
{
    std::error_code ec;
    const fs::path fds = fs::path("/proc") / std::to_string(pid_) / "fd";
    for (fs::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code lets the walk go on when a descriptor closes between being listed
        // and being read.
        std::error_code lec;
        if (fs::read_symlink(it->path(), lec).filename() == file_name) return true;
    }
    return false;
}

run_result background_run::wait()
{
    run_result r;
    int st = 0;
    if (pid_ > 0 && ::waitpid(pid_, &st, 0) == pid_)
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    // Forgetting the pid keeps send() and the destructor from signalling a number the system may
    // have given to another process.
    pid_ = -1;
    r.out = read_file(out_);
    r.err = read_file(err_);
    std::error_code ec;
    fs::remove(out_, ec);
    fs::remove(err_, ec);
    return r;
}

bool running_as_root()
{
    return ::geteuid() == 0;
}

#endif

std::string with_failed_log(const std::string& err, const std::string& log)
{
    const std::string note = "the log up to the stop is in '" + log + "'";
    // The stop's text follows the warnings printed before it.
    std::size_t at = 0;
    while (err.compare(at, 17, "zarbet: warning: ") == 0 &&
           err.find('\n', at) != std::string::npos) {
        at = err.find('\n', at) + 1;
    }
    const std::string warnings = err.substr(0, at), stop = err.substr(at);
    // With no stop message, or only a hint, the note gets its own line ahead of the hint.
    // Otherwise it joins the first line of the stop: "zarbet: bad\n" with log "a.log" becomes
    // "zarbet: bad; the log up to the stop is in 'a.log'\n".
    if (stop.empty() || stop.starts_with("zarbet: hint: ")) {
        return warnings + "zarbet: " + note + "\n" + stop;
    }
    const std::size_t end = stop.find('\n');
    if (end == std::string::npos) return warnings + stop + "; " + note;
    return warnings + stop.substr(0, end) + "; " + note + stop.substr(end);
}

std::string without_thread_notice(const std::string& err)
{
    constexpr std::string_view notice = "zarbet: warning: -j ";
    if (!err.starts_with(notice)) return err;
    const std::size_t end = err.find('\n');
    return end == std::string::npos ? std::string() : err.substr(end + 1);
}

std::string without_summary(const std::string& err)
{
    // The search starts at the second to last character to step over the closing newline; "a\nb\n"
    // has size 4, so it starts at 2 and finds the newline at 1, and the last line begins at 2.
    std::string e = err;
    // The count of the warnings, the last line.
    const std::size_t last = e.rfind('\n', e.size() >= 2 ? e.size() - 2 : 0);
    const std::size_t from = last == std::string::npos ? 0 : last + 1;
    if (e.compare(from, 8, "zarbet: ") == 0 &&
        e.find(" (see above); --strict makes ", from) != std::string::npos) {
        e.erase(from);
    }
    const std::string head = "zarbet: summary:";
    const std::size_t at = e.rfind(head);
    // The summary counts only at the start of a line, and everything from there on is dropped.
    if (at == std::string::npos || (at != 0 && e[at - 1] != '\n')) return e;
    return e.substr(0, at);
}

}  // namespace zarbet_test
