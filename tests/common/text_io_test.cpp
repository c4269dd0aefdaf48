#include "common/text_io.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_stop.hpp"
#include "common/stop_flag.hpp"
#include "test_support.hpp"

namespace {

using zarbet::text_reader;

class TextIo : public ::testing::Test {
protected:
    // A reader over a file holding content.
    text_reader& reader(const std::string& content)
    {
        zarbet_test::write_file(path(), content);
        reader_.emplace("raw met file", path().string());
        EXPECT_EQ(reader_->open(), 0);
        return *reader_;
    }

    static std::vector<std::string> all_lines(text_reader& r)
    {
        std::vector<std::string> lines;
        std::string_view line;
        while (r.read_line(line)) lines.emplace_back(line);
        return lines;
    }

    // The stderr text of the stop that f causes.
    template <class F>
    static std::string stop_of(F f)
    {
        try {
            f();
        } catch (const zarbet::run_stop& s) {
            EXPECT_EQ(s.stdout_text(), "");
            return s.stderr_text();
        }
        ADD_FAILURE() << "the run did not stop";
        return {};
    }

    std::string prefix() const { return "zarbet: raw met file '" + path().string() + "', "; }
    zarbet_test::fs::path path() const { return dir_ / "raw.dat"; }

    zarbet_test::temp_dir dir_;
    std::optional<text_reader> reader_;
};

using lines = std::vector<std::string>;

TEST_F(TextIo, ReadsLinesWithoutTheirLineEnds)
{
    struct lines_case {
        std::string content;
        lines expect;
    };
    const lines_case cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"last without end", {"last without end"}},
        {"a\nlast\r", {"a", "last"}},
        // Only a carriage return just before the line end is dropped.
        {"a\rb\n", {"a\rb"}},
        // A byte order mark is dropped at the start of the file only.
        {"\xEF\xBB\xBF"
         "a\nb\n",
         {"a", "b"}},
        {"\xEF\xBB\xBF", {}},
        {"\xEF\xBB\xBF\r\n", {""}},
        {"a\n\xEF\xBB\xBF"
         "b\n",
         {"a",
          "\xEF\xBB\xBF"
          "b"}},
        {"\xEF\xBB"
         "a\n",
         {"\xEF\xBB"
          "a"}},
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "a",
         {"\xEF\xBB\xBF"
          "a"}},
    };
    for (const lines_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.content));
        EXPECT_EQ(all_lines(reader(c.content)), c.expect);
    }
}

TEST_F(TextIo, LinesAcrossAndBeyondTheBuffer)
{
    constexpr std::size_t mib = std::size_t{1} << 20;
    // A carriage return as the buffer's last byte, its line end in the next fill;
    // then a line three times the buffer.
    const std::string first(mib - 1, 'a');
    const std::string huge(3 * mib + 5, 'b');
    text_reader& r = reader(first + "\r\n" + huge + "\nshort\n" + huge);
    std::string_view line;
    ASSERT_TRUE(r.read_line(line));
    EXPECT_EQ(line.size(), first.size());
    EXPECT_EQ(line.back(), 'a');
    ASSERT_TRUE(r.read_line(line));
    EXPECT_EQ(line, huge);
    ASSERT_TRUE(r.read_line(line));
    EXPECT_EQ(line, "short");
    ASSERT_TRUE(r.read_line(line));
    EXPECT_EQ(line, huge);
    EXPECT_EQ(r.line_number(), 4);
    EXPECT_FALSE(r.read_line(line));
}

TEST_F(TextIo, ByteOrderMarkIsDroppedAgainAfterARewind)
{
    text_reader& r = reader(
        "\xEF\xBB\xBF"
        "12 13\n");
    double v[2] = {};
    r.read_reals(v, 2, "record");
    EXPECT_EQ(v[0], 12.0);
    r.rewind();
    std::string_view line;
    ASSERT_TRUE(r.read_line(line));
    EXPECT_EQ(line, "12 13");
    EXPECT_EQ(r.line_number(), 1);
}

