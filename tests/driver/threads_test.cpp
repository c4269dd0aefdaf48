// Runs with the positions computed on worker threads (-j N) against the
// same run on one thread: the same exit status, standard output and error,
// and every file of the folder byte for byte, also when the run stops in
// the middle of the positions, warns, continues an earlier file or
// processes a range.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "driver/position_threads.hpp"
#include "station_file.hpp"
#include "test_support.hpp"

using namespace zarbet_test;

namespace {

// Everything a run leaves: its status, its standard streams, the folder.
struct run_trace {
    run_result r;
    std::map<std::string, std::string> files;
};

run_trace run_in_copy(const std::function<void(const fs::path&)>& prepare, const std::string& args)
{
    temp_dir dir;
    prepare(dir.path());
    run_trace t{run_zarbet(dir.path(), args), {}};
    for (const auto& e : fs::directory_iterator(dir.path())) {
        t.files[e.path().filename().string()] = read_file(e.path());
    }
    return t;
}

// The run at -j 1 and at each of jobs; returns the one-thread run.
run_trace expect_same_on_threads(const std::function<void(const fs::path&)>& prepare,
                                 const std::string& args = "")
{
    const run_trace one = run_in_copy(prepare, args + " -j 1");
    for (const int jobs : {2, 4, 8}) {
        SCOPED_TRACE("-j " + std::to_string(jobs));
        const run_trace many = run_in_copy(prepare, args + " -j " + std::to_string(jobs));
        EXPECT_EQ(many.r.status, one.r.status);
        EXPECT_EQ(many.r.out, one.r.out);
        EXPECT_EQ(without_thread_notice(many.r.err), one.r.err);
        EXPECT_EQ(many.files.size(), one.files.size());
        for (const auto& [name, text] : one.files) {
            SCOPED_TRACE(name);
            const auto it = many.files.find(name);
            const bool there = it != many.files.end();
            EXPECT_TRUE(there);
            if (there) {
                EXPECT_TRUE(it->second == text) << it->second.size() << " vs " << text.size();
            }
        }
    }
    return one;
}

// The raw file's line of record `record` (from 1) of position `pos`.
std::size_t record_line_index(const station_run& s, int pos, int record)
{
    return 1 + static_cast<std::size_t>(pos - 1) * (s.records + 1) + 1 +
           static_cast<std::size_t>(record - 1);
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', from)) {
        lines.push_back(text.substr(from, nl - from));
        from = nl + 1;
    }
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

std::string joined(const std::vector<std::string>& lines, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count && i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
}

const station_run nine{9, 30};

// The run of nine positions with the raw file changed by edit; an earlier
// met file and log stand where the run writes, for a stop to keep.
std::function<void(const fs::path&)> nine_positions(
    const std::function<void(std::vector<std::string>&)>& edit)
{
    return [edit](const fs::path& dir) {
        write_station_run(dir, nine);
        std::vector<std::string> lines = lines_of(read_file(dir / "raw.txt"));
        edit(lines);
        write_file(dir / "raw.txt", joined(lines, lines.size()));
        write_file(dir / "out.met", "an earlier met file\n");
        write_file(dir / "met_inferred.out", "an earlier log\n");
    };
}

TEST(Threads, StopsInTheMiddlePositionAsOneThread)
{
    struct stop_case {
        const char* name;
        std::function<void(std::vector<std::string>&)> edit;
        std::string err;  // what the stop says
    };
    const std::vector<stop_case> cases = {
        {"a value that is not a number",
         [](std::vector<std::string>& l) { l[record_line_index(nine, 5, 3)].insert(0, "x"); },
         "line 129: record 3 of station 45: expected a number, found 'x"},
        {"a site line without its elevation",
         [](std::vector<std::string>& l) {
             l[record_line_index(nine, 5, 1) - 1] = "LAT 40 LON -105";
         },
         "line 126: site longitude"},
        {"the file ending within the position",
         [](std::vector<std::string>& l) { l.resize(record_line_index(nine, 5, 20)); },
         "found the end of the file"},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.name);
        const run_trace one = expect_same_on_threads(nine_positions(c.edit));
        EXPECT_EQ(one.r.status, 1);
        EXPECT_NE(one.r.err.find(c.err), std::string::npos) << one.r.err;
        EXPECT_TRUE(one.files.at("out.met") == "an earlier met file\n");
    }
}

