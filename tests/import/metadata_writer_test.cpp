// The metadata file the import writes, read back by the run's own
// translation: every key it writes is one the run knows, and the run takes
// from it the counts, the clock, the site and each column the import wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/diagnostics.hpp"
#include "common/met_config.hpp"
#include "common/text_io.hpp"
#include "import/metadata_writer.hpp"
#include "metadata/datatrans.hpp"
#include "metadata/metadata_keys.hpp"

namespace {

using zarbet::quantity;
using zarbet::import::metadata_facts;
using zarbet::import::slot;
using zarbet::import::slot_count;

// Each case pairs a set of import facts with the columns the run has to find. The facts go through
// metadata_text, and the text is judged twice: its keys are looked up in the run's own key tables,
// and the whole of it is put through zarbet::datatrans, so that the configuration can be compared
// with the facts it came from. A last test reads the unit flags the same way. The string here is
// the table description handed to the writer each time.
constexpr std::string_view table = "table.csv: 3 columns\n  T (degC)  air_temperature\n";

// The counts start at -1, so a translation that stops early cannot look like the expected 3 and 1;
// an empty stop means that nothing was thrown.
struct translated {
    zarbet::met_config config;
    int header_lines = -1, subheader_lines = -1;
    std::vector<zarbet::held_warning> warnings;
    std::string out;   // what the translation printed
    std::string stop;  // why it stopped, if it did
};

// Runs the translation over text in memory. An exception ends up in stop instead of ending the
// test here, so the caller has to check stop before it relies on config.
translated translate(const std::string& text)
{
    std::vector<char> bytes(text.begin(), text.end());
    zarbet::text_reader meta("metadata file", "site.mta");
    meta.open_text(bytes, 0);
    translated t;
    // The warnings are held, as a data position's are.
    zarbet::diagnostics holding({}, t.warnings);
    // The capture starts right before the call and ends after the catch, so it is closed on both
    // paths and the next case can open its own.
    testing::internal::CaptureStdout();
    try {
        t.config = zarbet::datatrans(t.header_lines, t.subheader_lines, meta, holding);
    } catch (const std::exception& e) {
        t.stop = e.what();
    }
    t.out = testing::internal::GetCapturedStdout();
    return t;
}

// Takes the first word of each line that is neither empty nor a # comment. The views point into
// the caller's text, which has to outlive the list: the test keeps it in a local string.
std::vector<std::string_view> keys_of(std::string_view text)
{
    std::vector<std::string_view> keys;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline has to empty the text: npos + 1 wraps to 0 and would hand
        // back the same text for ever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        keys.push_back(line.substr(0, line.find(' ')));
    }
    return keys;
}

bool is_key_of_the_run(std::string_view key)
{
    using namespace zarbet::metadata_keys;
    if (key == header_lines_key || key == subheader_lines_key ||
        key == row_of(quantity::year).key) {
        return true;
    }
    const auto named = [&](const auto& rows) {
        return std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.key == key; });
    };
    return named(int_keys) || named(real_keys) || named(quantity_keys);
}

metadata_facts hourly_with_every_column()
{
    metadata_facts f;
    f.positions = 2;
    f.records = 8760;
    // Four time columns (year, day, hour, minute), then one for each slot; cases() expects those
    // at 5 to 21.
    f.data_columns = 4 + slot_count;
    f.step = 60;
    f.missing_flag = -9999.0;
    f.gmt_minus_local = -1.0;
    f.instrument_height = 2.0;
    f.lat = 47.25;
    f.lon = 11.3975;
    f.elev = 578.5;
    f.year = 2021;
    f.used.fill(true);
    return f;
}

metadata_facts ten_minutes_of_rates()
{
    metadata_facts f;
    f.positions = 1;
    f.records = 144;
    f.data_columns = 7;
    f.step = 10;
    f.missing_flag = -999.0;
    f.gmt_minus_local = -1.5;
    f.instrument_height = 10.0;
    f.lat = -33.9;
    f.lon = 18.6;
    f.elev = 12.0;
    f.year = 1999;
    for (const slot s : {slot::temperature, slot::precipitation, slot::snow}) {
        f.used[static_cast<std::size_t>(s)] = true;
    }
    // A rate moves the column to another quantity: cases() expects precip_rate at 6 and
    // precip2_rate at 7, with both amounts absent.
    f.as_rate[static_cast<std::size_t>(slot::precipitation)] = true;
    f.as_rate[static_cast<std::size_t>(slot::snow)] = true;
    return f;
}

// The clock offset and the instrument height keep the defaults of metadata_facts, and the
// read-back test compares those too.
metadata_facts daily_means()
{
    metadata_facts f;
    f.positions = 1;
    f.records = 365;
    f.data_columns = 6;
    f.step = 1440;
    f.missing_flag = -9999.0;
    f.lat = 60.1;
    f.lon = -150.25;
    f.elev = 1234.56;
    f.year = 2030;
    f.used[static_cast<std::size_t>(slot::temperature)] = true;
    f.used[static_cast<std::size_t>(slot::humidity)] = true;
    // Together these two make the read-back test expect ttflag 2 and an averaging period of 20.
    f.mean_temperature = true;
    f.daily = true;
    return f;
}

struct writer_case {
    const char* name;
    metadata_facts facts;
    // The columns the run must find, by quantity.
    std::vector<std::pair<quantity, int>> columns;
};

