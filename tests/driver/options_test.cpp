// The command line: accepted forms of every option, usage errors (exit 2,
// one line and the hint to try --help), the positions of a shard, and the
// -o and --log options through the real program.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/run_stop.hpp"
#include "driver/options.hpp"
#include "test_support.hpp"

using namespace zarbet_test;
using zarbet::position_request;

namespace {

using kind = position_request::kind;

// One row of the accepted forms. The rows are filled in field order, so a row can stop after its
// last field that differs from the default; moving a field would silently shift the values of the
// table.
struct parse_case {
    std::vector<const char*> args;  // after the program name
    // An empty {} in a row leaves the optional without a value, meaning the command line did not
    // name that file. This differs from a present but empty string.
    std::optional<std::string> control, output, log;
    kind how = kind::all;
    // The two numbers of the request: A and B for a range, K and N for a shard, and 0 and 0 when
    // all positions are asked for.
    int a = 0, b = 0;
    bool help = false, version = false;
};

// Puts the program name in front, as main's argv has it, so the rows hold just the arguments. The
// vector ends without a null pointer, so the count passed along is what marks the end.
zarbet::command_line parse(const std::vector<const char*>& args)
{
    std::vector<const char*> argv{"zarbet"};
    argv.insert(argv.end(), args.begin(), args.end());
    return zarbet::parse_command_line(static_cast<int>(argv.size()), argv.data());
}

// Joins the arguments with single blanks to label a failing row: {"-o", "a.met"} gives "-o a.met".
std::string joined(const std::vector<const char*>& args)
{
    std::string s;
    for (const char* a : args) s.append(s.empty() ? "" : " ").append(a);
    return s;
}

TEST(CommandLine, AcceptedForms)
{
    // Several rows fix how words are split. The word after -o is its value even when it looks like
    // an option (--log), -oa.met holds its value in the same word, and -ho reads as -h followed by
    // -o with the next word as value. After -- a word with a dash is the control file, and a name
    // of blanks is kept untrimmed. A single position 7 becomes the range 7 to 7, and 007 is read
    // as decimal 7.
    const parse_case cases[] = {
        {{}, {}, {}, {}},
        {{"run.inp"}, "run.inp", {}, {}},
        {{"   "}, "   ", {}, {}},
        {{"-"}, "-", {}, {}},
        {{"-o", "a.met"}, {}, "a.met", {}},
        {{"-oa.met"}, {}, "a.met", {}},
        {{"--output", "a.met", "run.inp"}, "run.inp", "a.met", {}},
        {{"run.inp", "--output=a.met"}, "run.inp", "a.met", {}},
        {{"--output=-x"}, {}, "-x", {}},
        {{"-o", "--log"}, {}, "--log", {}},
        {{"--log", "s.log", "-o", "s.met"}, {}, "s.met", "s.log"},
        {{"--log=s.log"}, {}, {}, "s.log"},
        {{"--", "-o"}, "-o", {}, {}},
        {{"--", "--help"}, "--help", {}, {}},
        {{"--positions", "2-5"}, {}, {}, {}, kind::range, 2, 5},
        {{"--positions=7"}, {}, {}, {}, kind::range, 7, 7},
        {{"--positions=3-3"}, {}, {}, {}, kind::range, 3, 3},
        {{"--shard", "1/1"}, {}, {}, {}, kind::shard, 1, 1},
        {{"--shard=3/7", "run.inp"}, "run.inp", {}, {}, kind::shard, 3, 7},
        {{"--shard", "007/10"}, {}, {}, {}, kind::shard, 7, 10},
        {{"--help"}, {}, {}, {}, kind::all, 0, 0, true},
        {{"-h", "run.inp"}, "run.inp", {}, {}, kind::all, 0, 0, true},
        {{"-ho", "x.met"}, {}, "x.met", {}, kind::all, 0, 0, true},
        {{"--version"}, {}, {}, {}, kind::all, 0, 0, false, true},
    };
    for (const parse_case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const zarbet::command_line cl = parse(c.args);
        // Comparing optionals also checks absence: a row with {} fails if the parser fills in a
        // default name.
        EXPECT_EQ(cl.control, c.control);
        EXPECT_EQ(cl.output, c.output);
        EXPECT_EQ(cl.log, c.log);
        EXPECT_EQ(cl.positions.how, c.how);
        EXPECT_EQ(cl.positions.a, c.a);
        EXPECT_EQ(cl.positions.b, c.b);
        EXPECT_EQ(cl.help, c.help);
        EXPECT_EQ(cl.version, c.version);
    }
}

struct usage_case {
    std::vector<const char*> args;
    // Kept without the hint, which the test appends, so the table need not repeat it.
    std::string line;  // the first line on standard error
};

const std::vector<usage_case>& usage_cases()
{
    // Some rows settle which message wins. --out is not taken as short for --output, --bogus=1 is
    // reported without its value, and -hx names -x because the letters of a group are read one by
    // one. 0/3 and 4/3 are well formed but out of range, while 99999999999 does not fit a 32-bit
    // int and gets the message for malformed numbers.
    static const std::vector<usage_case> cases = {
        {{"--bogus"}, "zarbet: unknown option '--bogus'"},
        {{"--bogus=1"}, "zarbet: unknown option '--bogus'"},
        {{"--out", "a"}, "zarbet: unknown option '--out'"},
        {{"-x"}, "zarbet: unknown option '-x'"},
        {{"-hx"}, "zarbet: unknown option '-x'"},
        {{"-o"}, "zarbet: option -o needs 'FILE'"},
        {{"--output"}, "zarbet: option --output needs 'FILE'"},
        {{"--output="}, "zarbet: option --output needs a file name"},
        {{"--log", ""}, "zarbet: option --log needs a file name"},
        {{"--help=yes"}, "zarbet: option --help takes no value"},
        {{"a.inp", "b.inp"}, "zarbet: one control file only, found 'a.inp' and 'b.inp'"},
        {{"--shard", "0/3"}, "zarbet: option --shard needs 1 <= K <= N, found '0/3'"},
        {{"--shard", "4/3"}, "zarbet: option --shard needs 1 <= K <= N, found '4/3'"},
        {{"--shard", "a/b"}, "zarbet: option --shard needs K/N, two whole numbers, found 'a/b'"},
        {{"--shard", "3"}, "zarbet: option --shard needs K/N, two whole numbers, found '3'"},
        {{"--shard", "1/"}, "zarbet: option --shard needs K/N, two whole numbers, found '1/'"},
        {{"--shard", "-1/3"}, "zarbet: option --shard needs K/N, two whole numbers, found '-1/3'"},
        {{"--shard", "1/3x"}, "zarbet: option --shard needs K/N, two whole numbers, found '1/3x'"},
        {{"--shard", "1/99999999999"},
         "zarbet: option --shard needs K/N, two whole numbers, found '1/99999999999'"},
        {{"--positions", "0-2"}, "zarbet: option --positions needs 1 <= A <= B, found '0-2'"},
        {{"--positions", "5-2"}, "zarbet: option --positions needs 1 <= A <= B, found '5-2'"},
        {{"--positions", "2-"},
         "zarbet: option --positions needs a range A-B of position numbers, found '2-'"},
        {{"--positions", "1-2-3"},
         "zarbet: option --positions needs a range A-B of position numbers, found '1-2-3'"},
        {{"--positions", " 1-2"},
         "zarbet: option --positions needs a range A-B of position numbers, found ' 1-2'"},
        {{"--shard", "1/2", "--positions", "1-2"},
         "zarbet: give the positions once: one --positions or one --shard"},
        {{"--shard", "1/2", "--shard", "2/2"},
         "zarbet: give the positions once: one --positions or one --shard"},
    };
    return cases;
}

// Starts with a newline, because it follows the error line directly, and has none at its end: the
// text of a run_stop stops here, while the program's own output has one more newline.
constexpr std::string_view hint = "\nTry 'zarbet --help' for more information.";

TEST(CommandLine, UsageErrorsStopWithStatus2)
{
    for (const usage_case& c : usage_cases()) {
        SCOPED_TRACE(joined(c.args));
        try {
            parse(c.args);
            // Reached when nothing was thrown. Without it an accepted bad command line would pass
            // the test unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const zarbet::run_stop& stop) {
            EXPECT_EQ(stop.exit_status(), 2);
            EXPECT_EQ(stop.stdout_text(), "");
            EXPECT_EQ(stop.stderr_text(), c.line + std::string(hint));
        }
    }
}

// The real program: a usage error writes nothing but its two lines on
// standard error, and creates no file.
TEST(CommandLine, UsageErrorOfTheProgramWritesNoFile)
{
    temp_dir dir;
    // The metadata and raw files it names are not created, so the control file is the one entry
    // the folder may hold afterwards.
    write_file(dir / "weather.inp", "site.mta\nraw.txt\nout.met\n0\n0.2 0.5\n");
    // The last case gives a valid --log before the bad one: file a must not be created before the
    // whole command line has been checked.
    for (const char* args : {"--shard 4/3", "-o", "--positions=0-1", "--log=a --log="}) {
        SCOPED_TRACE(args);
        const run_result r = run_zarbet(dir.path(), args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // Searching backwards from position 0 can match at the start alone, so this is a test for
        // the prefix.
        EXPECT_EQ(r.err.rfind("zarbet: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(std::string(hint) + "\n"), std::string::npos) << r.err;
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            names.push_back(e.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"weather.inp"});
    }
}

TEST(CommandLine, HelpLinesFitEightyColumns)
{
    const std::string help = zarbet::help_text();
    std::size_t start = 0;
    for (std::size_t nl = help.find('\n'); nl != std::string::npos; nl = help.find('\n', start)) {
        EXPECT_LE(nl - start, 80u) << help.substr(start, nl - start);
        // Must move past the newline before the loop's step searches from start; otherwise the
        // step would find the same newline again without end.
        start = nl + 1;
    }
}

// Every option of the run is in its help, in the README's options at a
// glance, in the manual's page of the run's options and in the manual page
// (where a dash is written \-).
TEST(CommandLine, EveryOptionIsInTheHelpTheManualAndTheManualPage)
{
    const fs::path top = fs::path(ZARBET_EXAMPLES).parent_path();
    const std::string help = zarbet::help_text();
    const std::string readme = read_file(top / "README.md");
    const std::string manual = read_file(top / "doc" / "manual" / "running.md");
    const std::string man_page = read_file(top / "doc" / "zarbet.1");
    // Runs over the parser's table, so an option added there fails here until all four texts name
    // it.
    for (const auto& o : zarbet::option_table) {
        const std::string name = "--" + std::string(o.long_name);
        std::string in_roff;
        // Turns --log into \-\-log.
        for (const char c : name) in_roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(help.find(name), std::string::npos) << name;
        // The blank after the name keeps a longer option with the same beginning from counting as
        // a match.
        EXPECT_NE(readme.find(name + " "), std::string::npos) << name;
        EXPECT_NE(manual.find("`" + name), std::string::npos) << name;
        EXPECT_NE(man_page.find(in_roff), std::string::npos) << name;
    }
}

struct range_case {
    position_request request;
    int ndatpos;
    // Both ends are included; an empty range is written with last one below first, as in 1 to 0.
    int first, last;
};

// Shard K of N: positions (K-1)*P/N+1 to K*P/N.
TEST(CommandLine, PositionsOfARequest)
{
    // Shard 2 of 3 over 10 positions runs from 1*10/3+1 = 4 to 2*10/3 = 6. Shard 2 of 7 over 3
    // gives 3/7+1 = 1 to 6/7 = 0, which is empty. In the last row the product reaches 4*10^18,
    // which overflows 32 bits but fits 64.
    const range_case cases[] = {
        {{kind::all, 0, 0}, 5, 1, 5},
        {{kind::all, 0, 0}, 0, 1, 0},
        {{kind::range, 2, 4}, 5, 2, 4},
        {{kind::range, 5, 5}, 5, 5, 5},
        {{kind::shard, 1, 1}, 5, 1, 5},
        {{kind::shard, 1, 2}, 5, 1, 2},
        {{kind::shard, 2, 2}, 5, 3, 5},
        {{kind::shard, 1, 3}, 10, 1, 3},
        {{kind::shard, 2, 3}, 10, 4, 6},
        {{kind::shard, 3, 3}, 10, 7, 10},
        {{kind::shard, 1, 7}, 3, 1, 0},
        {{kind::shard, 2, 7}, 3, 1, 0},
        {{kind::shard, 3, 7}, 3, 1, 1},
        {{kind::shard, 5, 7}, 3, 2, 2},
        {{kind::shard, 7, 7}, 3, 3, 3},
        {{kind::shard, 2, 3}, 0, 1, 0},
        {{kind::shard, 2000000000, 2000000000}, 2000000000, 2000000000, 2000000000},
    };
    for (const range_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.request.a) + " " + std::to_string(c.request.b) + " of " +
                     std::to_string(c.ndatpos));
        const zarbet::position_range r = zarbet::resolve_positions(c.request, c.ndatpos);
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.last, c.last);
    }
}

