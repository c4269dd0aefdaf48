// The progress line on standard error: positions done of all and records
// per second, shown while a run lasts more than about a second and only
// when standard error is a terminal; cleared at the end.
#pragma once

#include <chrono>

#include "common/diagnostics.hpp"

namespace zarbet {

class progress_line {
public:
    // Shown on diag's terminal, only when enabled and standard error is a
    // terminal.
    progress_line(diagnostics& diag, bool enabled, int positions);
    ~progress_line();
    progress_line(const progress_line&) = delete;
    progress_line& operator=(const progress_line&) = delete;

    // After each position: one clock reading unless the line is off.
    void position_done(int done, long long records);
    // Removes the line.
    void clear() noexcept;

private:
    using clock = std::chrono::steady_clock;
    diagnostics* diag_;
    bool on_ = false;
    int positions_ = 0;
    clock::time_point start_, last_;
};

}  // namespace zarbet
