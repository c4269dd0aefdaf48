// Layout of the output met file in normal mode: header, title and units
// lines, the columns and edits of the record line, and block boundaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output_helpers.hpp"

using namespace output_test;
using zarbet_test::read_file;
using zarbet_test::temp_dir;

namespace {

// Each test fills a met_table, has met_out write it as text and compares the text read back,
// character by character. Most go through write_one, which writes one block with the run from
// layout_run and the shared site; the last test drives the writer itself to put two blocks in one
// file. A block is three lines (header, title, units) followed by its records, so record r of the
// first block is lines[2 + r]. The flag below serves as missing value of both site and run, and is
// wide enough to fill an eight-character field completely.
constexpr double flag = -9999.0;

// The block's site, station, flag and instrument height.
constexpr zarbet::position_site site{40.5, -105.25, 1650.0, 724000, flag, 2.0};

// The run's configuration.
zarbet::met_config layout_run()
{
    // These values reappear in the expected header as "     3", "  7.00", " 1.00" and "-9999.00",
    // so a change here must be made there too.
    zarbet::met_config config;
    config.ndatpos = 3;
    config.timeoffset = 7.0;
    config.timstep = 1.0;
    config.mflag = flag;
    return config;
}

// A record in which every value has its own text.
void fill_row(met_table& met, int r)
{
    // Listed in met_col order. The record line shows only the first 34; the last two, 0.1 and 1.5,
    // have no field in it.
    const double v[36] = {2004,  45,    13,     30,    1013.25, -5.5,   85,    3.2,  270,
                          0.254, 2,     0,      1,     0.5,     1.2,    6,     0.3,  3.5,
                          3,     0.1,   8,      5,     450.5,   300.25, 150.2, 90.1, 250.75,
                          310.4, 60.12, 180.06, 0.125, 272.15,  20.5,   3,     0.1,  1.5};
    for (int c = 1; c <= zarbet::met_ncol; ++c) met(r, met_col_at(c)) = v[c - 1];
}

// n is the record count passed to met_out and may be smaller than the table; 0 gives a block
// without records. The text is returned by value, so callers don't depend on the directory.
std::string write_one(int n, const met_table& met)
{
    temp_dir dir;
    write_blocks(layout_run(), dir / "out.met", {{&met, n}}, site);
    return read_file(dir / "out.met");
}

TEST(MetOutLayout, HeaderTitleAndUnitsLines)
{
    met_table met(2);
    met.fill(flag);
    const std::vector<std::string> lines = lines_of(write_one(2, met));
    ASSERT_EQ(lines.size(), 5u);

    // Eleven fields of widths 6, 3, 7, 9, 9, 10, 6, 6, 5, 8 and 8, joined by ten single blanks: 77
    // + 10 = 87 characters. The 34 is the number of values in a record line.
    const std::string header = std::string("     2") + " " + " 34" + " " + " 40.500" + " " +
                               " -105.250" + " " + " 1650.000" + " " + "    724000" + " " +
                               "     3" + " " + "  7.00" + " " + " 1.00" + " " + "-9999.00" + " " +
                               "   2.000";
    EXPECT_EQ(lines[0], header);
    EXPECT_EQ(lines[0].size(), 87u);

    const std::string& title = lines[1];
    EXPECT_EQ(title.size(), 257u);
    // Columns are 1-based. The last label, "Aer" at 255, ends at 257, which is the whole length of
    // the line, so no blanks trail it.
    const std::vector<std::pair<const char*, std::size_t>> labels = {
        {"Year", 1},   {"JD", 7},       {"Hr", 11},    {"M ", 16},    {"APres", 20},  {"ATemp", 28},
        {"RH", 38},    {"WnSp", 45},    {"WDir", 53},  {"Prec ", 61}, {"PT ", 68},    {"Prec2", 73},
        {"PT2", 80},   {"LCAmt", 86},   {"LCHt", 95},  {"LCT", 101},  {"MCAmt", 107}, {"MCHt", 116},
        {"MCT", 122},  {"HCAmt", 128},  {"HCHt", 137}, {"HCT", 143},  {"STot", 151},  {"SDir", 160},
        {"SDif", 169}, {"UpSol", 177},  {"IR ", 188},  {"IRUp", 195}, {"SZen", 204},  {"SAz", 214},
        {"Snow", 223}, {"Grtemp", 232}, {"Vis", 245},  {"Aer", 255}};
    std::size_t letters = 0;
    for (const auto& [label, col] : labels) {
        EXPECT_EQ(title.compare(col - 1, std::string(label).size(), label), 0) << label;
        // A label holds at most one blank, so subtracting 1 leaves its visible characters: "Prec "
        // counts 4.
        letters += std::string(label).find(' ') == std::string::npos
                       ? std::string(label).size()
                       : std::string(label).size() - 1;
    }
    // Nothing but the labels and blanks.
    std::size_t non_blank = 0;
    for (char ch : title) non_blank += ch != ' ';
    EXPECT_EQ(non_blank, letters);

    const std::string& units = lines[2];
    EXPECT_EQ(units.size(), 247u);
    // Units repeat, so the column is what tells them apart. The first "mm/stp" covers 59 to 64 and
    // so ends with the precipitation field, 57 to 64.
    const std::vector<std::pair<const char*, std::size_t>> unit_labels = {
        {"mbar", 21},   {"C", 30},      {"%", 38},      {"m/s", 46},    {"mm/stp", 59},
        {"mm/stp", 72}, {"km", 95},     {"km", 116},    {"km", 137},    {"W/m^2", 150},
        {"W/m^2", 159}, {"W/m^2", 168}, {"W/m^2", 177}, {"W/m^2", 186}, {"W/m^2", 195},
        {"m", 225},     {"K", 236},     {"km", 246}};
    std::size_t unit_letters = 0;
    for (const auto& [label, col] : unit_labels) {
        EXPECT_EQ(units.compare(col - 1, std::string(label).size(), label), 0) << label << col;
        unit_letters += std::string(label).size();
    }
    non_blank = 0;
    for (char ch : units) non_blank += ch != ' ';
    EXPECT_EQ(non_blank, unit_letters);
}

TEST(MetOutLayout, RecordLineColumns)
{
    met_table met(1);
    fill_row(met, 1);
    const std::vector<std::string> lines = lines_of(write_one(1, met));
    ASSERT_EQ(lines.size(), 4u);
    const std::string& rec = lines[3];
    // The aerosol field ends at column 258, one past the end of the title line.
    ASSERT_EQ(rec.size(), 258u);

    const char* expected[34] = {
        "2004",     "  45",     "  13",        "  30",     " 1013.25",  "   -5.50", "   85.00",
        "    3.20", "  270.00", "   0.254",    "    2",    "   0.000",  "    1",    "    0.50",
        "    1.20", "    6",    "    0.30",    "    3.50", "    3",     "    0.10", "    8.00",
        "    5",    "  450.50", "  300.25",    "  150.20", "   90.10",  "  250.75", "  310.40",
        "   60.12", "  180.06", "      0.125", "  272.15", "    20.50", "    3"};
    for (int k = 1; k <= 34; ++k) {
        EXPECT_EQ(field(rec, met_col_at(k)), expected[k - 1]) << title(met_col_at(k));
    }
    // These are the only columns outside every field. Up to column 145 the fields adjoin, and
    // blanks there come only from padding within a field.
    for (int col :
         {146, 155, 164, 173, 182, 191, 200, 209, 218, 230, 239, 249, 250, 251, 252, 253}) {
        EXPECT_EQ(rec[static_cast<std::size_t>(col - 1)], ' ') << "column " << col;
    }
}

TEST(MetOutLayout, EditingOfValues)
{
    struct edit_case {
        met_col col;
        double v;
        const char* text;
    };
    // A value too wide for its field becomes asterisks across the full width: 12345 needs five
    // characters where the day has four. Integer columns cut toward zero, so -2.9 gives -2, and a
    // negative value that rounds to zero keeps its sign.
    const std::vector<edit_case> cases = {
        {met_col::precip, -1000.0, "********"},      // nine characters needed in F8.3
        {met_col::precip_type, 1.9999999, "    1"},  // truncation, not rounding
        {met_col::precip2_type, -0.5, "    0"},      // -0.5 truncates to 0
        {met_col::low_type, -2.9, "   -2"},
        {met_col::wind_direction, flag, "-9999.00"},  // fills its field, touching WnSp
        {met_col::low_amount, 0.005, "    0.01"},     // 0.005 is stored just above 0.005
        {met_col::pressure, 0.125, "    0.12"},       // exactly 0.125: ties to even
        {met_col::temperature, -0.001, "   -0.00"},
        {met_col::snow_depth, 123456.7891, " 123456.789"},
        {met_col::day, 12345.0, "****"},
        {met_col::aerosol, -9999.0, "-9999"},
    };
    for (const edit_case& c : cases) {
        SCOPED_TRACE(title(c.col));
        met_table met(1);
        // The row is refilled for each case so that only one value differs; the length check then
        // shows that an overflowing value doesn't shift the columns after it.
        fill_row(met, 1);
        met(1, c.col) = c.v;
        const std::vector<std::string> lines = lines_of(write_one(1, met));
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[3].size(), 258u);
        EXPECT_EQ(field(lines[3], c.col), c.text);
    }