// A line may fill the whole cap with its line end; one byte more is a read
// error at that line, wherever the line starts.
TEST_F(TextIo, LineLongerThanTheCapIsAReadError)
{
    const std::size_t cap = zarbet::max_line_bytes;
    text_reader& fits = reader("first\n" + std::string(cap - 1, 'a') + "\nlast");
    std::string_view line;
    ASSERT_TRUE(fits.read_line(line));
    ASSERT_TRUE(fits.read_line(line));
    EXPECT_EQ(line.size(), cap - 1);
    ASSERT_TRUE(fits.read_line(line));
    EXPECT_EQ(line, "last");

    text_reader& beyond = reader("first\n" + std::string(cap, 'a') + "\nlast");
    ASSERT_TRUE(beyond.read_line(line));
    EXPECT_EQ(stop_of([&] { beyond.read_line(line); }),
              prefix() +
                  "line 2: the line is longer than 64 MiB (expected a text file with line "
                  "ends)");
}

// A signal that asks the run to stop is noticed when a buffer is read or
// written, and the stop carries status 128 + its number.
TEST_F(TextIo, StopSignalIsNoticedAtTheNextBuffer)
{
    zarbet::stop_flag raised, calm;
    raised.raise(15);
    const auto stop_status = [](auto f) {
        int status = -1;
        try {
            f();
        } catch (const zarbet::run_stop& s) {
            status = s.exit_status();
            EXPECT_EQ(s.stderr_text(),
                      "zarbet: stopped by signal 15; an earlier output file is left as it was");
        }
        return status;
    };
    text_reader& r = reader("1\n2\n");
    r.watch(raised);
    std::string_view line;
    EXPECT_EQ(stop_status([&] { r.read_line(line); }), 143);
    zarbet::text_writer w("output met file", (dir_ / "out.dat").string());
    ASSERT_EQ(w.open(), 0);
    w.watch(raised);
    w.write_line("x");
    EXPECT_EQ(stop_status([&] { w.flush(); }), 143);
    // Without a signal both go on.
    r.watch(calm);
    w.watch(calm);
    EXPECT_TRUE(r.read_line(line));
    EXPECT_EQ(line, "1");
    w.close();
}

TEST_F(TextIo, WriterOpenModes)
{
    struct mode_case {
        zarbet::open_mode mode;
        int err;
        std::string after;  // the file after writing "new\n"
    };
    const mode_case cases[] = {
        {zarbet::open_mode::replace, 0, "new\n"},
        {zarbet::open_mode::keep, 0, "earlier\nnew\n"},
        {zarbet::open_mode::create_new, EEXIST, "earlier\n"},
    };
    for (const mode_case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        const zarbet_test::fs::path p = dir_ / "out.dat";
        zarbet_test::write_file(p, "earlier\n");
        {
            zarbet::text_writer w("output met file", p.string());
            ASSERT_EQ(w.open(c.mode), c.err);
            if (c.err == 0) {
                w.write_line("new");
                w.close();
            }
        }
        EXPECT_EQ(zarbet_test::read_file(p), c.after);
        // Every mode creates a missing file.
        zarbet_test::fs::remove(p);
        zarbet::text_writer w("output met file", p.string());
        EXPECT_EQ(w.open(c.mode), 0);
    }
}

TEST_F(TextIo, ReadRealsContinuesOverLinesAndSkipsTheRest)
{
    text_reader& r = reader("1 2\n\n3, 4 5 ignored\nskip me\n6.5\n-7 8\n");
    double v[4] = {};
    r.read_reals(v, 4, "record");
    EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(r.line_number(), 3);
    // Zero numbers consume one line.
    r.read_reals(nullptr, 0, "header");
    EXPECT_EQ(r.line_number(), 4);
    r.read_reals(v, 1, "record");
    EXPECT_EQ(v[0], 6.5);
    int n[2] = {};
    r.read_ints(n, 2, "record");
    EXPECT_EQ(n[0], -7);
    EXPECT_EQ(n[1], 8);
    r.rewind();
    EXPECT_EQ(r.line_number(), 0);
    r.read_reals(v, 1, "record");
    EXPECT_EQ(v[0], 1.0);
}

TEST_F(TextIo, ReadErrorsNameFileLineAndValue)
{
    struct error_case {
        std::string content;
        int k;
        bool ints;
        std::string what;
        std::string message;  // after the file prefix
    };
    const error_case cases[] = {
        {"1 x 3\n", 3, false, "record", "line 1: record: expected a number, found 'x'"},
        {"1\n\n2 3e\n", 3, false, "record", "line 3: record: expected a number, found '3e'"},
        {"1 2\n", 3, false, "record",
         "line 2: record: expected a number, found the end of the file"},
        {"", 0, false, "header", "line 1: header: expected a number, found the end of the file"},
        {"3 4.0\n", 2, true, "count", "line 1: count: expected a whole number, found '4.0'"},
        {"x\n", 1, false, "", "line 1: expected a number, found 'x'"},
        {"1\tnan\n", 2, false, "record", "line 1: record: expected a number, found 'nan'"},
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.content));
        text_reader& r = reader(c.content);
        const std::string err = stop_of([&] {
            double v[4];
            int n[4];
            if (c.ints) {
                r.read_ints(n, c.k, c.what);
            } else {
                r.read_reals(v, c.k, c.what);
            }
        });
        EXPECT_EQ(err, prefix() + c.message);
    }
}

