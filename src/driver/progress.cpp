/*
 * Limits how often a position count and average rate reach the terminal: position_done drops calls
 * that come too early and passes the rest to the diagnostics object, which must outlive this one
 * because the destructor clears the line through it.
 */
#include "driver/progress.hpp"

#include <cstdio>
#include <string>
#include <utility>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace zarbet {

namespace {

bool stderr_is_terminal() noexcept
{
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) == 1;
#endif
}

constexpr auto first_after = std::chrono::seconds(1);
constexpr auto every = std::chrono::milliseconds(200);

}  // namespace

progress_line::progress_line(diagnostics& diag, bool enabled, int positions)
    : diag_(&diag),
      on_(enabled && stderr_is_terminal()),
      positions_(positions),
      start_(clock::now()),
      last_(start_)
{
}

progress_line::~progress_line()
{
    clear();
}

void progress_line::position_done(int done, long long records)
{
    if (!on_) return;
    const clock::time_point now = clock::now();
    // last_ starts equal to start_, so the first line waits a full second, which also keeps
    // seconds above zero in the division below.
    if (now - start_ < first_after || now - last_ < every) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const long long rate = static_cast<long long>(static_cast<double>(records) / seconds);
    // The carriage return starts the text at the left edge, over the previous line.
    std::string line = "\rzarbet: position " + std::to_string(done) + " of " +
                       std::to_string(positions_) + ", " + std::to_string(rate) + " records/s";
    diag_->show_progress(std::move(line));
}

void progress_line::clear() noexcept
{
    diag_->clear_progress_line();
}

}  // namespace zarbet