// Warnings of several positions, --strict stopping at the first of them,
// the provenance and summary files, the page, and a range of the positions.
TEST(Threads, WarningsStrictProvenanceAndRangesAsOneThread)
{
    // Records of one number too many in positions 3 and 6.
    const auto plain = nine_positions([](std::vector<std::string>& l) {
        l[record_line_index(nine, 3, 2)] += " 7";
        l[record_line_index(nine, 6, 9)] += " 7";
    });
    const run_trace warned = expect_same_on_threads(plain, "--provenance p.csv --summary s.csv");
    EXPECT_EQ(warned.r.status, 0);
    EXPECT_NE(warned.r.err.find("zarbet: warning:"), std::string::npos);
    EXPECT_NE(warned.r.err.find("station 46"), std::string::npos);
    const run_trace strict = expect_same_on_threads(plain, "--strict");
    EXPECT_EQ(strict.r.status, 1);
    EXPECT_NE(strict.r.err.find("station 43"), std::string::npos) << strict.r.err;
    for (const char* range : {"--positions 4-9", "--positions 2-3", "--shard 2/3", "-q",
                              "--report page.html", "--report page.html --report-stations 4 -q"}) {
        SCOPED_TRACE(range);
        EXPECT_EQ(expect_same_on_threads(plain, range).r.status, 0);
    }
}

// Continuing an earlier met file, whose blocks the writer reads in order:
// gap notices on standard output, a station without its block, and an
// earlier file that ends before the positions do.
TEST(Threads, ContinuationAsOneThread)
{
    const auto continued = [](int earlier_positions) {
        return [earlier_positions](const fs::path& dir) {
            station_run a = nine;
            a.positions = earlier_positions;
            write_station_run(dir, a);
            ASSERT_EQ(run_zarbet(dir).status, 0);
            fs::rename(dir / "out.met", dir / "earlier.met");
            station_run c = nine;
            c.first_day = 110;
            c.stride = 4;
            c.odd_station = 4;
            write_station_run(dir, c, "earlier.met");
        };
    };
    const run_trace whole = expect_same_on_threads(continued(9));
    EXPECT_EQ(whole.r.status, 0);
    EXPECT_NE(whole.r.out.find("Missing met data over 2 days apart."), std::string::npos);
    EXPECT_NE(whole.r.err.find("station 1044"), std::string::npos);
    EXPECT_EQ(expect_same_on_threads(continued(6)).r.status, 0);
    EXPECT_EQ(expect_same_on_threads(continued(9), "--positions 3-8 --provenance p.csv").r.status,
              0);
    EXPECT_EQ(expect_same_on_threads(continued(9), "--report page.html").r.status, 0);
}

// The clock check of every position: standard error names the first
// mismatch and counts the others at the end, and the page lists each under
// its position, in position order at any -j.
TEST(Threads, ClockMismatchesAsOneThread)
{
    station_run days = nine;
    days.records = 96;
    const auto prepare = [days](const fs::path& dir) { write_station_run(dir, days); };
    for (const char* args : {"", "--report page.html", "-q --report page.html"}) {
        SCOPED_TRACE(args);
        const run_trace one = expect_same_on_threads(prepare, args);
        EXPECT_EQ(one.r.status, 0);
        if (std::string(args).starts_with("-q")) continue;
        EXPECT_NE(one.r.err.find("positions in all have a clock that does not match the sun"),
                  std::string::npos)
            << one.r.err;
    }
}

// More threads than cores compute nothing sooner: -j is lowered to the
// cores, which standard error tells (-q does not), and the run is the run
// of one thread.
TEST(Threads, MoreThreadsThanCoresAreLoweredToTheCores)
{
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores == 0 || cores >= 1024) GTEST_SKIP() << "the count of cores is not known";
    const auto prepare = [](const fs::path& dir) { write_station_run(dir, nine); };
    const run_trace one = run_in_copy(prepare, "-j 1");
    const run_trace many = run_in_copy(prepare, "-j 1024");
    const std::string n = std::to_string(cores);
    EXPECT_EQ(many.r.status, 0);
    EXPECT_EQ(many.r.err, "zarbet: warning: -j 1024 is more than the " + n +
                              " cores of this machine; at most " + n +
                              " threads compute the positions\n" + one.r.err);
    EXPECT_TRUE(many.files == one.files);
    const run_trace quiet = run_in_copy(prepare, "-q -j 1024");
    EXPECT_EQ(quiet.r.err, "");
    EXPECT_TRUE(quiet.files == one.files);
}

