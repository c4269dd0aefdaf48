// Warnings on standard error about likely mistakes in the input: one line
// each, "zarbet: warning: FILE, line N: ...". They never change standard
// output, the log or the met file. Quiet mode drops them; strict mode turns
// the first one into a stop of the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarbet {

// Receives each warning as standard error shows it (one line, without its
// line end), also under -q: the quick-look page lists them per position.
class warning_capture {
public:
    virtual void warning(std::string_view line) = 0;

protected:
    warning_capture() = default;
    warning_capture(const warning_capture&) = default;
    warning_capture& operator=(const warning_capture&) = default;
    ~warning_capture() = default;
};

// A warning held for another diagnostics to give out (see holding()).
struct held_warning {
    std::string where;    // "FILE, line N: text"
    bool printed = true;  // false: for the capture only
};

// How warnings are handled; set from the command line.
struct warning_settings {
    bool quiet = false;   // -q, --quiet: no warnings
    bool strict = false;  // --strict: the first warning stops the run
    // What opens each line: "zarbet: warning: ...", "zarbet import: ...".
    std::string_view program = "zarbet";
};

// Standard error of one run: its warnings and the progress line that shares
// the terminal with them. The run owns one and hands it to the stages that
// warn.
class diagnostics {
public:
    diagnostics() = default;
    explicit diagnostics(warning_settings settings) noexcept : settings_(settings) {}

    [[nodiscard]] const warning_settings& settings() const noexcept { return settings_; }

    // One that warns as this one would (--strict stops at the first
    // warning), but holds the warnings in held instead of giving them out:
    // a worker thread computes a data position with it, and the writer
    // gives them out with give_out in position order.
    [[nodiscard]] diagnostics holding(std::vector<held_warning>& held) const noexcept
    {
        diagnostics d(settings_);
        d.held_ = &held;
        d.captured_ = capture_ != nullptr;
        return d;
    }
    // Gives out warnings held by a holding() copy, as warn and
    // warn_unprinted would have.
    void give_out(const std::vector<held_warning>& held);

    // Whether warnings are printed, captured or stop the run: callers skip
    // the work of composing a message nobody reads.
    [[nodiscard]] bool wanted() const noexcept
    {
        return settings_.strict || !settings_.quiet || capture_ != nullptr || captured_;
    }

    // Hands every warning to capture as well (nullptr: to nobody).
    void set_capture(warning_capture* capture) noexcept { capture_ = capture; }

    // Reports one warning about FILE at line N (0: the file as a whole).
    // With --strict it stops the run instead (exit status 1).
    void warn(std::string_view file, long line, std::string_view text);
    // A warning whose text names its place itself (or has none).
    void warn(std::string_view text);

    // A warning that standard error sums up in a count line instead of
    // printing it again (the same finding at a further position): only the
    // capture, if any, receives it.
    void warn_unprinted(std::string_view file, long line, std::string_view text);

    // Shows line (which starts with '\r') as the progress line, covering the
    // rest of a longer one shown before.
    void show_progress(std::string line);

    // Removes the progress line from the terminal, when one is shown, so
    // that a message starts on a clean line.
    void clear_progress_line() noexcept;

    // The line that ends the standard error of a run that printed warnings:
    // "zarbet: N warnings (see above); --strict makes them errors"; empty
    // when none was printed.
    [[nodiscard]] std::string count_line() const;

private:
    warning_settings settings_;
    // Characters of the progress line now on a terminal; 0: none is shown.
    int progress_width_ = 0;
    warning_capture* capture_ = nullptr;         // set while a page is collected
    int told_ = 0;                               // warnings printed
    std::vector<held_warning>* held_ = nullptr;  // set in a holding() copy
    bool captured_ = false;                      // a holding() copy of one with a capture
    void tell(const std::string& where);
    void give(std::string where);  // held, stopped at or told
};

}  // namespace zarbet
