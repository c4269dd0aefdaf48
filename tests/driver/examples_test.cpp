// Consistency of the examples: the continuation example continues exactly the
// met file that the hourly example produces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.hpp"

using namespace zarbet_test;

namespace {

TEST(Examples, ContinuationStartsFromTheHourlyOutput)
{
    const fs::path examples(ZARBET_EXAMPLES);
    const fs::path earlier = examples / "continuation" / "earlier.met";
    const fs::path hourly = examples / "hourly" / "expected" / "hourly.met";
    ASSERT_TRUE(fs::exists(earlier)) << earlier;
    ASSERT_TRUE(fs::exists(hourly)) << hourly;
    EXPECT_TRUE(read_file(earlier) == read_file(hourly))
        << "examples/continuation/earlier.met is not a copy of "
           "examples/hourly/expected/hourly.met; copy it again after regenerating the hourly "
           "example, then regenerate the continuation example";
}

// The tests copy an example's inputs, never what a run left beside them
// (scripts/run-example writes its met file and log into the example).
TEST(Examples, OnlyTheInputsOfARunAreCopied)
{
    temp_dir from;
    write_file(from / "weather.inp", "site.mta \nraw.txt\nout.met\n1\nearlier.met\n0.2 0.5\n");
    for (const char* name :
         {"site.mta", "raw.txt", "earlier.met", "out.met", "met_inferred.out", "page.html"}) {
        write_file(from / name, name);
    }
    for (const bool earlier_output : {false, true}) {
        temp_dir to;
        copy_run_inputs(from.path(), to.path(), earlier_output);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(to.path())) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        std::vector<std::string> inputs{"earlier.met", "raw.txt", "site.mta", "weather.inp"};
        if (earlier_output) inputs.insert(inputs.begin() + 1, "out.met");
        EXPECT_EQ(names, inputs);
    }
}

}  // namespace
