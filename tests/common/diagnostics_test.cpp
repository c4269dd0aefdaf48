// The warning sink: its line format, quiet and strict mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "common/diagnostics.hpp"
#include "common/run_stop.hpp"

namespace {

// Runs f with standard error going to a temporary file; returns what it wrote.
template <class F>
std::string stderr_of(F f)
{
    std::fflush(stderr);
    std::FILE* capture = std::tmpfile();
    EXPECT_NE(capture, nullptr);
    if (capture == nullptr) return {};
    const int saved = dup(2);
    dup2(fileno(capture), 2);
    f();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string out;
    std::rewind(capture);
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, capture)) > 0;) out.append(buf, n);
    std::fclose(capture);
    return out;
}

TEST(WarningSink, OneLineNamingFileAndLine)
{
    zarbet::diagnostics diag;
    struct line_case {
        long line;
        std::string expected;
    };
    const line_case cases[] = {
        {7, "zarbet: warning: site.mta, line 7: the text\n"},
        {0, "zarbet: warning: site.mta: the text\n"},
    };
    for (const line_case& c : cases) {
        EXPECT_EQ(stderr_of([&] { diag.warn("site.mta", c.line, "the text"); }), c.expected);
    }
}

TEST(WarningSink, QuietDropsAndStrictStops)
{
    zarbet::diagnostics quiet_diag({.quiet = true});
    EXPECT_FALSE(quiet_diag.wanted());
    EXPECT_EQ(stderr_of([&] { quiet_diag.warn("raw.txt", 3, "dropped"); }), "");

    // Strict wins over quiet: the warning is the run's stop.
    for (const bool quiet : {false, true}) {
        zarbet::diagnostics diag({.quiet = quiet, .strict = true});
        EXPECT_TRUE(diag.wanted());
        try {
            diag.warn("raw.txt", 3, "a doubtful line");
            ADD_FAILURE() << "no stop";
        } catch (const zarbet::run_stop& s) {
            EXPECT_EQ(s.exit_status(), 1);
            EXPECT_EQ(s.stdout_text(), "");
            EXPECT_EQ(s.stderr_text(),
                      "zarbet: error: raw.txt, line 3: a doubtful line (--strict)");
        }
    }
}

// A progress line on the terminal is blanked before a warning starts, and
// a shorter progress line covers the rest of a longer one.
TEST(WarningSink, ClearsTheProgressLineFirst)
{
    zarbet::diagnostics diag;
    EXPECT_EQ(stderr_of([&] {
                  diag.show_progress("\rabcde");
                  diag.warn("f", 1, "w");
                  diag.warn("f", 2, "w");
              }),
              "\rabcde\r     \rzarbet: warning: f, line 1: w\nzarbet: warning: f, line 2: w\n");
    EXPECT_EQ(stderr_of([&] {
                  diag.show_progress("\rabcde");
                  diag.show_progress("\rxy");
                  diag.clear_progress_line();
              }),
              "\rabcde\rxy   \r     \r");
}

}  // namespace