TEST(Threads, JobsOptionTakesACountOfThreads)
{
    temp_dir dir;
    write_station_run(dir.path(), nine);
    EXPECT_EQ(run_zarbet(dir.path(), "--jobs=0").status, 0);
    for (const char* bad : {"-j -1", "-j x", "--jobs 1025", "-j"}) {
        SCOPED_TRACE(bad);
        const run_result r = run_zarbet(dir.path(), bad);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("Try 'zarbet --help'"), std::string::npos) << r.err;
    }
}

#if defined(__unix__) || defined(__APPLE__)
// A termination while the workers compute: the run ends with the signal's
// status, the earlier met file stays and no temporary is left.
TEST(Threads, SignalWhileTheWorkersComputeLeavesTheEarlierOutput)
{
    temp_dir dir;
    const station_run many{200, 2000};
    write_station_run(dir.path(), many);
    write_file(dir.path() / "out.met", "an earlier met file\n");
    background_run run(dir.path(), {{"-q", "-j", "4"}, 0, {}});
    // The met file's temporary is made before the first position is read.
    const auto temporaries = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            n += e.path().filename().string().find(".tmp-") != std::string::npos ? 1 : 0;
        }
        return n;
    };
    ASSERT_TRUE(wait_until([&] { return temporaries() > 0; }));
    run.send(SIGTERM);
    const run_result r = run.wait();
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.out << r.err;
    EXPECT_NE(r.err.find("zarbet: stopped by signal 15"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir.path() / "out.met"), "an earlier met file\n");
    EXPECT_EQ(temporaries(), 0);
}
#endif

// The pipeline itself: positions come back in order whatever the workers'
// order, a failed read or computation ends the positions there, and the
// reader never holds more positions than there are slots.
struct slot {
    int pos = 0;
    int value = 0;
};

class counting_work final : public zarbet::position_work<slot> {
public:
    counting_work(int bad_read, int bad_compute) : bad_read_(bad_read), bad_compute_(bad_compute) {}
    bool read(int pos, slot& s) override
    {
        if (pos == bad_read_) return false;
        s.pos = pos;
        const int ahead = pos - given_back.load();
        int seen = most_ahead.load();
        while (ahead > seen && !most_ahead.compare_exchange_weak(seen, ahead)) {
        }
        return true;
    }
    bool compute(int worker, int pos, slot& s) override
    {
        if (pos == bad_compute_) throw std::runtime_error("failed");
        // Later positions are often done first.
        if (pos % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        s.value = pos * 10 + (worker >= 0 ? 0 : 1);
        return true;
    }
    std::atomic<int> given_back{0};
    std::atomic<int> most_ahead{0};

private:
    int bad_read_, bad_compute_;
};

TEST(PositionThreads, InOrderUntilTheFirstFailureWithBoundedSlots)
{
    struct pipeline_case {
        int bad_read, bad_compute, workers, slots;
        int last_good;  // the last position taken before the failure (100: none)
    };
    for (const pipeline_case& c :
         {pipeline_case{0, 0, 4, 8, 100}, pipeline_case{37, 0, 3, 6, 36},
          pipeline_case{0, 51, 8, 16, 50}, pipeline_case{20, 70, 1, 2, 19}}) {
        SCOPED_TRACE(c.bad_read * 1000 + c.bad_compute);
        counting_work work(c.bad_read, c.bad_compute);
        std::vector<slot> slots(static_cast<std::size_t>(c.slots));
        zarbet::position_threads<slot> threads(work, slots, 1, 100, c.workers);
        int pos = 1;
        for (; pos <= 100; ++pos) {
            slot* s = nullptr;
            if (!threads.take(pos, s)) break;
            ASSERT_EQ(s->pos, pos);
            ASSERT_EQ(s->value, pos * 10);
            work.given_back.store(pos);
            threads.give_back(pos);
        }
        EXPECT_EQ(pos - 1, c.last_good == 100 ? 100 : c.last_good);
        threads.stop();
        EXPECT_LE(work.most_ahead.load(), c.slots);
    }
}

}  // namespace
