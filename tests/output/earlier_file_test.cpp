// Reading the blocks of an earlier output file: the header fields, which
// blocks continue a position, and how far the file is read.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "output/earlier_file.hpp"
#include "test_support.hpp"

namespace {

using zarbet::met_col;
using zarbet_test::temp_dir;
using zarbet_test::write_file;

std::string header_line(int n, int ncol, int station)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "%6d %3d %7.3f %9.3f %9.3f %10d %6d %6.2f %5.2f %8.2f %8.3f", n,
                  ncol, 41.5, -104.25, 1500.0, station, 5, 7.0, 1.0, -9999.0, 10.0);
    return std::string(buf) + "\ntitle\nunits\n";
}

// Record k of a hand-written block: year 2004, day 10, hour k, minute 0 and
// a pressure of 1000 + k.
std::string records(int count)
{
    std::string text;
    for (int k = 1; k <= count; ++k) {
        text += "2004 10 " + std::to_string(k) + " 0 " + std::to_string(1000 + k) + "\n";
    }
    return text;
}

struct outcome {
    bool continues;
    long long kept;
};

std::vector<outcome> read_all(const std::string& text, int station, int calls,
                              zarbet::earlier_header* first_header = nullptr)
{
    temp_dir dir;
    write_file(dir / "old.met", text);
    zarbet::text_reader in("initmet file", (dir / "old.met").string());
    EXPECT_EQ(in.open(), 0);
    std::vector<outcome> out;
    for (int k = 0; k < calls; ++k) {
        zarbet::earlier_block b;
        const bool continues = zarbet::read_earlier_block(in, station, b);
        out.push_back({continues, b.records.size()});
        if (k == 0 && first_header != nullptr) *first_header = b.header;
        if (continues) {
            // Values not in the block hold its flag.
            EXPECT_EQ(b.records.last()[met_col::temperature], -9999.0);
            EXPECT_EQ(b.records.record(1)[met_col::pressure], 1001.0);
        }
    }
    return out;
}

TEST(EarlierFile, HeaderFields)
{
    zarbet::earlier_header h;
    read_all(header_line(2, 5, 100) + records(2), 100, 1, &h);
    EXPECT_EQ(h.nlines1, 2);
    EXPECT_EQ(h.ncol1, 5);
    EXPECT_EQ(h.lat, 41.5);
    EXPECT_EQ(h.mlong, -104.25);
    EXPECT_EQ(h.elev, 1500.0);
    EXPECT_EQ(h.index, 100);
    EXPECT_EQ(h.npos, 5);
    EXPECT_EQ(h.mflag, -9999.0);
    EXPECT_EQ(h.iheight, 10.0);
}

TEST(EarlierFile, WhichBlocksContinueThePosition)
{
    struct block_case {
        const char* name;
        std::string text;
        std::vector<outcome> want;  // one per call, station 100
    };
    const std::vector<block_case> cases = {
        {"own block", header_line(3, 5, 100) + records(3), {{true, 3}, {false, 0}}},
        {"fewer records than announced", header_line(3, 5, 100) + records(2), {{true, 2}}},
        // The other station's records are read past, so the next call meets
        // the following block.
        {"another station first",
         header_line(2, 5, 200) + records(2) + header_line(1, 5, 100) + records(1),
         {{false, 0}, {true, 1}}},
        {"no time columns",
         header_line(2, 3, 100) + "1 2 3\n4 5 6\n" + header_line(1, 5, 100) + records(1),
         {{false, 0}, {true, 1}}},
        {"no records announced",
         header_line(0, 5, 100) + header_line(1, 5, 100) + records(1),
         {{false, 0}, {true, 1}}},
        // An unreadable header ends the file for every later position.
        {"unreadable header",
         "not a header\n" + header_line(1, 5, 100) + records(1),
         {{false, 0}, {false, 0}}},
        {"empty file", "", {{false, 0}}},
    };
    for (const block_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<outcome> got = read_all(c.text, 100, static_cast<int>(c.want.size()));
        for (std::size_t k = 0; k < c.want.size(); ++k) {
            EXPECT_EQ(got[k].continues, c.want[k].continues) << "call " << k + 1;
            EXPECT_EQ(got[k].kept, c.want[k].kept) << "call " << k + 1;
        }
    }
}

// Reading a block past consumes what reading it consumes and tells the
// same about it, for the hand-written blocks above and for the earlier
// files of the end-to-end fixtures (record-layout lines, touching values,
// other stations), read for the station of each block and for another.
TEST(EarlierFile, ReadingPastConsumesWhatReadingConsumes)
{
    std::vector<std::string> texts = {
        header_line(3, 5, 100) + records(3) + header_line(1, 5, 100) + records(1),
        header_line(3, 5, 100) + records(2),
        header_line(2, 5, 200) + records(2) + header_line(1, 5, 100) + records(1),
        header_line(2, 3, 100) + "1 2 3\n4 5 6\n" + header_line(1, 5, 100) + records(1),
        header_line(0, 5, 100) + header_line(1, 5, 100) + records(1),
        header_line(2, 5, 100) + "2004 10 1\n 0 1001 x\n2004 10 2 0 1002\n" +
            header_line(1, 5, 100) + records(1),
        "not a header\n" + header_line(1, 5, 100) + records(1),
        "",
    };
    for (const auto& e : zarbet_test::fs::directory_iterator(zarbet_test::data_path("e2e"))) {
        if (zarbet_test::fs::exists(e.path() / "earlier.met")) {
            texts.push_back(zarbet_test::read_file(e.path() / "earlier.met"));
        }
    }
    // A record line of the layout with a blank field is one record: read in
    // free format it would take a value from the next line.
    std::string blank_field =
        zarbet_test::read_file(zarbet_test::data_path("e2e") / "initmet_daily" / "earlier.met");
    std::size_t first_record = 0;
    for (int k = 0; k < 3; ++k) first_record = blank_field.find('\n', first_record) + 1;
    const std::string next_block = blank_field;
    blank_field.replace(first_record, 4, "    ");
    texts.push_back(blank_field + next_block);
    temp_dir dir;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        write_file(dir / "old.met", text);
        // The station of each block in turn, then one of none.
        std::vector<int> stations;
        {
            zarbet::text_reader in("initmet file", (dir / "old.met").string());
            ASSERT_EQ(in.open(), 0);
            // The header is left as it was when no further block is read.
            for (;;) {
                zarbet::earlier_block b;
                zarbet::read_earlier_block(in, 0, b);
                if (b.header.index == 0 || stations.size() > 50) break;
                stations.push_back(b.header.index);
            }
        }
        stations.push_back(-1);
        for (int station : stations) {
            SCOPED_TRACE(station);
            zarbet::text_reader read("initmet file", (dir / "old.met").string());
            zarbet::text_reader past("initmet file", (dir / "old.met").string());
            ASSERT_EQ(read.open(), 0);
            ASSERT_EQ(past.open(), 0);
            for (int call = 1; call <= 4; ++call) {
                zarbet::earlier_block b;
                zarbet::earlier_header h;
                const bool continues = zarbet::read_earlier_block(read, station, b);
                EXPECT_EQ(zarbet::read_past_earlier_block(past, station, h), continues)
                    << "call " << call;
                EXPECT_EQ(past.line_number(), read.line_number()) << "call " << call;
                EXPECT_EQ(h.nlines1, b.header.nlines1);
                EXPECT_EQ(h.index, b.header.index);
                EXPECT_EQ(h.mflag, b.header.mflag);
            }
        }
    }
}

}  // namespace
