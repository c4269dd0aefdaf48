// Warnings on standard error about likely mistakes in the input: one line
// each, "zarbet: warning: FILE, line N: ...". They never change standard
// output, the log or the met file. Quiet mode drops them; strict mode turns
// the first one into a stop of the run.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zarbet {

// How warnings are handled; set from the command line.
struct warning_settings {
    bool quiet = false;   // -q, --quiet: no warnings
    bool strict = false;  // --strict: the first warning stops the run
};

// Standard error of one run: its warnings and the progress line that shares
// the terminal with them. The run owns one and hands it to the stages that
// warn.
class diagnostics {
public:
    diagnostics() = default;
    explicit diagnostics(warning_settings settings) noexcept : settings_(settings) {}

    [[nodiscard]] const warning_settings& settings() const noexcept { return settings_; }

    // Whether warnings are printed or stop the run: callers skip the work of
    // composing a message nobody reads.
    [[nodiscard]] bool wanted() const noexcept { return settings_.strict || !settings_.quiet; }

    // Reports one warning about FILE at line N (0: the file as a whole).
    // With --strict it stops the run instead (exit status 1).
    void warn(std::string_view file, long line, std::string_view text);

    // Shows line (which starts with '\r') as the progress line, covering the
    // rest of a longer one shown before.
    void show_progress(std::string line);

    // Removes the progress line from the terminal, when one is shown, so
    // that a message starts on a clean line.
    void clear_progress_line() noexcept;

private:
    warning_settings settings_;
    // Characters of the progress line now on a terminal; 0: none is shown.
    int progress_width_ = 0;
};

// Levenshtein distance; fold_case compares letters without their case.
[[nodiscard]] std::size_t edit_distance(std::string_view a, std::string_view b,
                                        bool fold_case = false);

// The candidate nearest to word by edit distance (case folded); the first
// of equally near ones; empty when there are none.
[[nodiscard]] std::string_view nearest_word(std::string_view word,
                                            std::span<const std::string_view> candidates);

// The shortest text that reads back as v.
[[nodiscard]] std::string shortest_text(double v);

// s in single quotes.
[[nodiscard]] std::string quoted_text(std::string_view s);

}  // namespace zarbet
