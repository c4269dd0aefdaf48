// Fixture of the continuation tests: earlier files written by met_out
// itself, new records of a plain series, and a run of met_out in initmet mode
// that returns the blocks (as written and as the sinks received them), the
// log and standard output.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/provenance.hpp"
#include "common/record_sink.hpp"
#include "output_helpers.hpp"
#include "radiation/module_radiation.hpp"

namespace continuation_test {

using namespace output_test;
using zarbet_test::read_file;
using zarbet_test::temp_dir;
using zarbet_test::write_file;
using zarbet_test::fs::path;

inline constexpr double run_flag = -999.0;   // missing flag of the new run
inline constexpr double old_flag = -9999.0;  // missing flag of the earlier file

// The configuration of the new run, records timstep hours apart.
inline zarbet::met_config run_config(double timstep)
{
    zarbet::met_config config;
    config.timeoffset = 7.0;
    config.timstep = timstep;
    config.mflag = run_flag;
    config.ncols = 36;
    config.ndatpos = 2;
    return config;
}

// The site of a new position of the run, on the run's clock.
inline zarbet::position_site run_site(int station)
{
    zarbet::position_site site{40.0, -105.0, 1600.0, station, run_flag, 2.0};
    site.timeoffset = 7.0;
    return zarbet::with_cloud_climate(site);
}

// count records from (year, day, hour, minute), every step hours, within one
// year, with plain values and no cloud.
inline met_table series(int count, double year, double day, double hour, double minute, double step)
{
    met_table met(count);
    for (int r = 1; r <= count; ++r) {
        const double t = hour * 60.0 + minute + (r - 1) * step * 60.0;
        const double d = std::floor(t / 1440.0);
        const double h = std::floor((t - 1440.0 * d) / 60.0);
        const double v[36] = {year, day + d, h,   t - 1440.0 * d - 60.0 * h,
                              1000, 10,      50,  2,
                              180,  0,       1,   0,
                              1,    0,       1,   0,
                              0,    3,       0,   0,
                              7,    0,       0,   0,
                              0,    0,       250, 300,
                              100,  0,       0,   270,
                              20,   1,       0.1, 1};
        for (int c = 1; c <= zarbet::met_ncol; ++c) met(r, met_col_at(c)) = v[c - 1];
    }
    return met;
}

struct earlier_block {
    int station;
    const met_table* met;
};

// Writes an earlier output file, on the clock of the run, with site values
// that differ from the run's.
inline void write_earlier(const zarbet::met_config& run, const path& p,
                          const std::vector<earlier_block>& blocks)
{
    zarbet::met_config config = run;
    config.mflag = old_flag;
    config.ndatpos = 5;
    zarbet::text_writer out("output file", p.string());
    ASSERT_EQ(out.open(), 0);
    zarbet::met_writer writer(out, config);
    zarbet::run_files files;
    files.blocks = &writer;
    zarbet::diagnostics diag;
    for (const earlier_block& b : blocks) {
        const zarbet::position_site site{41.0, -104.0, 1500.0, b.station, old_flag, 10.0};
        zarbet::met_out(config, b.met->rows(), *b.met, files, site, diag);
    }
    out.close();
}

struct position {
    int station;
    const met_table* met;
};

// One record as a sink receives it: its 36 numbers and, if it has them,
// the codes of its columns 5 to 34.
struct sunk_record {
    std::array<double, zarbet::met_ncol> values{};
    std::array<zarbet::prov, zarbet::prov_ncol> codes{};
    bool coded = false;
    [[nodiscard]] double operator[](met_col c) const
    {
        return values[static_cast<std::size_t>(number(c) - 1)];
    }
    [[nodiscard]] zarbet::prov code(met_col c) const
    {
        return codes[static_cast<std::size_t>(number(c) - number(zarbet::prov_first))];
    }
};

// One block as a sink receives it: the count of its head and its records.
struct sunk_block {
    long long count = 0;
    int npos = 0;
    std::vector<sunk_record> records;
};

// A sink that keeps every block it is handed.
class collecting_sink final : public zarbet::record_sink {
public:
    std::vector<sunk_block> blocks;

