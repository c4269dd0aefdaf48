// Whether a signal asked the run to stop. The run owns one flag; the signal
// handlers (driver/stop_signals.*) raise it, and the readers and writers of
// the run poll it where the run can stop cleanly: once per buffer and per
// data position, so that it costs nothing per value.
#pragma once

#include <atomic>

#include "common/run_stop.hpp"

namespace zarbet {

class stop_flag {
public:
    // Safe in a signal handler and from any thread.
    void raise(int sig) noexcept { sig_.store(sig, std::memory_order_relaxed); }
    // The signal's number, 0 while none asked.
    [[nodiscard]] int signal() const noexcept { return sig_.load(std::memory_order_relaxed); }
    // Stops the run when a signal asked for it.
    void stop_if_raised() const
    {
        const int sig = signal();
        if (sig != 0) stop_on_signal(sig);
    }

private:
    static_assert(std::atomic<int>::is_always_lock_free, "raised from a signal handler");
    std::atomic<int> sig_{0};
};

}  // namespace zarbet
