// Signals that ask a run to stop (interrupt, termination, hang-up) end it
// through the one stop path, so that the temporary output is removed.
#pragma once

namespace zarbet {

// Installs the handlers: each only records the signal in the shared state
// (the run polls it) and restores the default action, so that a second
// signal ends the process at once. A signal that was ignored when the run
// started (nohup) stays ignored. A write to a pipe whose reader went away
// then fails as a write error instead of ending the process silently.
void install_stop_signals() noexcept;

}  // namespace zarbet
