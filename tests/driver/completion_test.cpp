// The bash completion installed with zarbet (doc/zarbet.bash-completion),
// run in bash against the option table that also makes --help: it offers
// every option, file names after an option whose value is a file and as
// the control file, and nothing after an option that takes a number.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "driver/options.hpp"
#include "test_support.hpp"

using namespace zarbet_test;

namespace {

// What the completion offers for the last of the words after "zarbet", in
// a folder that holds weather.inp and wide.met.
std::vector<std::string> complete(const std::vector<std::string>& words)
{
    temp_dir dir;
    write_file(dir / "weather.inp", "");
    write_file(dir / "wide.met", "");
    std::string script = "source \"" ZARBET_COMPLETION "\"\nCOMP_WORDS=(zarbet";
    for (const std::string& w : words) script += " '" + w + "'";
    script += ")\nCOMP_CWORD=" + std::to_string(words.size()) +
              "\n_zarbet\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    write_file(dir / ".complete.sh", script);
    const run_result r = run_shell(dir.path(), "bash .complete.sh");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> offered;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) offered.push_back(line);
    }
    std::sort(offered.begin(), offered.end());
    return offered;
}

std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST(BashCompletion, OffersEveryOptionOfTheTable)
{
    std::vector<std::string> longs, all;
    for (const zarbet::option_spec& o : zarbet::option_table) {
        longs.push_back("--" + std::string(o.long_name));
        all.push_back(longs.back());
        if (o.short_name != '\0') all.push_back(std::string("-") + o.short_name);
    }
    EXPECT_EQ(complete({"--"}), sorted(longs));
    EXPECT_EQ(complete({"-"}), sorted(all));
    EXPECT_EQ(complete({"--report-s"}), std::vector<std::string>{"--report-stations"});
}

// The word after each option: a file name for a FILE value (also after
// "--name="), nothing for any other value, the control file after a flag.
TEST(BashCompletion, CompletesTheValueEachOptionTakes)
{
    const std::vector<std::string> files{"weather.inp", "wide.met"};
    EXPECT_EQ(complete({"w"}), files);
    for (const zarbet::option_spec& o : zarbet::option_table) {
        const std::string name = "--" + std::string(o.long_name);
        SCOPED_TRACE(name);
        const std::vector<std::string> expected =
            o.value_name.empty() || o.value_name == "FILE" ? files : std::vector<std::string>{};
        EXPECT_EQ(complete({name, "w"}), expected);
        if (o.short_name != '\0') {
            EXPECT_EQ(complete({std::string("-") + o.short_name, "w"}), expected);
        }
        if (!o.value_name.empty()) {
            EXPECT_EQ(complete({name, "=", "w"}), expected);
            // Right after the '=': every file of the folder (dot files too).
            const std::vector<std::string> any = complete({name, "="});
            EXPECT_EQ(std::count(any.begin(), any.end(), "wide.met"), expected.empty() ? 0 : 1);
        }
    }
}

}  // namespace
