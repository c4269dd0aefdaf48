// The one place a program's run stops: the body of a main function runs
// here, and whatever ends it early becomes the exit status.
#pragma once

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
// "NAME: ..." on standard error and returns 1.
template <class Body>
int guarded_main(std::string_view name, Body&& body)
{
    const std::string prefix(name);
    try {
        return body();
    } catch (const run_stop& stop) {
        console_write_unchecked(stop.stdout_text());
        if (!stop.stderr_text().empty()) {
            // A line of the shared code names the program "zarbet"; under
            // another name (zarbet import) it carries that one.
            constexpr std::string_view shared = "zarbet: ";
            const std::string& line = stop.stderr_text();
            if (line.starts_with(shared) && prefix != "zarbet") {
                std::fprintf(stderr, "%s: %s\n", prefix.c_str(), line.c_str() + shared.size());
            } else {
                std::fputs(line.c_str(), stderr);
                std::fputc('\n', stderr);
            }
        }
        return stop.exit_status();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", prefix.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", prefix.c_str(), e.what());
    }
    return 1;
}

}  // namespace zarbet
