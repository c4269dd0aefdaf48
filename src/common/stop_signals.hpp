// Signals that ask a run to stop (interrupt, termination, hang-up) end it
// through the one stop path, so that the temporary output is removed.
#pragma once

#include "common/stop_flag.hpp"

namespace zarbet {

// While it lives, the handlers raise stop: each only records the signal
// (the run polls the flag) and restores the default action, so that a
// second signal ends the process at once. A signal that was ignored when
// the run started (nohup) stays ignored. A write to a pipe whose reader
// went away then fails as a write error instead of ending the process
// silently. One at a time: a handler has no other way to its flag than a
// pointer of its own file.
class stop_signals {
public:
    explicit stop_signals(stop_flag& stop) noexcept;
    ~stop_signals();
    stop_signals(const stop_signals&) = delete;
    stop_signals& operator=(const stop_signals&) = delete;
};

}  // namespace zarbet