// Columns count from 1 and leave no gap for an unused slot: with temperature and humidity alone,
// humidity is column 6, not 7 as in the full table.
std::vector<writer_case> cases()
{
    return {
        {"every column, hourly",
         hourly_with_every_column(),
         {{quantity::year, 1},
          {quantity::day, 2},
          {quantity::hour, 3},
          {quantity::minute, 4},
          {quantity::air_temperature, 5},
          {quantity::dew_point, 6},
          {quantity::humidity, 7},
          {quantity::pressure, 8},
          {quantity::wind_speed, 9},
          {quantity::wind_direction, 10},
          {quantity::precip_amount, 11},
          {quantity::precip2_amount, 12},
          {quantity::snow_depth, 13},
          {quantity::sw_total, 14},
          {quantity::sw_direct, 15},
          {quantity::sw_diffuse, 16},
          {quantity::ir_down, 17},
          {quantity::low_amount, 18},
          {quantity::mid_amount, 19},
          {quantity::high_amount, 20},
          {quantity::visibility, 21}}},
        {"rates, ten minutes",
         ten_minutes_of_rates(),
         {{quantity::air_temperature, 5},
          {quantity::precip_rate, 6},
          {quantity::precip2_rate, 7},
          {quantity::precip_amount, zarbet::absent_col},
          {quantity::precip2_amount, zarbet::absent_col}}},
        {"daily means",
         daily_means(),
         {{quantity::air_temperature, 5},
          {quantity::humidity, 6},
          {quantity::dew_point, zarbet::absent_col}}},
    };
}

TEST(MetadataWriter, WritesOnlyKeysTheRunReads)
{
    for (const writer_case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::string text = zarbet::import::metadata_text(table, c.facts);
        const std::vector<std::string_view> keys = keys_of(text);
        ASSERT_FALSE(keys.empty());
        for (const std::string_view key : keys) EXPECT_TRUE(is_key_of_the_run(key)) << key;
        // The year's key is written twice: the year of the data, then its
        // column (the order is checked by reading the file back).
        const std::string_view year = zarbet::metadata_keys::row_of(quantity::year).key;
        EXPECT_EQ(std::count(keys.begin(), keys.end(), year), 2);
        // No key is written twice but the year's.
        for (const std::string_view key : keys) {
            if (key != year) {
                EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 1) << key;
            }
        }
    }
}

TEST(MetadataWriter, TheRunReadsBackWhatWasWritten)
{
    for (const writer_case& c : cases()) {
        SCOPED_TRACE(c.name);
        const metadata_facts& f = c.facts;
        const translated t = translate(zarbet::import::metadata_text(table, f));
        ASSERT_EQ(t.stop, "");
        EXPECT_EQ(t.out, "");  // no disagreement of the column count
        EXPECT_TRUE(t.warnings.empty());
        EXPECT_EQ(t.header_lines, 3);
        EXPECT_EQ(t.subheader_lines, 1);
        const zarbet::met_config& config = t.config;
        EXPECT_EQ(config.ndatpos, static_cast<int>(f.positions));
        EXPECT_EQ(config.nlines, f.records);
        EXPECT_EQ(config.mxcol, f.data_columns);
        EXPECT_EQ(config.ncols, f.data_columns);
        // Minutes become hours: 60 gives 1, 1440 gives 24, and 10 gives a sixth, which has no
        // exact form, so a difference in the last places is allowed.
        EXPECT_DOUBLE_EQ(config.timstep, static_cast<double>(f.step) / 60.0);
        EXPECT_EQ(config.mflag, f.missing_flag);
        EXPECT_EQ(config.timeoffset, f.gmt_minus_local);
        EXPECT_EQ(config.iheight, f.instrument_height);
        // Compared exactly: a value such as 11.3975 or -150.25 has to come back from its decimal
        // text as the same number.
        EXPECT_EQ(config.lat, f.lat);
        EXPECT_EQ(config.mlong, f.lon);
        EXPECT_EQ(config.elev, f.elev);
        EXPECT_EQ(config.year0, f.year);
        for (const auto& [q, column] : c.columns) {
            EXPECT_EQ(config.col(q), column) << zarbet::metadata_keys::row_of(q).key;
        }
        // A mean temperature is recorded as one, with its averaging period.
        EXPECT_TRUE(config.ttflag == (f.mean_temperature ? "2" : "1"));
        EXPECT_EQ(config.ave_period, f.mean_temperature && f.daily ? 20 : 0);
    }
}

TEST(MetadataWriter, UnitWordsNameTheUnitsTheValuesAreIn)
{
    // These facts have no wind, pressure or snow depth column, so the flags of those are read from
    // the full table below.
    const translated t = translate(zarbet::import::metadata_text(table, ten_minutes_of_rates()));
    EXPECT_TRUE(t.config.tflag == "tc");
    EXPECT_TRUE(t.config.pflag == "mmh");
    EXPECT_TRUE(t.config.p2flag == "mmh");
    const translated every =
        translate(zarbet::import::metadata_text(table, hourly_with_every_column()));
    EXPECT_TRUE(every.config.wsflag == "mps");
    EXPECT_TRUE(every.config.paflag == "m");
    EXPECT_TRUE(every.config.sdflag2 == "a");
    EXPECT_TRUE(every.config.apflag == "mb");
}

}  // namespace
