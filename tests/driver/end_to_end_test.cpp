// Whole runs on small fixtures: every folder under tests/data/e2e, and every
// example under examples/, holds the inputs of a run (weather.inp and the
// files it names) and, under expected/, the files the run must produce byte
// for byte, its standard output ("stdout") and its exit status ("status", 0
// when absent). Each case runs on one thread and with the positions
// computed on 2 and 8 threads, which writes the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "test_support.hpp"

using namespace zarbet_test;

namespace {

// Case names: "fixture_<folder>" under tests/data/e2e, "example_<folder>"
// under examples.
std::vector<std::string> case_names()
{
    std::vector<std::string> names;
    for (const auto& [prefix, root] : {std::pair{"fixture_", data_path("e2e")},
                                       std::pair{"example_", fs::path(ZARBET_EXAMPLES)}}) {
        if (!fs::exists(root)) continue;
        for (const auto& e : fs::directory_iterator(root)) {
            if (e.is_directory() && fs::exists(e.path() / "expected")) {
                names.push_back(prefix + e.path().filename().string());
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

fs::path case_folder(const std::string& name)
{
    if (name.rfind("fixture_", 0) == 0) return data_path("e2e") / name.substr(8);
    return fs::path(ZARBET_EXAMPLES) / name.substr(8);
}

class EndToEnd : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(EndToEnd, OutputsMatch)
{
    const auto& [name_of_case, jobs] = GetParam();
    const fs::path src = case_folder(name_of_case);
    const fs::path expected = src / "expected";
    temp_dir dir;
    // A case that stops holds the earlier output that the stop must keep.
    copy_run_inputs(src, dir.path(), fs::exists(expected / "status"));
    std::vector<std::string> inputs;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        inputs.push_back(e.path().filename().string());
    }
    const run_result r = run_zarbet(dir.path(), jobs == 1 ? "" : "-j " + std::to_string(jobs));
    int status = 0;
    if (fs::exists(expected / "status")) status = std::stoi(read_file(expected / "status"));
    EXPECT_EQ(r.status, status) << r.out << r.err;
    EXPECT_EQ(r.out, fs::exists(expected / "stdout") ? read_file(expected / "stdout") : "");
    // The warnings, without the run summary and the count that end them.
    if (fs::exists(expected / "stderr")) {
        EXPECT_EQ(without_summary(without_thread_notice(r.err)), read_file(expected / "stderr"));
    }
    for (const auto& e : fs::directory_iterator(expected)) {
        const std::string name = e.path().filename().string();
        if (name == "status" || name == "stdout" || name == "stderr") continue;
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(dir / name)) << name << " was not written";
        EXPECT_EQ(read_file(dir / name), read_file(e.path()));
    }
    // Inputs, an earlier output among them, are left as they were.
    for (const std::string& name : inputs) {
        if (fs::exists(expected / name)) continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(read_file(dir / name), read_file(src / name)) << name << " was changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EndToEnd,
                         ::testing::Combine(::testing::ValuesIn(case_names()),
                                            ::testing::Values(1, 2, 8)),
                         [](const auto& p) {
                             const int jobs = std::get<1>(p.param);
                             return std::get<0>(p.param) +
                                    (jobs == 1 ? "" : "_on_" + std::to_string(jobs) + "_threads");
                         });

// The cases that complete and whose expected standard error names no
// warning.
std::vector<std::string> quiet_case_names()
{
    std::vector<std::string> names;
    for (const std::string& name : case_names()) {
        const fs::path expected = case_folder(name) / "expected";
        if (!fs::exists(expected / "status") && !fs::exists(expected / "stderr")) {
            names.push_back(name);
        }
    }
    return names;
}

// The examples are clean inputs: --strict lets them through. The fixtures
// hold odd values on purpose, but none of the mistakes of meaning zarbet
// warns about.
class NoMistakeOfMeaning : public ::testing::TestWithParam<std::string> {};

TEST_P(NoMistakeOfMeaning, IsWarnedAbout)
{
    temp_dir dir;
    copy_run_inputs(case_folder(GetParam()), dir.path());
    const bool example = GetParam().starts_with("example_");
    const run_result r = run_zarbet(dir.path(), example ? "--strict" : "");
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* meaning :
         {"probably wrong", "gauge total", "the records step by", "a single year line",
          "have the same sign", "swapped", "flipped", "is not after record", "hours after record",
          "minutes after record"}) {
        EXPECT_EQ(r.err.find(meaning), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, NoMistakeOfMeaning, ::testing::ValuesIn(quiet_case_names()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
