// The warning sink: its line format, quiet and strict mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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

// A position's warnings are held in its value, printed or for the page
// only, and printed when the run gives them out, as the run's own would
// be; the page's list of the run's warnings keeps those outside any
// position, under -q too.
TEST(WarningSink, APositionHoldsItsWarningsForTheRunToGiveOut)
{
    struct settings_case {
        zarbet::warning_settings settings;
        std::size_t held;  // warnings in the position's value
        std::size_t run_listed;
    };
    const settings_case cases[] = {
        {{}, 2, 0},
        {{.listed = true}, 3, 1},
        {{.quiet = true}, 0, 0},
        {{.quiet = true, .listed = true}, 3, 1},
    };
    for (const settings_case& c : cases) {
        zarbet::diagnostics run(c.settings);
        std::vector<zarbet::held_warning> held;
        zarbet::diagnostics position(c.settings, held);
        const std::string err = stderr_of([&] {
            run.warn("site.mta", 0, "of the run");
            position.warn("raw.txt", 4, "first");
            position.warn_unprinted("raw.txt", 0, "the same again");
            position.warn("raw.txt", 0, "second");
            EXPECT_EQ(held.size(), c.held);
            run.give_out(held);
        });
        const bool loud = !c.settings.quiet;
        EXPECT_EQ(err, loud ? "zarbet: warning: site.mta: of the run\n"
                              "zarbet: warning: raw.txt, line 4: first\n"
                              "zarbet: warning: raw.txt: second\n"
                            : "");
        EXPECT_EQ(run.run_warnings().size(), c.run_listed);
        if (c.held == 3) {
            EXPECT_FALSE(held[1].printed);
            EXPECT_EQ(held[1].where, "raw.txt: the same again");
        }
        EXPECT_EQ(run.count_line().empty(), !loud);
    }
}
}  // namespace
