// Fixture of the ingestion tests: a raw met file in a scratch folder, read
// by read_met into a table, with the inference log read back as text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "common/met_global.hpp"
#include "common/met_table.hpp"
#include "common/run_files.hpp"
#include "common/run_stop.hpp"
#include "common/text_io.hpp"
#include "ingest/read_met.hpp"
#include "test_support.hpp"

namespace zarbet_test {

// Site line of station 7.
inline const std::string site_line = "LAT 45.5 LON -110.5 ELE 1520.0 MET 7\n";

// One raw record: the numbers separated by blanks, then a line end.
inline std::string record_line(std::initializer_list<double> values)
{
    std::string line;
    for (double v : values) {
        if (!line.empty()) line.push_back(' ');
        line.append(std::to_string(v));
    }
    line.push_back('\n');
    return line;
}

// Number of times needle occurs in hay.
inline int count_of(const std::string& hay, const std::string& needle)
{
    int n = 0;
    for (std::size_t at = hay.find(needle); at != std::string::npos;
         at = hay.find(needle, at + needle.size())) {
        ++n;
    }
    return n;
}

// Runs f and returns the stop it raises; a test failure when it returns.
inline zarbet::run_stop stop_of(const std::function<void()>& f)
{
    try {
        f();
    } catch (const zarbet::run_stop& s) {
        return s;
    }
    ADD_FAILURE() << "the run did not stop";
    return zarbet::run_stop({}, {});
}

// Shared run state of a raw file of three columns: day, hour and air
// temperature in degrees Celsius; missing flag -999, metadata year 2001.
class ReadMet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Load-time state first: the reset leaves the unit codes alone.
        zarbet::met_global = zarbet::met_global_block{};
        zarbet::reset_met_global();
        zarbet::met_global_block& g = zarbet::met_global;
        g.mflag = -999.0;
        g.year0 = 2001;
        g.jday_col = 1;
        g.hr_col = 2;
        g.tmp_col = 3;
        g.ttflag.set("1");
        g.mxcol = 3;
    }

    // Writes the raw file and opens it and the log.
    void open(const std::string& raw_text)
    {
        write_file(dir / "raw.txt", raw_text);
        raw_ = std::make_unique<zarbet::text_reader>("raw met file", (dir / "raw.txt").string());
        log_ = std::make_unique<zarbet::text_writer>("inference log",
                                                     (dir / "met_inferred.out").string());
        ASSERT_EQ(raw_->open(), 0);
        ASSERT_EQ(log_->open(), 0);
        files_.raw = raw_.get();
        files_.log = log_.get();
    }

    // One call of read_met on the open file: the next data position.
    zarbet::met_table next(int nlines, int nhead = 1, double t_rain_snow = 0.0)
    {
        zarbet::met_global.nlines = nlines;
        zarbet::met_table met(nlines);
        met.fill(zarbet::met_global.mflag);
        zarbet::read_met(nhead, t_rain_snow, met, files_);
        return met;
    }

    // Closes the log and returns its text.
    std::string close_log()
    {
        log_->close();
        return read_file(dir / "met_inferred.out");
    }

    // The whole round: one data position, then the log into log_text.
    zarbet::met_table run(const std::string& raw_text, int nlines, int nhead = 1,
                          double t_rain_snow = 0.0)
    {
        open(raw_text);
        zarbet::met_table met;
        try {
            met = next(nlines, nhead, t_rain_snow);
        } catch (...) {
            log_text = close_log();
            throw;
        }
        log_text = close_log();
        return met;
    }

    temp_dir dir;
    std::string log_text;

private:
    std::unique_ptr<zarbet::text_reader> raw_;
    std::unique_ptr<zarbet::text_writer> log_;
    zarbet::run_files files_;
};

}  // namespace zarbet_test
