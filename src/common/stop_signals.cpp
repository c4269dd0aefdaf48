#include "common/stop_signals.hpp"

#include <atomic>
#include <csignal>

namespace zarbet {

namespace {

// The flag the handlers raise: a signal handler receives nothing but the
// signal's number.
std::atomic<stop_flag*> raised_flag{nullptr};
static_assert(std::atomic<stop_flag*>::is_always_lock_free);

void record_stop_signal(int sig)
{
    if (stop_flag* f = raised_flag.load()) f->raise(sig);
    std::signal(sig, SIG_DFL);
}

void catch_unless_ignored(int sig) noexcept
{
    if (std::signal(sig, record_stop_signal) == SIG_IGN) std::signal(sig, SIG_IGN);
}

}  // namespace

stop_signals::stop_signals(stop_flag& stop) noexcept
{
    raised_flag.store(&stop);
    catch_unless_ignored(SIGINT);
    catch_unless_ignored(SIGTERM);
#ifdef SIGHUP
    catch_unless_ignored(SIGHUP);
#endif
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

stop_signals::~stop_signals()
{
    raised_flag.store(nullptr);
}

}  // namespace zarbet