// Shards 1..N follow one another without a hole or an overlap.
TEST(CommandLine, ShardsCoverEveryPositionOnce)
{
    for (int p : {0, 1, 2, 3, 7, 10, 199, 200}) {
        for (int n : {1, 2, 3, 7, 8, 13, 250}) {
            // The first position not yet covered; each shard has to start exactly there.
            int next = 1;
            for (int k = 1; k <= n; ++k) {
                const zarbet::position_range r = zarbet::resolve_positions({kind::shard, k, n}, p);
                EXPECT_EQ(r.first, next) << k << "/" << n << " of " << p;
                // Equality means an empty shard, which leaves next where it was.
                EXPECT_GE(r.last, r.first - 1);
                // The work is spread evenly: 10 positions in 3 shards allow at most 10/3+1 = 4,
                // which the third shard (7 to 10) reaches.
                EXPECT_LE(r.last - r.first + 1, p / n + 1);
                next = r.last + 1;
            }
            EXPECT_EQ(next, p + 1) << n << " shards of " << p;
        }
    }
}

// 2-6 satisfies 1 <= A <= B, so the fault shows up only once the number of positions is known. It
// still stops with the status and hint of a usage error.
TEST(CommandLine, RangeBeyondThePositionsIsAUsageError)
{
    try {
        zarbet::resolve_positions({kind::range, 2, 6}, 5);
        ADD_FAILURE() << "accepted";
    } catch (const zarbet::run_stop& stop) {
        EXPECT_EQ(stop.exit_status(), 2);
        EXPECT_EQ(stop.stderr_text(),
                  "zarbet: --positions 2-6 reaches beyond the 5 data positions of the metadata "
                  "file (NO_POSITIONS)" +
                      std::string(hint));
    }
}

}  // namespace