// Reading past records consumes the same lines as reading them and stops
// with the same error on the same token, for every kind of token.
TEST_F(TextIo, SkipRealsConsumesAndStopsAsReadRealsDoes)
{
    struct skip_case {
        std::string content;
        int k;
    };
    const std::string digits301(301, '7');
    const skip_case cases[] = {
        {"1 2 3\nnext\n", 3},
        {"1 2\n\n3, 4 5 rest\nnext\n", 4},
        {"1\t-2.5,.5\r\nnext\n", 3},
        {"+1 1d3 -1.5E-2 2e+3\nnext\n", 4},
        {"5.\n-0\nnext\n", 2},
        {"\nnext\n", 0},
        {"1e400\nnext\n", 1},
        {"1e-400\nnext\n", 1},
        {digits301 + "\nnext\n", 1},
        {"1" + std::string(400, '0') + "\nnext\n", 1},
        {"0." + std::string(400, '0') + "1\nnext\n", 1},
        {"1 x 3\n", 3},
        {"1-2\n", 1},
        {"--1\n", 1},
        {"-\n", 1},
        {".\n", 1},
        {"-.\n", 1},
        {"1.2.3\n", 1},
        {"nan inf\n", 1},
        {"3e\n", 1},
        {"1 2\n", 3},
        {"", 1},
        {"", 0},
    };
    for (const skip_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.content));
        std::string read_err, skip_err, read_next, skip_next;
        long read_line_no = -1, skip_line_no = -1;
        for (const bool skip : {false, true}) {
            text_reader& r = reader(c.content);
            std::string err;
            std::string next;
            try {
                double v[4];
                if (skip) {
                    std::string_view token;
                    switch (r.skip_reals(c.k, token)) {
                        case text_reader::skip_result::ok:
                            break;
                        case text_reader::skip_result::bad_token:
                            r.fail("record", "a number", token);
                        case text_reader::skip_result::at_end:
                            r.fail_at_end("record", "a number");
                    }
                } else {
                    r.read_reals(v, c.k, "record");
                }
                std::string_view line;
                if (r.read_line(line)) next = line;
            } catch (const zarbet::run_stop& s) {
                err = s.stderr_text();
            }
            (skip ? skip_err : read_err) = err;
            (skip ? skip_next : read_next) = next;
            (skip ? skip_line_no : read_line_no) = r.line_number();
        }
        EXPECT_EQ(skip_err, read_err);
        EXPECT_EQ(skip_next, read_next);
        EXPECT_EQ(skip_line_no, read_line_no);
    }
}

TEST_F(TextIo, TryReadRealsStopsAtABadTokenOrTheEnd)
{
    struct try_case {
        std::string content;
        int k;
        bool ok;
        std::vector<double> got;
        std::string next_line;  // what the following read_line gives
    };
    const try_case cases[] = {
        {"1 2\n3 4\nnext\n", 3, true, {1, 2, 3}, "next"},
        {"1 2 x 4\nnext\n", 4, false, {1, 2}, "next"},
        {"1\n2", 3, false, {1, 2}, ""},
        {"", 1, false, {}, ""},
    };
    for (const try_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.content));
        text_reader& r = reader(c.content);
        double v[4] = {};
        int got = -1;
        EXPECT_EQ(r.try_read_reals(v, c.k, got), c.ok);
        EXPECT_EQ(std::vector<double>(v, v + got), c.got);
        std::string_view line;
        EXPECT_EQ(r.read_line(line) ? std::string(line) : std::string(), c.next_line);
    }
}

TEST_F(TextIo, OpenReportsAMissingFile)
{
    text_reader r("raw met file", (dir_ / "missing.dat").string());
    EXPECT_NE(r.open(), 0);
    EXPECT_FALSE(r.is_open());
    std::string_view line;
    EXPECT_FALSE(r.read_line(line));
}

