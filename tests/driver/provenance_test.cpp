// The provenance file and the run summary on every fixture and example that
// completes: the met file, log and standard output are those of the run
// without the options; the provenance file has one row per record line with
// its station and time, and an observed code only where the raw file holds
// a value; the summaries count what the provenance file holds. The files are
// read here with readers of their own, independent of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "test_support.hpp"

using namespace zarbet_test;

namespace {

constexpr int first_coded = 5;  // pressure
constexpr int last_coded = 34;  // aerosol

std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::string cur;
    for (const char c : s) {
        if (c == sep) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    parts.push_back(cur);
    return parts;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines = split(text, '\n');
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (std::string& l : lines) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
    }
    return lines;
}

std::string trimmed(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The raw-file keys that give each met column its observed values.
const std::map<int, std::vector<std::string>>& observed_keys()
{
    static const std::map<int, std::vector<std::string>> keys{
        {5, {"EDCS_AC_ATMOSPHERIC_PRESSURE"}},
        {6, {"EDCS_AC_AIR_TEMPERATURE", "EDCS_AC_AIR_TEMPERATURE_MEAN"}},
        {7, {"EDCS_AC_RELATIVE_HUMIDITY"}},
        {8, {"EDCS_AC_WIND_SPEED"}},
        {9, {"EDCS_AC_WIND_DIRECTION"}},
        {10, {"EDCS_AC_PRECIPITATION_RATE"}},
        {11, {"EDCS_AC_PRECIPITATION_TYPE"}},
        {12, {"EDCS_AC_PRECIPITATION_RATE_SNOW"}},
        {13, {"EDCS_AC_PRECIPITATION_TYPE_SNOW"}},
        {14, {"EDCS_AC_CLOUD_COVER_FRACTION_LOW"}},
        {15, {"EDCS_AC_CLOUD_BASE_HEIGHT_LOW_LEVEL"}},
        {16, {"EDCS_AC_CLOUD_LOW_TYPE"}},
        {17, {"EDCS_AC_CLOUD_COVER_FRACTION_MIDDLE"}},
        {18, {"EDCS_AC_CLOUD_BASE_HEIGHT_MIDDLE_LEVEL"}},
        {19, {"EDCS_AC_CLOUD_MIDDLE_TYPE"}},
        {20, {"EDCS_AC_CLOUD_COVER_FRACTION_HIGH"}},
        {21, {"EDCS_AC_CLOUD_BASE_HEIGHT_HIGH_LEVEL"}},
        {22, {"EDCS_AC_CLOUD_HIGH_TYPE"}},
        {23, {"RADIATION_SOLAR_GLOBAL"}},
        {24, {"EDCS_AC_RADIATION_SOLAR_DIRECT"}},
        {25, {"EDCS_AC_RADIATION_SOLAR_DIFFUSED"}},
        {26, {"RADIATION_SOLAR_REFLECTED"}},
        {27, {"EDCS_AC_RADIATION_HEAT_FLUX_INFRARED"}},
        {28, {"RADIATION_HEAT_FLUX_INFRARED_REFLECTED"}},
        {29, {"EDCS_AC_ANGLE_ELEVATION_SOLAR_HORIZONTAL"}},
        {30, {"EDCS_AC_ANGLE_AZIMUTH_SOLAR_TRUE_NORTH"}},
        {31, {"EDCS_AC_PRECIPITATION_SNOW_DEPTH"}},
        {32, {"EDCS_AC_SOIL_TEMPERATURE_SURFACE_LAYER"}},
        {33, {"VISIBILITY_DISTANCE"}},
        {34, {"VISIBILITY_TYPE"}},
    };
    return keys;
}

// The few metadata values the checks need: key and first value word.
struct metadata {
    std::map<std::string, std::string> values;

    [[nodiscard]] bool has(const std::string& key) const { return values.count(key) != 0; }
    [[nodiscard]] double real(const std::string& key, double otherwise) const
    {
        const auto it = values.find(key);
        return it == values.end() ? otherwise : std::stod(it->second);
    }
    // The raw column (from 1) of a met column's observed values; 0 when
    // none is named.
    [[nodiscard]] int raw_column(int met_col) const
    {
        for (const std::string& k : observed_keys().at(met_col)) {
            const auto it = values.find(k);
            if (it != values.end()) return std::stoi(it->second);
        }
        return 0;
    }
};

metadata read_metadata(const fs::path& p)
{
    metadata m;
    for (const std::string& line : lines_of(read_file(p))) {
        std::istringstream words(line);
        std::string key, value;
        if (!(words >> key >> value)) continue;
        // The first mention holds, as a later repeat of a key does not.
        m.values.emplace(key, value);
    }
    return m;
}

// The raw records of each position, as free-format numbers: a record of
// ncol numbers may run over several lines, the rest of its last line is
// dropped.
class raw_records {
public:
    raw_records(const fs::path& p, const metadata& m) : lines_(lines_of(read_file(p)))
    {
        ncol_ = static_cast<int>(m.real("NO_DATA_COLUMNS", 0));
        nsub_ = static_cast<int>(m.real("NSUBHRD_LINES", 0));
        const int nhrd = static_cast<int>(m.real("NHRD_LINES", 0));
        if (nhrd > nsub_) at_ = static_cast<std::size_t>(nhrd - nsub_);
    }
    // The next position's first n records.
    std::vector<std::vector<double>> position(int n)
    {
        at_ += static_cast<std::size_t>(nsub_);
        std::vector<std::vector<double>> recs;
        for (int r = 0; r < n && at_ < lines_.size(); ++r) {
            std::vector<double> rec;
            while (static_cast<int>(rec.size()) < ncol_ && at_ < lines_.size()) {
                std::string line = lines_[at_++];
                std::replace(line.begin(), line.end(), ',', ' ');
                std::istringstream nums(line);
                double v = 0.0;
                while (static_cast<int>(rec.size()) < ncol_ && nums >> v) rec.push_back(v);
            }
            recs.push_back(rec);
        }
        return recs;
    }

private:
    std::vector<std::string> lines_;
    std::size_t at_ = 0;
    int ncol_ = 0, nsub_ = 0;
};

// One block of the met file: its station and record lines.
struct met_block {
    std::string station;
    std::vector<std::string> records;
};

std::vector<met_block> read_met_blocks(const std::string& text)
{
    std::vector<met_block> blocks;
    const std::vector<std::string> lines = lines_of(text);
    std::size_t i = 0;
    while (i < lines.size()) {
        std::istringstream head(lines[i]);
        std::vector<std::string> words;
        for (std::string w; head >> w;) words.push_back(w);
        EXPECT_GE(words.size(), 6U) << "block header: " << lines[i];
        if (words.size() < 6) return blocks;
        met_block b;
        b.station = words[5];
        const long long n = std::stoll(words[0]);
        i += 3;  // header, titles, units
        for (long long r = 0; r < n && i < lines.size(); ++r) b.records.push_back(lines[i++]);
        blocks.push_back(std::move(b));
    }
    return blocks;
}

// The time fields of a record line (4 characters each), without blanks.
std::vector<std::string> record_time(const std::string& line)
{
    std::vector<std::string> t;
    for (int k = 0; k < 4; ++k)
        t.push_back(trimmed(line.substr(static_cast<std::size_t>(k) * 4, 4)));
    return t;
}

bool names_value(double v, double flag, bool code_column)
{
    if (std::fabs(v - flag) <= 2.220446049250313e-16) return false;
    return !code_column || std::trunc(v) != std::trunc(flag);
}

bool is_code_column(int c)
{
    return c == 11 || c == 13 || c == 16 || c == 19 || c == 22 || c == 34;
}

bool has_temporary_file(const fs::path& dir)
{
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().find(".tmp-") != std::string::npos) return true;
    }
    return false;
}

