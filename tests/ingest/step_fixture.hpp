// Drives one per-record ingestion step over a few records the way read_met
// does: each row starts as the missing flag, the previous raw record is
// zeros before the second record, and the log goes to a scratch file.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/met_global.hpp"
#include "common/text_io.hpp"
#include "ingest/ingest_steps.hpp"
#include "test_support.hpp"

namespace step_test {

constexpr int nraw = 10;
constexpr double miss = -999.0;
using raw_rec = std::array<double, nraw>;
using met_row = std::array<double, 36>;

// Station number 1234 in a field of the given width, ending the line.
inline std::string id(int width)
{
    return std::string(static_cast<std::size_t>(width - 4), ' ') + "1234\n";
}

class StepFixture : public ::testing::Test {
protected:
    using step_fn = void (*)(zarbet::ingest_record&, zarbet::text_writer&);

    void SetUp() override
    {
        zarbet::reset_met_global();
        zarbet::met_global.mflag = miss;
        zarbet::met_global.mxcol = nraw;
        zarbet::met_global.vitd_index = 1234;
        ASSERT_EQ(log.open(), 0);
    }

    // Starts a fresh sequence of records with an empty log.
    void restart()
    {
        raws.clear();
        rows.clear();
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
        met_row m;
        m.fill(miss);
        m[1] = day;
        m[2] = hour;
        rows.push_back(m);
        precip.push_back(0);
        return raws.back();
    }

    void run_step(step_fn step)
    {
        const raw_rec zeros{};
        for (std::size_t i = 0; i < raws.size(); ++i) {
            zarbet::ingest_record r;
            r.in = raws[i].data();
            r.prev_in = i == 0 ? zeros.data() : raws[i - 1].data();
            r.row = rows[i].data();
            r.prev_row = i == 0 ? nullptr : rows[i - 1].data();
            r.icnt = static_cast<int>(i) + 1;
            r.precip_present = precip[i];
            step(r, log);
        }
    }

    // Table column c (1-based) of record i (0-based).
    double at(std::size_t i, int c) const { return rows[i][static_cast<std::size_t>(c - 1)]; }

    std::string log_text()
    {
        log.close();
        return zarbet_test::read_file(dir / "met_inferred.out");
    }

    zarbet_test::temp_dir dir;
    zarbet::text_writer log{"log", (dir / "met_inferred.out").string()};
    std::vector<raw_rec> raws;
    std::vector<met_row> rows;
    std::vector<int> precip;
};

}  // namespace step_test
