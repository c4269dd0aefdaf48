// The one way a run stops early: thrown anywhere, caught only in main, which
// prints the texts, removes what the run must not leave behind and exits 1.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace zarbet {

class run_stop : public std::exception {
public:
    // to_stdout: the program's own stop message (lines, each ending in '\n');
    // to_stderr: a read or write error, one line without its '\n'.
    run_stop(std::string to_stdout, std::string to_stderr)
        : stdout_text_(std::move(to_stdout)), stderr_text_(std::move(to_stderr))
    {
    }

    [[nodiscard]] const char* what() const noexcept override
    {
        return stderr_text_.empty() ? stdout_text_.c_str() : stderr_text_.c_str();
    }
    [[nodiscard]] const std::string& stdout_text() const noexcept { return stdout_text_; }
    [[nodiscard]] const std::string& stderr_text() const noexcept { return stderr_text_; }

private:
    std::string stdout_text_;
    std::string stderr_text_;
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

}  // namespace zarbet
