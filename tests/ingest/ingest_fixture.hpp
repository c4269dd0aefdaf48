// Fixtures of the ingestion tests. ReadMet writes a raw met file into a
// scratch folder and reads it with read_met; StepFixture drives one
// per-record step over a few records the way read_met does. Both read the
// inference log back as text. The station is 7 and the missing flag -999.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "common/diagnostics.hpp"
#include "common/met_columns.hpp"
#include "common/met_config.hpp"
#include "common/met_table.hpp"
#include "common/provenance.hpp"
#include "common/run_files.hpp"
#include "common/run_stop.hpp"
#include "common/text_io.hpp"
#include "ingest/ingest_steps.hpp"
#include "ingest/ingest_units.hpp"
#include "ingest/read_met.hpp"
#include "radiation/module_radiation.hpp"
#include "test_support.hpp"

namespace zarbet_test {

using zarbet::met_col;

constexpr double miss = -999.0;
constexpr int station = 7;

// Site line of station 7.
inline const std::string site_line = "LAT 45.5 LON -110.5 ELE 1520.0 MET 7\n";

// The station number right-aligned in a field of width characters, ending
// the line, as the log writes it.
inline std::string id(int width)
{
    return std::string(static_cast<std::size_t>(width - 1), ' ') + "7\n";
}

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

// The configuration of a raw file of three columns: day, hour and air
// temperature in degrees Celsius; metadata year 2001.
class ReadMet : public ::testing::Test {
protected:
    void SetUp() override
    {
        config = {};
        config.mflag = miss;
        config.year0 = 2001;
        config.col(zarbet::quantity::day) = 1;
        config.col(zarbet::quantity::hour) = 2;
        config.col(zarbet::quantity::air_temperature) = 3;
        config.ttflag.set("1");
        config.mxcol = 3;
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

    // One call of read_met on the open file: the next data position, whose
    // site goes to site.
    zarbet::met_table next(int nlines, int nhead = 1, double t_rain_snow = 0.0)
    {
        config.nlines = nlines;
        zarbet::met_table met(nlines);
        met.fill(config.mflag);
        zarbet::read_met(config, nhead, t_rain_snow, met, files_, site, diag);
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
    zarbet::position_site site;  // of the last position read
    zarbet::met_config config;
    zarbet::diagnostics diag;

private:
    std::unique_ptr<zarbet::text_reader> raw_;
    std::unique_ptr<zarbet::text_writer> log_;
    zarbet::run_files files_;
};

// Records of ten raw columns for one step: each row starts as the missing
// flag, the previous raw record is zeros before the second record, and the
// unit codes of config are resolved when the step runs. The
// records belong to site: station 7 at latitude 0 unless a test moves it.
class StepFixture : public ::testing::Test {
protected:
    static constexpr int nraw = 10;
    using raw_rec = std::array<double, nraw>;
    using table_row = std::array<double, zarbet::met_ncol>;
    using code_rec = std::array<zarbet::prov, zarbet::prov_ncol>;
    using step_fn = void (*)(zarbet::ingest_record&, zarbet::station_log&);

    void SetUp() override
    {
        config = {};
        config.mflag = miss;
        config.mxcol = nraw;
        ASSERT_EQ(log.open(), 0);
    }

    // Starts a fresh sequence of records with an empty log.
    void restart()
    {
        raws.clear();
        rows.clear();
        codes.clear();
        precip.clear();
        if (!log.is_open()) {
            ASSERT_EQ(log.open(), 0);
        }
    }

    // Adds a record with every raw value missing at the given day and hour.
    raw_rec& add_record(double day, double hour)
    {
        raw_rec r;
        r.fill(miss);
        raws.push_back(r);
        table_row m;
        m.fill(miss);
        rows.push_back(m);
        code_rec c;
        c.fill(zarbet::prov::missing);
        codes.push_back(c);
        row(rows.size() - 1)[met_col::day] = day;
        row(rows.size() - 1)[met_col::hour] = hour;
        precip.push_back(0);
        return raws.back();
    }

    void run_step(step_fn step)
    {
        zarbet::ingest_units units;
        zarbet::resolve_units(units, config);
        const raw_rec zeros{};
        zarbet::station_log station_log{log, site.station};
        // The per-call series of the precipitation and humidity steps.
        std::vector<double> series1(raws.size()), series2(raws.size()), dew(raws.size());
        for (std::size_t i = 0; i < raws.size(); ++i) {
            zarbet::ingest_record r;
            r.temp_prec = series1.data();
            r.temp_prec2 = series2.data();
            r.dewpt = dew.data();
            r.in = raws[i].data();
            r.prev_in = i == 0 ? zeros.data() : raws[i - 1].data();
            r.row = row(i);
            if (i > 0) r.prev_row = row(i - 1);
            r.code = code_row(i);
            if (i > 0) r.prev_code = code_row(i - 1);
            r.icnt = static_cast<int>(i) + 1;
            r.precip_present = precip[i];
            r.units = &units;
            r.config = &config;
            r.mflag = config.mflag;
            r.site = &site;
            step(r, station_log);
        }
    }

    // Record i (0-based) of the table being built.
    zarbet::met_row row(std::size_t i) { return zarbet::met_row(rows[i].data()); }
    double at(std::size_t i, met_col c) { return row(i)[c]; }
    zarbet::prov_row code_row(std::size_t i) { return zarbet::prov_row(codes[i].data()); }
    // Where the value of column c of record i (0-based) came from.
    char code_at(std::size_t i, met_col c) { return zarbet::code_char(code_row(i)[c]); }

    std::string log_text()
    {
        log.close();
        return read_file(dir / "met_inferred.out");
    }

    temp_dir dir;
    zarbet::met_config config;
    zarbet::text_writer log{"log", (dir / "met_inferred.out").string()};
    zarbet::position_site site = zarbet::with_cloud_climate({.station = station, .mflag = miss});
    std::vector<raw_rec> raws;
    std::vector<table_row> rows;
    std::vector<code_rec> codes;
    std::vector<int> precip;
};

}  // namespace zarbet_test
