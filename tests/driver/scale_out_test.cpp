// The scale-out recipes of examples/scale-out run as a user runs them: GNU
// parallel over this machine's cores (and as a host list), the Slurm array
// script with its task variables set by hand, and xargs over many folders.
// As root, the Slurm array also runs on a one-node Slurm of this machine,
// and the parallel recipe over ssh to this machine. Each merge is compared
// byte for byte with the whole run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "station_file.hpp"
#include "test_support.hpp"

using namespace zarbet_test;

namespace {

const fs::path recipes = fs::path(ZARBET_EXAMPLES) / "scale-out";

bool have_parallel()
{
    // moreutils has a parallel of its own, with other options.
    return std::system("parallel --version 2>/dev/null | grep -q 'GNU parallel'") == 0;
}

struct whole {
    std::string met, log, out;
};

// The whole run of a fixture written by setup, in a folder of its own.
template <class Setup>
whole whole_run_of(Setup setup)
{
    temp_dir dir;
    setup(dir.path());
    const run_result r = run_zarbet(dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    return {read_file(dir / "out.met"), read_file(dir / "met_inferred.out"), r.out};
}

void write_plain(const fs::path& dir)
{
    write_station_run(dir, station_run{});
}

// A continuation whose stations have gaps of more than two days: the gap
// messages on standard output must come in shard order.
void write_continued(const fs::path& dir)
{
    station_run a;
    write_station_run(dir, a);
    ASSERT_EQ(run_zarbet(dir).status, 0);
    fs::rename(dir / "out.met", dir / "earlier.met");
    fs::remove(dir / "met_inferred.out");
    station_run b;
    b.first_day = 106;
    b.stride = 3;
    write_station_run(dir, b, "earlier.met");
}

struct recipe_case {
    std::string name;
    void (*setup)(const fs::path&);
    std::string command;
};

TEST(ScaleOut, ParallelRecipeMergesToTheWholeRun)
{
    if (!have_parallel()) {
        GTEST_SKIP() << "GNU parallel is not installed (scripts/bootstrap.sh installs it when run "
                        "as root)";
    }
    const std::string script = "bash \"" + (recipes / "one-file.sh").string() + "\"";
    const recipe_case cases[] = {
        {"three cores", write_plain, script + " 3"},
        {"more shards than positions", write_plain, script + " 7 weather.inp"},
        {"this machine as a host list", write_plain, "HOSTS=: " + script + " 2"},
        {"continuation", write_continued, script + " 4"},
    };
    for (const recipe_case& c : cases) {
        SCOPED_TRACE(c.name);
        const whole w = whole_run_of(c.setup);
        temp_dir dir;
        c.setup(dir.path());
        const run_result r = run_shell(dir.path(), c.command);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(read_file(dir / "out.met") == w.met);
        EXPECT_TRUE(read_file(dir / "met_inferred.out") == w.log);
        EXPECT_EQ(r.out, w.out);
    }
}

// The array script, run once per task as Slurm would (its output options
// kept each task's standard output), then the merge script.
TEST(ScaleOut, SlurmArrayScriptMergesToTheWholeRun)
{
    for (void (*setup)(const fs::path&) : {write_plain, write_continued}) {
        const whole w = whole_run_of(setup);
        temp_dir dir;
        setup(dir.path());
        const int n = 3;
        for (int k = 1; k <= n; ++k) {
            const std::string task = "SLURM_ARRAY_TASK_ID=" + std::to_string(k) +
                                     " SLURM_ARRAY_TASK_COUNT=" + std::to_string(n) + " bash \"" +
                                     (recipes / "slurm-array.sh").string() + "\"";
            const run_result r =
                run_shell(dir.path(), "{ " + task + " >shard-" + std::to_string(k) + ".stdout; }");
            ASSERT_EQ(r.status, 0) << r.err;
        }
        const run_result m =
            run_shell(dir.path(), "bash \"" + (recipes / "merge.sh").string() + "\" 3");
        ASSERT_EQ(m.status, 0) << m.err;
        EXPECT_TRUE(read_file(dir / "out.met") == w.met);
        EXPECT_TRUE(read_file(dir / "met_inferred.out") == w.log);
        EXPECT_EQ(read_file(dir / "merged.stdout"), w.out);
    }
}

// A one-node cluster of this machine in a folder of its own, started by
// tests/support/local-cluster.sh and stopped by it at the end.
class local_cluster {
public:
    explicit local_cluster(const std::string& kind)
        : started_(run_shell(dir_.path(), "bash \"" + script().string() + "\" " + kind + " ."))
    {
    }
    ~local_cluster() { run_shell(dir_.path(), "bash \"" + script().string() + "\" stop ."); }
    local_cluster(const local_cluster&) = delete;
    local_cluster& operator=(const local_cluster&) = delete;

    [[nodiscard]] const run_result& started() const noexcept { return started_; }
    [[nodiscard]] fs::path operator/(const std::string& name) const { return dir_ / name; }

private:
    static fs::path script()
    {
        return fs::path(ZARBET_TEST_DATA).parent_path() / "support" / "local-cluster.sh";
    }
    temp_dir dir_;
    run_result started_;
};

// Why a test of a local cluster cannot run here, or "" when it can: its
// daemons must be started as root, and the programs must be installed. As
// root, ZARBET_NEED_CLUSTER=1 (set by scripts/test) makes a missing program
// a failure rather than a skip.
std::string cluster_missing(const std::vector<std::string>& programs, bool& fail)
{
    fail = false;
    temp_dir dir;
    if (run_shell(dir.path(), "test \"$(id -u)\" = 0").status != 0) {
        return "not root: the test starts its daemons as root";
    }
    for (const std::string& p : programs) {
        if (run_shell(dir.path(), "PATH=\"$PATH:/usr/sbin:/sbin\" command -v " + p).status != 0) {
            const char* need = std::getenv("ZARBET_NEED_CLUSTER");
            fail = need != nullptr && std::string(need) == "1";
            return p + " is not installed (scripts/bootstrap.sh installs it when run as root)";
        }
    }
    return "";
}

#define SKIP_WITHOUT_CLUSTER(...)                                       \
    do {                                                                \
        bool fail_ = false;                                             \
        const std::string why_ = cluster_missing({__VA_ARGS__}, fail_); \
        if (fail_) FAIL() << why_;                                      \
        if (!why_.empty()) GTEST_SKIP() << why_;                        \
    } while (false)

// The array script submitted with sbatch to a real Slurm, the merge script
// as a job that waits for the array, as the script's own header says.
TEST(ScaleOut, SlurmArrayOnAOneNodeClusterMergesToTheWholeRun)
{
    SKIP_WITHOUT_CLUSTER("munged", "slurmctld", "slurmd", "sbatch", "sinfo");
    const local_cluster slurm("slurm");
    ASSERT_EQ(slurm.started().status, 0) << slurm.started().err;
    const whole w = whole_run_of(write_continued);
    temp_dir dir;
    write_continued(dir.path());
    const run_result r = run_shell(
        dir.path(), "export SLURM_CONF=\"" + (slurm / "slurm.conf").string() +
                        "\" && job=$(sbatch --parsable --array=1-3 \"" +
                        (recipes / "slurm-array.sh").string() +
                        "\") && timeout 120 sbatch --wait --dependency=afterok:\"$job\" \"" +
                        (recipes / "merge.sh").string() + "\" 3");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(read_file(dir / "out.met") == w.met);
    EXPECT_TRUE(read_file(dir / "met_inferred.out") == w.log);
    EXPECT_EQ(read_file(dir / "merged.stdout"), w.out);
}

// GNU parallel sends the shards over ssh to this machine, as to another
// host. The recipe runs in a folder under a home of its own, so that its
// inputs go to a folder of that name in the login folder of the ssh side
// (another folder on the same machine), and the shard files come back.
TEST(ScaleOut, ParallelRecipeOverSshMergesToTheWholeRun)
{
    if (!have_parallel()) GTEST_SKIP() << "GNU parallel is not installed";
    SKIP_WITHOUT_CLUSTER("sshd", "ssh", "ssh-keygen", "rsync");
    const local_cluster ssh("ssh");
    ASSERT_EQ(ssh.started().status, 0) << ssh.started().err;
    const std::string login = "ssh -F '" + (ssh / "ssh_config").string() + "' zarbet-test";
    const whole w = whole_run_of(write_continued);

    temp_dir home;
    const fs::path here = home / home.path().filename().string();
    fs::create_directory(here);
    write_continued(here);
    const run_result pwd = run_shell(home.path(), login + " pwd");
    ASSERT_EQ(pwd.status, 0) << pwd.err;
    const fs::path there = fs::path(pwd.out.substr(0, pwd.out.find('\n'))) / here.filename();
    struct remove_at_end {
        fs::path p;
        ~remove_at_end() { fs::remove_all(p); }
    } const remote_copy{there};

    const run_result r =
        run_shell(here, "HOME='" + home.path().string() + "' PARALLEL_SSH=\"" +
                            login.substr(0, login.rfind(' ')) + "\" HOSTS=zarbet-test bash \"" +
                            (recipes / "one-file.sh").string() + "\" 3");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(read_file(here / "out.met") == w.met);
    EXPECT_TRUE(read_file(here / "met_inferred.out") == w.log);
    EXPECT_EQ(r.out, w.out);
    // The shards ran there, on copies of every input, the earlier met file too.
    for (const char* name : {"weather.inp", "site.mta", "raw.txt", "earlier.met"}) {
        EXPECT_TRUE(read_file(there / name) == read_file(here / name)) << name;
    }
    EXPECT_TRUE(fs::exists(there / "shard-3.met"));
}

// A shard that did not finish stops the merge before it writes.
TEST(ScaleOut, MergeOfAMissingShardStops)
{
    temp_dir dir;
    write_file(dir / "shard-1.met", "a\n");
    write_file(dir / "shard-1.log", "b\n");
    write_file(dir / "out.met", "earlier\n");
    const run_result m =
        run_shell(dir.path(), "bash \"" + (recipes / "merge.sh").string() + "\" 2");
    EXPECT_NE(m.status, 0);
    EXPECT_EQ(m.err, "merge.sh: shard-2.met is missing; did its shard fail?\n");
    EXPECT_EQ(read_file(dir / "out.met"), "earlier\n");
}

// Many folders: each gets the output of its own run; a folder whose run
// fails is named and the others still complete.
// A folder that stops fails, and so does one that warns: the recipe runs
// zarbet with --strict.
TEST(ScaleOut, ManyFoldersRecipeNamesTheFailingFolder)
{
    const whole w = whole_run_of(write_plain);
    temp_dir dir;
    for (const char* name : {"s1", "s2", "bad", "warned"}) {
        fs::create_directory(dir / name);
        write_plain(dir / name);
    }
    write_file(dir / "bad" / "raw.txt", "generated stations\nLAT x\n");
    const std::string metadata = read_file(dir / "warned" / "site.mta");
    ASSERT_NE(metadata.find("TIME_STEP 1\n"), std::string::npos);
    write_file(dir / "warned" / "site.mta",
               metadata.substr(0, metadata.find("TIME_STEP 1\n")) + "TIME_STEP 60\n" +
                   metadata.substr(metadata.find("TIME_STEP 1\n") + 12));
    const run_result r = run_shell(
        dir.path(), "bash \"" + (recipes / "many-files.sh").string() + "\" s1 bad warned s2");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("zarbet failed in bad\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("zarbet failed in warned\n"), std::string::npos) << r.err;
    for (const char* name : {"s1", "s2"}) {
        EXPECT_TRUE(read_file(dir / name / "out.met") == w.met) << name;
        EXPECT_TRUE(read_file(dir / name / "met_inferred.out") == w.log) << name;
    }
    EXPECT_FALSE(fs::exists(dir / "bad" / "out.met"));
    EXPECT_FALSE(fs::exists(dir / "warned" / "out.met"));
}

}  // namespace
