// Shared by the fuzzing harnesses: a scratch folder for the files of a run,
// fixed inputs, and the checks that every whole run must pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarbet_fuzz {

// Once per process, from LLVMFuzzerInitialize: creates the scratch folder,
// sends standard output to /dev/null and, when the command line sets no
// -artifact_prefix, adds one for the folder the fuzzer was started in (the
// runs change the working folder, so a relative prefix would land in the
// scratch folder).
void init(int* argc, char*** argv, std::string_view harness);

// Files in the scratch folder.
void put(std::string_view name, std::string_view content);
void put(std::string_view name, const std::uint8_t* data, std::size_t size);
std::string get(std::string_view name);
std::string path_of(std::string_view name);

// Prints what went wrong and aborts, which libFuzzer reports as a crash.
[[noreturn]] void violation(std::string_view what, std::string_view detail = {});

// Runs zarbet on weather.inp in the scratch folder and checks what the run
// leaves: exit status 0 or 1, no temporary output file, an earlier output
// (out.met) kept byte for byte when the run stops, a well-formed met file
// with one block per data position and no NaN or infinity when it
// completes (an empty one when there is no data position), and the input
// named unchanged left as it was.
void run_and_check(std::string_view unchanged = {});

// Runs a program's entry (zarbet_main, import_main) with args (args[0]
// its name) in the scratch folder; returns its exit status.
int run_in_scratch(int (*entry)(int, char**), const std::vector<std::string>& args);

// Stops with a violation when a temporary file (".tmp-") is left in the
// scratch folder.
void check_no_temporary();

// Control file of the run: metadata site.mta, raw file raw.txt, output
// out.met; with initmet the earlier met file earlier.met is continued.
inline constexpr std::string_view control_new = "site.mta\nraw.txt\nout.met\n0\n0.2 0.5\n";
inline constexpr std::string_view control_initmet =
    "site.mta\nraw.txt\nout.met\n1\nearlier.met\n0.2 0.5\n";

// A file of fuzz/fixed (read from the source tree): all_columns.mta names
// all 36 columns, in station units, for two data positions of up to 48
// hourly records; two_stations_raw.txt holds stations 42 and 43, four
// records of 36 numbers each of day 45 of 2006, with missing values, commas
// and a record over two lines; earlier.met is the met file of those records
// one day earlier.
std::string fixed_file(std::string_view name);

}  // namespace zarbet_fuzz
