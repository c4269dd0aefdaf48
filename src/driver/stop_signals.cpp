/*
 * Swaps the process-wide action of each stop signal and leaves SIGPIPE ignored, whatever it was
 * before.
 */
#include "driver/stop_signals.hpp"

#include <csignal>

#include "common/met_global.hpp"

namespace zarbet {

namespace {

void record_stop_signal(int sig)
{
    met_global.stop_signal = sig;
    std::signal(sig, SIG_DFL);
}

void catch_unless_ignored(int sig) noexcept
{
    // signal() returns the action it replaced, which is how an ignored signal is noticed and put
    // back.
    if (std::signal(sig, record_stop_signal) == SIG_IGN) std::signal(sig, SIG_IGN);
}

}  // namespace

void install_stop_signals() noexcept
{
    catch_unless_ignored(SIGINT);
    catch_unless_ignored(SIGTERM);
#ifdef SIGHUP
    catch_unless_ignored(SIGHUP);
#endif
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace zarbet
