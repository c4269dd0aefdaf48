// The one place a program's run stops: the body of a main function runs
// here, and whatever ends it early becomes the exit status.
#pragma once

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "common/run_files.hpp"
#include "common/run_stop.hpp"

namespace zarbet {

// Runs body (which returns the exit status). A stop prints its texts and
// returns its status; running out of memory or another error prints
// "NAME: ..." on standard error and returns 1. stop_note: what the run's
// cleanup found to say once it stopped (where it kept a file), added to the
// stop's line on standard error, or given a line of its own before a hint
// or when the stop has no line there.
template <class Body>
int guarded_main(std::string_view name, Body&& body, const std::string* stop_note = nullptr)
{
    const std::string prefix(name);
    const bool noted = stop_note != nullptr;
    // Ends a line begun on standard error (started) with the note, or gives
    // the note a line of its own; nothing is allocated here.
    const auto end_line = [&](bool started) {
        if (!noted || stop_note->empty()) {
            if (started) std::fputc('\n', stderr);
            return;
        }
        if (started) {
            std::fputs("; ", stderr);
        } else {
            std::fprintf(stderr, "%s: ", prefix.c_str());
        }
        std::fputs(stop_note->c_str(), stderr);
        std::fputc('\n', stderr);
    };
    try {
        return body();
    } catch (const run_stop& stop) {
        console_write_unchecked(stop.stdout_text());
        // The stop's own line is the first, unless the text is a hint only.
        const std::string& text = stop.stderr_text();
        const bool hint_only = text.starts_with(prefix + ": hint: ");
        const std::size_t first_end = hint_only ? 0 : std::min(text.find('\n'), text.size());
        // A line of the shared code names the program "zarbet"; under
        // another name (zarbet import) it carries that one.
        constexpr std::string_view shared = "zarbet: ";
        std::size_t from = 0;
        if (first_end > 0 && text.starts_with(shared) && prefix != "zarbet") {
            std::fprintf(stderr, "%s: ", prefix.c_str());
            from = shared.size();
        }
        std::fwrite(text.data() + from, 1, first_end - from, stderr);
        end_line(first_end > 0);
        if (first_end < text.size()) {
            std::fputs(text.c_str() + first_end + (hint_only ? 0 : 1), stderr);
            std::fputc('\n', stderr);
        }
        return stop.exit_status();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory", prefix.c_str());
        end_line(true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s", prefix.c_str(), e.what());
        end_line(true);
    }
    return 1;
}

}  // namespace zarbet
