// Warnings on standard error about likely mistakes in the input: one line
// each, "zarbet: warning: FILE, line N: ...". They never change standard
// output, the log or the met file. Quiet mode drops them; strict mode turns
// the first one into a stop of the run.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarbet {

// A warning given while a data position is computed: it belongs to the
// position's value, and the run gives it out when it writes the position.
struct held_warning {
    std::string where;    // "FILE, line N: text"
    bool printed = true;  // false: for the page only
};

// How warnings are handled; set from the command line.
struct warning_settings {
    bool quiet = false;   // -q, --quiet: no warnings
    bool strict = false;  // --strict: the first warning stops the run
    // The quick-look page lists them: they are composed under -q too.
    bool listed = false;
    // What opens each line: "zarbet: warning: ...", "zarbet import: ...".
    std::string_view program = "zarbet";
};

// Standard error of one run: its warnings and the progress line that shares
// the terminal with them. The run owns one and hands it to the stages that
// warn; each data position is computed with one of its own, which holds
// the position's warnings for the run's to give out in position order.
class diagnostics {
public:
    diagnostics() = default;
    explicit diagnostics(warning_settings settings) noexcept : settings_(settings) {}
    // A position's: warns as the run's would (--strict stops at the first
    // warning), into held.
    diagnostics(warning_settings settings, std::vector<held_warning>& held) noexcept
        : settings_(settings), held_(&held)
    {
    }

    [[nodiscard]] const warning_settings& settings() const noexcept { return settings_; }

    // Gives out the warnings of a position, as warn and warn_unprinted
    // would have.
    void give_out(std::span<const held_warning> held);

    // Whether warnings are printed, listed or stop the run: callers skip
    // the work of composing a message nobody reads.
    [[nodiscard]] bool wanted() const noexcept
    {
        return settings_.strict || !settings_.quiet || settings_.listed;
    }

    // Reports one warning about FILE at line N (0: the file as a whole).
    // With --strict it stops the run instead (exit status 1).
    void warn(std::string_view file, long line, std::string_view text);
    // A warning whose text names its place itself (or has none).
    void warn(std::string_view text);

    // A warning that standard error sums up in a count line instead of
    // printing it again (the same finding at a further position): only the
    // page, if any, lists it.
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

    // The warnings about the run as a whole (given outside any position),
    // as standard error shows them, kept when the page lists them.
    [[nodiscard]] const std::vector<std::string>& run_warnings() const noexcept
    {
        return run_warnings_;
    }

private:
    warning_settings settings_;
    // Characters of the progress line now on a terminal; 0: none is shown.
    int progress_width_ = 0;
    int told_ = 0;                               // warnings printed
    std::vector<held_warning>* held_ = nullptr;  // a position's
    std::vector<std::string> run_warnings_;
    void give(std::string where);  // held, stopped at or told
    void tell(const std::string& where, bool printed);
    void print(std::string msg);
};

}  // namespace zarbet
