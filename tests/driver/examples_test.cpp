// Consistency of the examples: the continuation example continues exactly the
// met file that the hourly example produces.
#include <gtest/gtest.h>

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

}  // namespace
