// The one way a run stops early: thrown anywhere, caught only in main, which
// prints the texts, removes what the run must not leave behind and exits
// with the status the stop carries.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace zarbet {

class run_stop : public std::exception {
public:
    // to_stdout: the program's own stop message (lines, each ending in '\n');
    // to_stderr: a read or write error, one line without its '\n'.
    run_stop(std::string to_stdout, std::string to_stderr, int exit_status = 1)
        : stdout_text_(std::move(to_stdout)),
          stderr_text_(std::move(to_stderr)),
          exit_status_(exit_status)
    {
    }

    [[nodiscard]] const char* what() const noexcept override
    {
        return stderr_text_.empty() ? stdout_text_.c_str() : stderr_text_.c_str();
    }
    [[nodiscard]] const std::string& stdout_text() const noexcept { return stdout_text_; }
    [[nodiscard]] const std::string& stderr_text() const noexcept { return stderr_text_; }
    [[nodiscard]] int exit_status() const noexcept { return exit_status_; }

private:
    std::string stdout_text_;
    std::string stderr_text_;
    int exit_status_;
};

// A stop with the program's own message on standard output.
[[noreturn]] inline void stop_with_message(std::string lines)
{
    throw run_stop(std::move(lines), {});
}

// A stop with one error line on standard error ("zarbet: " is prefixed).
[[noreturn]] inline void stop_with_error(const std::string& line)
{
    throw run_stop({}, "zarbet: " + line);
}

// A signal asked the run to end: status 128 + its number, as a shell
// reports a process ended by that signal.
[[noreturn]] inline void stop_on_signal(int sig)
{
    throw run_stop({},
                   "zarbet: stopped by signal " + std::to_string(sig) +
                       "; an earlier output file is left as it was",
                   128 + sig);
}

}  // namespace zarbet
