// The files a run keeps open from the first data position to the last. The
// driver owns them; each stage continues where the previous call stopped.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/record_sink.hpp"
#include "common/replaced_raw.hpp"
#include "common/run_stop.hpp"
#include "common/text_io.hpp"

namespace zarbet {

struct run_files {
    text_reader* raw = nullptr;      // raw met file
    text_writer* log = nullptr;      // inference log "met_inferred.out"
    text_reader* initmet = nullptr;  // earlier output file, initmet mode only
    // Where the blocks go: the met file and whatever else keeps them (the
    // provenance rows and counts, the NetCDF columns), behind one fan-out.
    record_sink* blocks = nullptr;
    replaced_raws* replaced = nullptr;  // keeps the raw values ingestion replaces
};

// Notices on standard output that do not stop the run. Standard output that
// cannot be written is a write error, as any output file is.
inline void console_write(std::string_view s)
{
    errno = 0;
    if (std::fwrite(s.data(), 1, s.size(), stdout) != s.size() || std::fflush(stdout) != 0) {
        const int err = errno != 0 ? errno : EIO;
        std::clearerr(stdout);
        stop_with_error(std::string("cannot write standard output: ") + std::strerror(err));
    }
}

// The same, for the stop messages, whose run ends with status 1 anyway.
inline void console_write_unchecked(std::string_view s) noexcept
{
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fflush(stdout);
}

}  // namespace zarbet
