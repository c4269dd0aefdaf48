// A whole run on an arbitrary raw met file under a fixed metadata file that
// names all 36 columns for two data positions.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    zarbet_fuzz::init(argc, argv, "fuzz_run_raw");
    zarbet_fuzz::put("weather.inp", zarbet_fuzz::control_new);
    zarbet_fuzz::put("site.mta", zarbet_fuzz::fixed_file("all_columns.mta"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zarbet_fuzz::put("raw.txt", data, size);
    zarbet_fuzz::run_and_check("raw.txt");
    return 0;
}
