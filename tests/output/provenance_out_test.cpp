// The codes of the record lines written: counted per block, written as CSV
// rows with the record's time as the met file writes it, and summed up.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "common/met_columns.hpp"
#include "common/met_table.hpp"
#include "common/provenance.hpp"
#include "common/text_io.hpp"
#include "output/provenance_out.hpp"
#include "test_support.hpp"

namespace {

using zarbet::met_col;
using zarbet::prov;

// Owns the values and codes of one record line. The values start at column 1 and the codes at
// column 5, because the four time columns carry no code.
struct record {
    std::array<double, zarbet::met_ncol> values{};
    std::array<prov, zarbet::prov_ncol> codes{};

    // Gives every coded column the same code; with() then changes single ones. Values after the
    // minute stay 0.
    record(double year, double day, double hour, double minute, prov all)
    {
        values[0] = year, values[1] = day, values[2] = hour, values[3] = minute;
        codes.fill(all);
    }
    record& with(met_col c, prov p)
    {
        // Humidity is column 7, so its code has index 2 and is the third code of a CSV row. A
        // column below 5 has no code and would index outside the array.
        codes[static_cast<std::size_t>(zarbet::number(c) - 5)] = p;
        return *this;
    }
};

// A block of station starts.
void begin(zarbet::provenance_out& out, int station)
{
    // The site ends with this function, so its station number has to be taken during begin_block.
    const zarbet::position_site site{.station = station};
    out.begin_block({0, 0, &site});
}

void put(zarbet::provenance_out& out, const record& r)
{
    // Both rows are made from pointers into r. A temporary record passed by the caller lives until
    // the call is over, which is long enough.
    out.record(zarbet::const_met_row(r.values.data()), zarbet::const_prov_row(r.codes.data()));
}

TEST(ProvenanceOut, RowsCountsAndSummaries)
{
    zarbet_test::temp_dir dir;
    zarbet::text_writer csv("provenance file", (dir / "p.csv").string());
    ASSERT_EQ(csv.open(), 0);
    zarbet::provenance_out out(&csv);
    begin(out, 7);
    // Blocks stay open until the next begin, so this record and the next two all count for station
    // 7.
    put(out, record(2006, 200, 12, 0, prov::observed).with(met_col::humidity, prov::persisted));
    // A time too wide for its field is written as the met file writes it.
    put(out, record(2006, 200, 12.9, 30, prov::observed)
                 .with(met_col::humidity, prov::replaced)
                 .with(met_col::sw_total, prov::modelled));
    // Past the common range of the fields: below 1, negative, and just
    // below the field's limit.
    put(out, record(2006, 0.4, -3, 9999.7, prov::observed));
    begin(out, -12);
    put(out, record(99999, 1, 0, 0, prov::kept));
    csv.close();

    // The third code is RH, persisted in the first record. In the second row r stands there
    // instead, and m is the nineteenth code, STot, column 23. The times are cut, not rounded: 12.9
    // gives 12, 0.4 gives 0 and 9999.7 gives 9999, while 99999 does not fit and gives asterisks.
    const std::string codes30 = "o,o,p,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o";
    EXPECT_EQ(zarbet_test::read_file(dir / "p.csv"),
              "station,Year,JD,Hr,M,APres,ATemp,RH,WnSp,WDir,Prec,PT,Prec2,PT2,LCAmt,LCHt,LCT,"
              "MCAmt,MCHt,MCT,HCAmt,HCHt,HCT,STot,SDir,SDif,UpSol,IR,IRUp,SZen,SAz,Snow,Grtemp,"
              "Vis,Aer\n"
              "7,2006,200,12,0," +
                  codes30 +
                  "\n"
                  "7,2006,200,12,30,o,o,r,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,m,o,o,o,o,o,o,o,o,o,o,o\n"
                  "7,2006,0,-3,9999,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o\n"
                  "-12,****,1,0,0,k,k,k,k,k,k,k,k,k,k,k,k,k,k,k,k,k,k,k,k,k,k,k,k,k,k,k,k,k,k\n");

    ASSERT_EQ(out.blocks().size(), 2U);
    EXPECT_EQ(out.blocks()[0].records, 3);
    // The three records of the block have RH persisted, replaced and observed, one each, so each
    // code counts 1.
    EXPECT_EQ(out.blocks()[0].count(met_col::humidity, prov::persisted), 1);
    EXPECT_EQ(out.blocks()[0].count(met_col::humidity, prov::observed), 1);
    EXPECT_EQ(out.blocks()[0].count(met_col::pressure, prov::observed), 3);
    EXPECT_EQ(out.blocks()[1].count(met_col::aerosol, prov::kept), 1);

    // Columns with observed values only are left out, which is why station 7 lists just RH and
    // STot. Kept values do count as not observed, so station -12 lists all its coded columns.
    EXPECT_EQ(
        zarbet::summary_text(out.blocks()),
        "zarbet: summary: values not observed, per station and column\n"
        "station 7  3 records\n"
        "  RH:      p 1 r 1\n"
        "  STot:    m 1\n"
        "station -12  1 record\n"
        "  APres:   k 1\n" +
            [] {
                std::string rest;
                for (int n = 6; n <= 34; ++n) {
                    const std::string t(zarbet::title(zarbet::met_col_at(n)));
                    // The blanks after the colon pad the title to eight characters, so that the
                    // counts line up; a title longer than eight would make the subtraction wrap
                    // around.
                    rest += "  " + t + ":" + std::string(8 - t.size(), ' ') + "k 1\n";
                }
                return rest;
            }());

    zarbet::text_writer sums("summary file", (dir / "s.csv").string());
    ASSERT_EQ(sums.open(), 0);
    zarbet::write_summary_csv(out.blocks(), sums);
    sums.close();
    const std::string s = zarbet_test::read_file(dir / "s.csv");
    // Compared up to the second column of station -12; the rows after it follow the same pattern.
    // Were that row absent, find would give npos and the whole text would be compared.
    EXPECT_EQ(s.substr(0, s.find("-12,ATemp")),
              "station,column,code,count\n7,RH,p,1\n7,RH,r,1\n7,STot,m,1\n-12,APres,k,1\n");
}

// More than 20 blocks: one line each, the quantities parted by bars; a
// block of observed values only says so.
TEST(ProvenanceOut, OneLinePerBlockBeyondTwenty)
{
    // Made without a CSV writer: the counts are kept all the same.
    zarbet::provenance_out out;
    // 21 is the smallest number of blocks that gives the one-line form.
    for (int b = 1; b <= 21; ++b) {
        begin(out, b);
        record r(2006, 1, 0, 0, prov::observed);
        if (b == 1)
            r.with(met_col::humidity, prov::persisted).with(met_col::precip, prov::defaulted);
        put(out, r);
    }
    const std::string text = zarbet::summary_text(out.blocks());
    EXPECT_EQ(text.substr(0, text.find("station 3 ")),
              "zarbet: summary: values not observed, per station and column\n"
              "station 1  1 record  RH: p 1 | Prec: d 1\n"
              "station 2  1 record  all observed\n");
    // One heading line and 21 block lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 22);
}

// Many records against a plain count: runs of equal records, records that
// change a few codes or all of them, more patterns than the counting keeps
// at once, blocks of one record, and the counts asked for in between.
TEST(ProvenanceOut, CountsMatchAPlainCount)
{
    // The fixed seed gives the same records in every run, so a failure can be repeated.
    std::mt19937 random(20061);
    const auto any_code = [&] { return zarbet::prov_codes[random() % zarbet::prov_codes.size()]; };
    const std::array<int, 4> sizes{4000, 1, 700, 2};
    std::vector<zarbet::prov_table> tables;
    using counts = std::array<std::array<long long, zarbet::prov_codes.size()>, zarbet::prov_ncol>;
    std::vector<counts> expected(sizes.size(), counts{});
    for (std::size_t b = 0; b < sizes.size(); ++b) {
        // The reference is used only within this pass; the next emplace_back may move the tables.
        zarbet::prov_table& t = tables.emplace_back(sizes[b]);
        std::array<prov, zarbet::prov_ncol> codes;
        codes.fill(prov::observed);
        for (int r = 1; r <= sizes[b]; ++r) {
            // 0 redraws all codes, 1 to 9 redraw one to three, and 10 to 19 leave the record equal
            // to the one before, since codes carries over. For example 5 gives 5 % 3 = 2 and so
            // three draws, which may hit the same column or draw the same code again.
            const auto change = random() % 20;
            if (change == 0) {
                for (prov& c : codes) c = any_code();
            } else if (change < 10) {
                for (std::uint_fast32_t n = 0; n <= change % 3; ++n)
                    codes[random() % codes.size()] = any_code();
            }
            std::copy(codes.begin(), codes.end(), t.record(r).data());
            for (std::size_t k = 0; k < codes.size(); ++k) {
                ++expected[b][k][zarbet::code_index(codes[k])];
            }
        }
    }
    const auto check = [&](const std::vector<zarbet::block_counts>& got, const char* how) {
        ASSERT_EQ(got.size(), sizes.size()) << how;
        for (std::size_t b = 0; b < sizes.size(); ++b) {
            EXPECT_EQ(got[b].station, static_cast<int>(b) + 1) << how;
            EXPECT_EQ(got[b].records, sizes[b]) << how;
            EXPECT_TRUE(got[b].n == expected[b]) << how << ", block " << b + 1;
        }
    };

    // One table serves all blocks, so it needs as many rows as the largest. Its values do not
    // matter here, as no CSV is written.
    const zarbet::met_table met(4000);
    zarbet::provenance_out by_record;
    for (std::size_t b = 0; b < sizes.size(); ++b) {
        begin(by_record, static_cast<int>(b) + 1);
        for (int r = 1; r <= sizes[b]; ++r) {
            by_record.record(met.record(r), tables[b].record(r));
            // Asks in the middle of the first block: the open block has to be up to date, and the
            // final check shows that asking did not disturb the later counts.
            if (b == 0 && r == 1234) {
                EXPECT_EQ(by_record.blocks().back().records, 1234);
            }
        }
    }
    check(by_record.blocks(), "record by record");
}

}  // namespace