TEST_F(TextIo, WriterKeepsOrderAcrossItsBuffer)
{
    const std::string big((std::size_t{1} << 21) + 3, 'z');
    {
        zarbet::text_writer w("output met file", (dir_ / "out.dat").string());
        ASSERT_EQ(w.open(), 0);
        w.write_line("head");
        w.write(big);
        w.write_line("");
        w.write_line("tail");
        w.close();
    }
    EXPECT_EQ(zarbet_test::read_file(dir_ / "out.dat"), "head\n" + big + "\ntail\n");
}

TEST_F(TextIo, WriterStopsWhenTheDeviceIsFull)
{
    if (!zarbet_test::fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    zarbet::text_writer w("output met file", "/dev/full");
    ASSERT_EQ(w.open(), 0);
    w.write_line("x");
    const std::string err = stop_of([&] { w.close(); });
    EXPECT_EQ(err.rfind("zarbet: cannot write output met file '/dev/full': ", 0), 0u) << err;
}

}  // namespace

// A part of a file copied as it is read, and read again on its own, gives
// the same lines under the same line numbers, the line after it included
// (but not read); a seek to where it started reads it again from the file.
// The parts cross the buffer, start after a byte order mark and hold a
// carriage return and a last line without a line end.
TEST_F(TextIo, PartCopiedWhileReadIsReadAgainFromMemoryAndFromItsOffset)
{
    constexpr std::size_t mib = std::size_t{1} << 20;
    const std::string wide(mib / 3, 'w');
    const std::string content =
        "\xEF\xBB\xBF"
        "head\r\n1 2\n" +
        wide + "\n" + wide + "\n" + wide + "\n3 4\r\n" + wide + "\nlast";
    struct part {
        int skip, take;    // lines read before it and in it
        std::string next;  // the line after it, "" at the end
    };
    for (const part& p : {part{0, 2, wide}, part{2, 3, "3 4"}, part{1, 5, wide}, part{6, 2, ""}}) {
        SCOPED_TRACE(std::to_string(p.skip) + " then " + std::to_string(p.take));
        text_reader& r = reader(content);
        std::string_view line;
        for (int i = 0; i < p.skip; ++i) ASSERT_TRUE(r.read_line(line));
        const long long at = r.offset();
        const long before = r.line_number();
        std::vector<char> copy;
        r.copy_into(copy);
        // The next count lines of a reader (fewer: the file ended).
        const auto next_lines = [](text_reader& from, int count) {
            lines got;
            std::string_view l;
            for (int i = 0; i < count && from.read_line(l); ++i) got.emplace_back(l);
            return got;
        };
        const lines taken = next_lines(r, p.take);
        ASSERT_EQ(taken.size(), static_cast<std::size_t>(p.take));
        r.end_copy(true);
        EXPECT_EQ(r.line_number(), before + p.take);

        text_reader part_reader("raw met file", path().string());
        part_reader.open_text(copy, before);
        EXPECT_EQ(next_lines(part_reader, p.take), taken);
        EXPECT_EQ(part_reader.line_number(), before + p.take);
        // The line after the part is there to be looked at, and nothing more.
        EXPECT_EQ(part_reader.read_line(line), !p.next.empty());
        if (!p.next.empty()) {
            EXPECT_EQ(line, p.next);
        }
        EXPECT_FALSE(part_reader.read_line(line));

        r.seek(at, before);
        EXPECT_EQ(next_lines(r, p.take), taken);
        EXPECT_EQ(r.line_number(), before + p.take);
    }
}

// A read error in a part read from memory names the file and the line of
// the file, as reading the file itself does.
TEST_F(TextIo, PartReadFromMemoryStopsAsTheFile)
{
    text_reader r("raw met file", path().string());
    r.set_hint("the hint");
    // The reader takes the text's memory: each read gets its own copy.
    const auto open = [&r](const std::string& s) {
        std::vector<char> text(s.begin(), s.end());
        r.open_text(text, 40);
        EXPECT_TRUE(text.empty());
    };
    double v[5];
    open("1 2\n3 x\n");
    EXPECT_EQ(stop_of([&] { r.read_reals(v, 4, "record 1"); }),
              prefix() + "line 42: record 1: expected a number, found 'x'");
    open("1 2\n3 4\n");
    EXPECT_EQ(stop_of([&] { r.read_reals(v, 5, "record 1"); }),
              prefix() + "line 43: record 1: expected a number, found the end of the file\n" +
                  "zarbet: hint: the hint");
}
