#include "driver/progress.hpp"

#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "common/met_global.hpp"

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

progress_line::progress_line(bool enabled, int positions)
    : on_(enabled && stderr_is_terminal()),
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
    if (now - start_ < first_after || now - last_ < every) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const long long rate = static_cast<long long>(static_cast<double>(records) / seconds);
    std::string line = "\rzarbet: position " + std::to_string(done) + " of " +
                       std::to_string(positions_) + ", " + std::to_string(rate) + " records/s";
    // Blanks cover the rest of a longer earlier line.
    const int width = static_cast<int>(line.size()) - 1;
    const int shown = met_global.warnings.progress_width;
    if (shown > width) line.append(static_cast<std::size_t>(shown - width), ' ');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    met_global.warnings.progress_width = width > shown ? width : shown;
}

void progress_line::clear() noexcept
{
    clear_progress_line();
}

}  // namespace zarbet
