// How an import stops: status 2 for what the tables do not tell (the line
// names the option that supplies it), status 1 for anything else; and
// the opening of a table, which every pass over it shares.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "common/run_stop.hpp"
#include "common/text.hpp"
#include "common/text_io.hpp"

namespace zarbet::import {

[[noreturn]] inline void cannot_tell(const std::string& line)
{
    throw run_stop({}, "zarbet import: " + line, 2);
}

[[noreturn]] inline void stop_import(const std::string& line)
{
    throw run_stop({}, "zarbet import: " + line, 1);
}

// Opens a table for a pass over it; a table that cannot be opened stops.
inline void open_table(text_reader& in)
{
    if (const int err = in.open(); err != 0) {
        stop_import("cannot open the table " + quoted_text(in.path()) + ": " + std::strerror(err));
    }
}

}  // namespace zarbet::import
