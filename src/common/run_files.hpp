// The files a run keeps open from the first data position to the last. The
// driver owns them; each stage continues where the previous call stopped.
#pragma once

#include <cstdio>
#include <string_view>

#include "common/block_tap.hpp"
#include "common/text_io.hpp"

namespace zarbet {

class provenance_out;  // output/provenance_out.hpp

struct run_files {
    text_reader* raw = nullptr;      // raw met file
    text_writer* log = nullptr;      // inference log "met_inferred.out"
    text_writer* out = nullptr;      // output met file
    text_reader* initmet = nullptr;  // earlier output file, initmet mode only
    // The codes of every record line written, counted and possibly written
    // out; none in a run that keeps no account of them.
    provenance_out* provenance = nullptr;
    block_tap* tap = nullptr;             // sees the blocks written to out, if set
    replacement_tap* replaced = nullptr;  // sees the raw values ingestion replaces
};

// Notices on standard output that do not stop the run.
inline void console_write(std::string_view s) noexcept
{
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fflush(stdout);
}

}  // namespace zarbet