    void begin_block(const zarbet::block_head& head) override
    {
        blocks.push_back({head.count, head.npos, {}});
    }
    void record(const zarbet::const_met_row row, const zarbet::const_prov_row codes) override
    {
        if (blocks.empty()) {
            ADD_FAILURE() << "a record before the head of a block";
            return;
        }
        sunk_record r;
        std::copy_n(row.data(), r.values.size(), r.values.begin());
        if (codes) {
            std::copy_n(codes.data(), r.codes.size(), r.codes.begin());
            r.coded = true;
        }
        blocks.back().records.push_back(r);
    }
    void end_block() override {}
};

struct run_output {
    std::vector<block> blocks;     // as written to the met file
    std::vector<sunk_block> sunk;  // as the sinks received them
    std::string log;
    std::string console;
};

// Runs met_out in initmet mode for each position at the run's site.
inline run_output run_initmet(const zarbet::met_config& run, const temp_dir& dir,
                              const path& earlier, const std::vector<position>& pos)
{
    zarbet::text_reader in("initmet file", earlier.string());
    EXPECT_EQ(in.open(), 0);
    zarbet::text_writer out("output file", (dir / "new.met").string());
    zarbet::text_writer log("log file", (dir / "met_inferred.out").string());
    EXPECT_EQ(out.open(), 0);
    EXPECT_EQ(log.open(), 0);
    zarbet::met_writer writer(out, run);
    collecting_sink collected;
    zarbet::record_fanout fanout;
    fanout.add(writer);
    fanout.add(collected);
    zarbet::run_files files;
    files.blocks = &fanout;
    files.log = &log;
    files.initmet = &in;
    zarbet::diagnostics diag;
    run_output r;
    testing::internal::CaptureStdout();
    try {
        for (const position& p : pos) {
            zarbet::met_out(run, p.met->rows(), *p.met, files, run_site(p.station), diag);
        }
    } catch (...) {
        r.console = testing::internal::GetCapturedStdout();
        ADD_FAILURE() << "the run stopped; standard output: " << r.console;
        return r;
    }
    r.console = testing::internal::GetCapturedStdout();
    out.close();
    log.close();
    r.blocks = blocks_of(read_file(dir / "new.met"));
    r.sunk = std::move(collected.blocks);
    r.log = read_file(dir / "met_inferred.out");
    return r;
}

// Station 100 continuing the earlier block old with the new records now.
inline run_output continue_block(const zarbet::met_config& run, const met_table& old,
                                 const met_table& now)
{
    temp_dir dir;
    write_earlier(run, dir / "old.met", {{100, &old}});
    return run_initmet(run, dir, dir / "old.met", {{100, &now}});
}

inline std::vector<std::string> earlier_records(const path& p)
{
    const std::vector<block> b = blocks_of(read_file(p));
    return b.empty() ? std::vector<std::string>{} : b.front().records;
}

inline std::string header_line(int n, int ncol, int station)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "%6d %3d %7.3f %9.3f %9.3f %10d %6d %6.2f %5.2f %8.2f %8.3f", n,
                  ncol, 41.0, -104.0, 1500.0, station, 5, 7.0, 1.0, old_flag, 10.0);
    return buf;
}

inline void expect_time(const std::string& rec, double year, double day, double hour, double minute)
{
    EXPECT_EQ(value(rec, met_col::year), year) << rec.substr(0, 16);
    EXPECT_EQ(value(rec, met_col::day), day) << rec.substr(0, 16);
    EXPECT_EQ(value(rec, met_col::hour), hour) << rec.substr(0, 16);
    EXPECT_EQ(value(rec, met_col::minute), minute) << rec.substr(0, 16);
}

inline void expect_time(const sunk_record& rec, double year, double day, double hour, double minute)
{
    EXPECT_EQ(rec[met_col::year], year);
    EXPECT_EQ(rec[met_col::day], day);
    EXPECT_EQ(rec[met_col::hour], hour);
    EXPECT_EQ(rec[met_col::minute], minute);
}

}  // namespace continuation_test
