// Metadata translation of an arbitrary metadata file: datatrans either
// returns a configuration or stops the run with a run_stop.
#include <cstddef>
#include <cstdint>

#include "common/diagnostics.hpp"
#include "common/run_stop.hpp"
#include "common/text_io.hpp"
#include "fuzz_support.hpp"
#include "metadata/datatrans.hpp"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    zarbet_fuzz::init(argc, argv, "fuzz_metadata");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zarbet_fuzz::put("site.mta", data, size);
    zarbet::text_reader meta("metadata file", zarbet_fuzz::path_of("site.mta"));
    if (meta.open() != 0) zarbet_fuzz::violation("cannot open the metadata file");
    int nhrd_lines = -1;
    int nsubhrd_lines = -1;
    try {
        zarbet::diagnostics diag;
        (void)zarbet::datatrans(nhrd_lines, nsubhrd_lines, meta, diag);
    } catch (const zarbet::run_stop& stop) {
        if (stop.stdout_text().empty() && stop.stderr_text().empty()) {
            zarbet_fuzz::violation("a stop without a message");
        }
        return 0;
    }
    // Both counts are two-character fields.
    if (nhrd_lines < -9 || nhrd_lines > 99 || nsubhrd_lines < -9 || nsubhrd_lines > 99) {
        zarbet_fuzz::violation("header-line count beyond its field");
    }
    return 0;
}