using count_key = std::tuple<std::string, std::string, char>;  // station, column, code

// Every case of the end-to-end runs that completes.
std::vector<fs::path> completing_cases()
{
    std::vector<fs::path> cases;
    for (const fs::path& root : {data_path("e2e"), fs::path(ZARBET_EXAMPLES)}) {
        for (const auto& e : fs::directory_iterator(root)) {
            const fs::path expected = e.path() / "expected";
            if (!e.is_directory() || !fs::exists(expected) || fs::exists(expected / "status")) {
                continue;
            }
            cases.push_back(e.path());
        }
    }
    std::sort(cases.begin(), cases.end());
    return cases;
}

std::string case_name(const fs::path& p)
{
    return p.parent_path().filename().string() + "_" + p.filename().string();
}

std::string output_name(const fs::path& src)
{
    return trimmed(lines_of(read_file(src / "weather.inp")).at(2));
}

class Provenance : public ::testing::TestWithParam<fs::path> {};

TEST_P(Provenance, FileAndSummariesDescribeTheRecordsWritten)
{
    const fs::path src = GetParam();
    temp_dir dir;
    copy_run_inputs(src, dir.path());
    const run_result r = run_zarbet(dir.path(), "--provenance prov.csv --summary summary.csv");
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    // The met file, the log and standard output are those of a plain run.
    const fs::path expected = src / "expected";
    EXPECT_EQ(r.out, fs::exists(expected / "stdout") ? read_file(expected / "stdout") : "");
    for (const auto& e : fs::directory_iterator(expected)) {
        const std::string name = e.path().filename().string();
        if (name == "stdout" || name == "stderr") continue;
        EXPECT_TRUE(read_file(dir / name) == read_file(e.path())) << name << " differs";
    }
    EXPECT_FALSE(has_temporary_file(dir.path()));

    // The expected provenance and summary files, where the case has them.
    const fs::path expected_prov = src / "expected-provenance";
    if (fs::exists(expected_prov)) {
        EXPECT_EQ(read_file(dir / "prov.csv"), read_file(expected_prov / "provenance.csv"));
        EXPECT_EQ(read_file(dir / "summary.csv"), read_file(expected_prov / "summary.csv"));
    }

    const std::vector<std::string> rows = lines_of(read_file(dir / "prov.csv"));
    ASSERT_FALSE(rows.empty());
    const std::vector<std::string> head = split(rows[0], ',');
    ASSERT_EQ(head.size(), 35U);
    EXPECT_EQ(head[0], "station");
    EXPECT_EQ(head[1], "Year");
    EXPECT_EQ(head[5], "APres");
    EXPECT_EQ(head[34], "Aer");

    const metadata meta = read_metadata(dir / trimmed(lines_of(read_file(src / "weather.inp"))[0]));
    raw_records raw(dir / trimmed(lines_of(read_file(src / "weather.inp"))[1]), meta);
    const double flag = meta.real("MISSING_FLAG", 0.0);
    const std::vector<met_block> blocks = read_met_blocks(read_file(dir / output_name(src)));

    std::map<count_key, long long> counted;
    std::size_t row = 1;
    for (const met_block& b : blocks) {
        std::vector<std::vector<std::string>> new_rows;
        for (const std::string& line : b.records) {
            ASSERT_LT(row, rows.size()) << "fewer provenance rows than record lines";
            const std::vector<std::string> cells = split(rows[row++], ',');
            ASSERT_EQ(cells.size(), 35U) << rows[row - 1];
            EXPECT_EQ(cells[0], b.station);
            const std::vector<std::string> t = record_time(line);
            for (int k = 0; k < 4; ++k) EXPECT_EQ(cells[1 + k], t[k]) << line;
            bool kept_or_gap = false;
            for (int c = first_coded; c <= last_coded; ++c) {
                const std::string& cell = cells[static_cast<std::size_t>(c)];
                ASSERT_EQ(cell.size(), 1U);
                EXPECT_NE(std::string("oapdrmgk-").find(cell[0]), std::string::npos) << cell;
                if (cell[0] != 'o')
                    ++counted[{b.station, head[static_cast<std::size_t>(c)], cell[0]}];
                if (cell[0] == 'k' || cell[0] == 'g') kept_or_gap = true;
            }
            if (!kept_or_gap) new_rows.push_back(cells);
        }
        // The new records of the block are the position's raw records, in order.
        const std::vector<std::vector<double>> recs =
            raw.position(static_cast<int>(new_rows.size()));
        ASSERT_EQ(recs.size(), new_rows.size());
        for (std::size_t i = 0; i < new_rows.size(); ++i) {
            for (int c = first_coded; c <= last_coded; ++c) {
                if (new_rows[i][static_cast<std::size_t>(c)] != "o") continue;
                SCOPED_TRACE("station " + b.station + " record " + std::to_string(i + 1) + " " +
                             head[static_cast<std::size_t>(c)]);
                const int col = meta.raw_column(c);
                ASSERT_GE(col, 1) << "observed without a raw column";
                ASSERT_LE(static_cast<std::size_t>(col), recs[i].size());
                EXPECT_TRUE(names_value(recs[i][static_cast<std::size_t>(col) - 1], flag,
                                        is_code_column(c)))
                    << "observed where the raw value is missing";
            }
        }
    }
    EXPECT_EQ(row, rows.size()) << "more provenance rows than record lines";

    // The summary file holds the same counts, the observed ones left out.
    std::map<count_key, long long> summed;
    const std::vector<std::string> sums = lines_of(read_file(dir / "summary.csv"));
    ASSERT_FALSE(sums.empty());
    EXPECT_EQ(sums[0], "station,column,code,count");
    for (std::size_t i = 1; i < sums.size(); ++i) {
        const std::vector<std::string> f = split(sums[i], ',');
        ASSERT_EQ(f.size(), 4U) << sums[i];
        ASSERT_EQ(f[2].size(), 1U);
        EXPECT_NE(f[2], "o");
        summed[{f[0], f[1], f[2][0]}] += std::stoll(f[3]);
    }
    EXPECT_EQ(summed, counted);

    // Standard error ends with the same counts, per station and column.
    const std::string err = r.err.substr(without_summary(r.err).size());
    std::map<count_key, long long> printed;
    std::string station;
    for (const std::string& line : lines_of(err)) {
        if (line.rfind("station ", 0) == 0) {
            std::istringstream w(line.substr(8));
            w >> station;
            // The one-line form: "| Col: c n c n" parts after the record count.
            const std::size_t bar = line.find("records  ");
            if (blocks.size() > 20 && bar != std::string::npos) {
                for (const std::string& part : split(line.substr(bar + 9), '|')) {
                    std::istringstream p(part);
                    std::string col;
                    p >> col;
                    if (col.empty() || col.back() != ':') continue;
                    col.pop_back();
                    std::string code;
                    long long n = 0;
                    while (p >> code >> n) printed[{station, col, code[0]}] += n;
                }
            }
            continue;
        }
        if (line.rfind("  ", 0) != 0 || line.find(':') == std::string::npos) continue;
        std::istringstream p(line);
        std::string col, code;
        p >> col;
        col.pop_back();
        long long n = 0;
        while (p >> code >> n) printed[{station, col, code[0]}] += n;
    }
    EXPECT_EQ(printed, counted);
}

INSTANTIATE_TEST_SUITE_P(Cases, Provenance, ::testing::ValuesIn(completing_cases()),
                         [](const ::testing::TestParamInfo<fs::path>& p) {
                             std::string n = case_name(p.param);
                             for (char& c : n) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return n;
                         });

}  // namespace
