// Whole runs on an arbitrary metadata file over a fixed raw file of two
// stations with 36 numbers per record: a new met file, then the
// continuation of a fixed earlier met file (the metadata's time step and
// columns decide how its gap is filled).
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    zarbet_fuzz::init(argc, argv, "fuzz_run_metadata");
    zarbet_fuzz::put("raw.txt", zarbet_fuzz::fixed_file("two_stations_raw.txt"));
    zarbet_fuzz::put("earlier.met", zarbet_fuzz::fixed_file("earlier.met"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zarbet_fuzz::put("site.mta", data, size);
    zarbet_fuzz::put("weather.inp", zarbet_fuzz::control_new);
    zarbet_fuzz::run_and_check("site.mta");
    zarbet_fuzz::put("weather.inp", zarbet_fuzz::control_initmet);
    zarbet_fuzz::run_and_check("earlier.met");
    return 0;
}
