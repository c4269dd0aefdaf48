// A whole run in initmet mode: fixed metadata and raw files (two stations,
// day 45 of 2006, hourly) continue an arbitrary earlier met file.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    zarbet_fuzz::init(argc, argv, "fuzz_initmet");
    zarbet_fuzz::put("weather.inp", zarbet_fuzz::control_initmet);
    zarbet_fuzz::put("site.mta", zarbet_fuzz::fixed_file("all_columns.mta"));
    zarbet_fuzz::put("raw.txt", zarbet_fuzz::fixed_file("two_stations_raw.txt"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zarbet_fuzz::put("earlier.met", data, size);
    zarbet_fuzz::run_and_check("earlier.met");
    return 0;
}
