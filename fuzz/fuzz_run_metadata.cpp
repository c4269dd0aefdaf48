// A whole run on an arbitrary metadata file over a fixed raw file of two
// stations with 36 numbers per record.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    zarbet_fuzz::init(argc, argv, "fuzz_run_metadata");
    zarbet_fuzz::put("weather.inp", zarbet_fuzz::control_new);
    zarbet_fuzz::put("raw.txt", zarbet_fuzz::fixed_file("two_stations_raw.txt"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zarbet_fuzz::put("site.mta", data, size);
    zarbet_fuzz::run_and_check("site.mta");
    return 0;
}