    // Touching values: the flag follows the wind speed with no blank.
    met_table met(1);
    fill_row(met, 1);
    met(1, met_col::wind_speed) = 12.34;
    met(1, met_col::wind_direction) = flag;
    // Wind speed takes columns 41 to 48 and direction 49 to 56, hence 16 characters from offset
    // 40.
    EXPECT_EQ(lines_of(write_one(1, met))[3].substr(40, 16), "   12.34-9999.00");
}

TEST(MetOutLayout, EmptyBlockAndTwoBlocks)
{
    met_table met(3);
    for (int r = 1; r <= 3; ++r) fill_row(met, r);

    // A count of 0 still writes the header, title and units lines, although the table has three
    // filled rows.
    const std::vector<std::string> empty = lines_of(write_one(0, met));
    ASSERT_EQ(empty.size(), 3u);
    EXPECT_EQ(empty[0].substr(0, 6), "     0");

    temp_dir dir;
    met_table second(2);
    for (int r = 1; r <= 2; ++r) fill_row(second, r);
    second(2, met_col::temperature) = 21.0;
    {
        // write_blocks takes a single site, so the writer is set up by hand here. Both calls must
        // share it to land in the same file, and the file is closed before it is read.
        zarbet::text_writer out("output file", (dir / "out.met").string());
        ASSERT_EQ(out.open(), 0);
        const zarbet::met_config config = layout_run();
        zarbet::met_writer writer(out, config);
        zarbet::run_files files;
        files.blocks = &writer;
        zarbet::diagnostics diag;
        zarbet::met_out(config, 3, met, files, site, diag);
        zarbet::position_site next = site;
        next.station = 724001;
        zarbet::met_out(config, 2, second, files, next, diag);
        out.close();
    }
    const std::string text = read_file(dir / "out.met");
    // Checked on the raw text because lines_of drops line ends and would give the same lines
    // without the final one.
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines.size(), 3u + 3u + 3u + 2u);
    EXPECT_EQ(lines[0].substr(0, 6), "     3");
    EXPECT_EQ(lines[0].substr(39, 10), "    724000");
    EXPECT_EQ(lines[6].substr(0, 6), "     2");
    EXPECT_EQ(lines[6].substr(39, 10), "    724001");
    EXPECT_EQ(lines[7], lines[1]);
    EXPECT_EQ(lines[8], lines[2]);
    // Index 10 is the second record of the second table, the one row set to 21.0 instead of -5.5.
    EXPECT_EQ(field(lines[10], met_col::temperature), "   21.00");
}

}  // namespace
