// Every layout that import reads has a fixture under tests/data/import: a
// table, the arguments of its import ("args") and, under hand/, a metadata
// and a raw file written by hand for the same data. The run on what import
// wrote warns nothing and gives the met file of the hand-written files,
// every value within the last decimal of its field (the unit round trip).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"

using namespace zarbet_test;

namespace {

std::vector<std::string> fixture_names()
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(data_path("import"))) {
        if (fs::exists(e.path() / "hand")) names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void copy_files(const fs::path& from, const fs::path& to)
{
    for (const auto& e : fs::directory_iterator(from)) {
        if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename());
    }
}

fs::path met_file_in(const fs::path& dir)
{
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() == ".met") return e.path();
    }
    return {};
}

std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// Two met files alike: the same lines and words; numbers within 1.5 units
// of their last printed decimal.
void expect_same_met(const std::string& got, const std::string& want)
{
    std::istringstream a(got), b(want);
    std::string la, lb;
    int line = 0;
    while (true) {
        const bool more_a = static_cast<bool>(std::getline(a, la));
        const bool more_b = static_cast<bool>(std::getline(b, lb));
        ASSERT_EQ(more_a, more_b) << "line counts differ after line " << line;
        if (!more_a) return;
        ++line;
        const std::vector<std::string> wa = words(la), wb = words(lb);
        ASSERT_EQ(wa.size(), wb.size()) << "line " << line;
        for (std::size_t k = 0; k < wa.size(); ++k) {
            if (wa[k] == wb[k]) continue;
            char* end_a = nullptr;
            char* end_b = nullptr;
            const double x = std::strtod(wa[k].c_str(), &end_a);
            const double y = std::strtod(wb[k].c_str(), &end_b);
            const std::size_t dot = wa[k].find('.');
            const int decimals =
                dot == std::string::npos ? 0 : static_cast<int>(wa[k].size() - dot - 1);
            EXPECT_TRUE(*end_a == '\0' && *end_b == '\0' &&
                        std::fabs(x - y) <= 1.5 * std::pow(10.0, -decimals))
                << "line " << line << ", field " << k + 1 << ": " << wa[k] << " against " << wb[k];
        }
    }
}

class ImportFixture : public testing::TestWithParam<std::string> {};

TEST_P(ImportFixture, RunOnTheImportEqualsTheRunOnHandWrittenFiles)
{
    const fs::path src = data_path("import") / GetParam();
    temp_dir imported, hand;
    copy_files(src, imported.path());
    copy_files(src / "hand", hand.path());
    std::string args = read_file(src / "args");
    while (!args.empty() && (args.back() == '\n' || args.back() == '\r')) args.pop_back();

    const run_result im = run_zarbet(imported.path(), "import " + args);
    ASSERT_EQ(im.status, 0) << im.err;
    EXPECT_EQ(im.err, "");  // clean data: no finding
    const run_result run = run_zarbet(imported.path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(without_summary(run.err), "");  // and the run warns nothing
    const run_result by_hand = run_zarbet(hand.path());
    ASSERT_EQ(by_hand.status, 0) << by_hand.out << by_hand.err;
    expect_same_met(read_file(met_file_in(imported.path())), read_file(met_file_in(hand.path())));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ImportFixture, testing::ValuesIn(fixture_names()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
