// The bash completion installed with zarbet (doc/zarbet.bash-completion),
// run in bash against the option tables that also make the two --help
// texts (zarbet's and zarbet import's): it offers every option, file names
// after an option whose value is a file and as an operand, folder names
// after one whose value is a folder, and nothing after any other value.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "driver/options.hpp"
#include "import/import_options.hpp"
#include "test_support.hpp"

using namespace zarbet_test;

namespace {

using words = std::vector<std::string>;

words sorted(words v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// What the completion offers for the last of the words after "zarbet", in
// a folder that holds weather.inp, wide.met and the folder wdir.
words complete(const words& typed)
{
    temp_dir dir;
    write_file(dir / "weather.inp", "");
    write_file(dir / "wide.met", "");
    fs::create_directory(dir / "wdir");
    std::string script = "source \"" ZARBET_COMPLETION "\"\nCOMP_WORDS=(zarbet";
    for (const std::string& w : typed) script += " '" + w + "'";
    script += ")\nCOMP_CWORD=" + std::to_string(typed.size()) +
              "\n_zarbet\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    write_file(dir / ".complete.sh", script);
    const run_result r = run_shell(dir.path(), "bash .complete.sh");
    EXPECT_EQ(r.status, 0) << r.err;
    words offered;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) offered.push_back(line);
    }
    return sorted(offered);
}

const words files{"wdir", "weather.inp", "wide.met"};

// Every option of a table offered after "--" and "-" (behind the words
// that lead to it), and the word after each option completed by the kind
// of its value, also after "--name=".
template <class Table>
void expect_table(const Table& table, const words& lead)
{
    const auto with = [&](words more) {
        more.insert(more.begin(), lead.begin(), lead.end());
        return complete(more);
    };
    words longs, all;
    for (const auto& o : table) {
        longs.push_back("--" + std::string(o.long_name));
        all.push_back(longs.back());
        if (o.short_name != '\0') all.push_back(std::string("-") + o.short_name);
    }
    EXPECT_EQ(with({"--"}), sorted(longs));
    EXPECT_EQ(with({"-"}), sorted(all));
    for (const auto& o : table) {
        const std::string name = "--" + std::string(o.long_name);
        SCOPED_TRACE(name);
        const words expected = o.value_name.empty() || o.value_name == "FILE" ? files
                               : o.value_name == "DIR"                        ? words{"wdir"}
                                                                              : words{};
        EXPECT_EQ(with({name, "w"}), expected);
        if (o.short_name != '\0') {
            EXPECT_EQ(with({std::string("-") + o.short_name, "w"}), expected);
        }
        if (!o.value_name.empty()) {
            EXPECT_EQ(with({name, "=", "w"}), expected);
            // Right after the '=': every file of the folder (dot files too).
            const words any = with({name, "="});
            EXPECT_EQ(std::count(any.begin(), any.end(), "wdir"), expected.empty() ? 0 : 1);
        }
    }
}

TEST(BashCompletion, CompletesEveryOptionOfTheRunAndItsValue)
{
    expect_table(zarbet::option_table, {});
    EXPECT_EQ(complete({"--report-s"}), words{"--report-stations"});
    EXPECT_EQ(complete({"w"}), files);
}

TEST(BashCompletion, CompletesTheImportSubcommandAndItsOptions)
{
    EXPECT_EQ(complete({"i"}), words{"import"});
    expect_table(zarbet::import::import_option_table, {"import"});
    EXPECT_EQ(complete({"import", "w"}), files);
}

}  // namespace
