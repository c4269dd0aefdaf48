// The temporary output file: created, never opened over an existing file,
// so that a name taken by another file is passed over for a new one.
#include "files/output_target.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "test_support.hpp"

using namespace zarbet_test;

namespace {

// Names handed out in turn: the clash first, then a free name.
std::vector<std::string> names_to_hand_out;
std::size_t next_name = 0;

std::string next_temp_name(const std::string& target)
{
    const std::string& suffix = names_to_hand_out[next_name % names_to_hand_out.size()];
    ++next_name;
    return target + suffix;
}

TEST(OutputTarget, TemporaryNameTakenByAnotherFileIsPassedOver)
{
    temp_dir dir;
    const std::string out = (dir / "out.met").string();
    write_file(dir / "out.met", "earlier output\n");
    write_file(dir / "out.met.tmp-taken", "another run's file\n");
    names_to_hand_out = {".tmp-taken", ".tmp-free"};
    next_name = 0;
    {
        zarbet::output_target target(out, next_temp_name);
        ASSERT_EQ(target.open(), 0);
        EXPECT_EQ(next_name, 2u);
        EXPECT_TRUE(fs::exists(dir / "out.met.tmp-free"));
        target.writer().write("new output\n");
        target.commit();
    }
    EXPECT_EQ(read_file(dir / "out.met"), "new output\n");
    EXPECT_EQ(read_file(dir / "out.met.tmp-taken"), "another run's file\n");
    EXPECT_FALSE(fs::exists(dir / "out.met.tmp-free"));
}

TEST(OutputTarget, EveryNameTakenIsAnOpenFailure)
{
    temp_dir dir;
    const std::string out = (dir / "out.met").string();
    write_file(dir / "out.met", "earlier output\n");
    write_file(dir / "out.met.tmp-taken", "another run's file\n");
    names_to_hand_out = {".tmp-taken"};
    next_name = 0;
    {
        zarbet::output_target target(out, next_temp_name);
        EXPECT_EQ(target.open(), EEXIST);
        EXPECT_GT(next_name, 1u);
    }
    EXPECT_EQ(read_file(dir / "out.met"), "earlier output\n");
    EXPECT_EQ(read_file(dir / "out.met.tmp-taken"), "another run's file\n");
}

// An earlier output that may not be written fails as a plain open would,
// and is left as it was.
TEST(OutputTarget, EarlierOutputThatMayNotBeWrittenIsAnOpenFailure)
{
    if (running_as_root()) {
        GTEST_SKIP() << "running as the superuser, whom file permissions do not stop";
    }
    temp_dir dir;
    write_file(dir / "out.met", "earlier output\n");
    fs::permissions(dir / "out.met", fs::perms::owner_read);
    {
        zarbet::output_target target((dir / "out.met").string());
        EXPECT_EQ(target.open(), EACCES);
    }
    EXPECT_EQ(read_file(dir / "out.met"), "earlier output\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Targets that keep an existing file: one found when the name is claimed
// is an open failure; one that appears before the rename stops all of
// them before the first is renamed, and each final name stays as it was.
TEST(OutputTarget, KeepingAnExistingFileRefusesItAtTheClaimAndAtTheRename)
{
    temp_dir dir;
    write_file(dir / "a.txt", "earlier a\n");
    {
        zarbet::output_target a((dir / "a.txt").string());
        a.keep_existing();
        EXPECT_EQ(a.open(), EEXIST);
    }
    EXPECT_EQ(read_file(dir / "a.txt"), "earlier a\n");
    zarbet::output_target b((dir / "b.txt").string()), c((dir / "c.txt").string());
    for (zarbet::output_target* t : {&b, &c}) {
        t->keep_existing();
        ASSERT_EQ(t->open(), 0);
        t->writer().write("new\n");
        t->finish();
    }
    write_file(dir / "c.txt", "written by another in between\n");
    std::vector<fs::path> folders;
    zarbet::output_target* const both[] = {&b, &c};
    EXPECT_EQ(zarbet::output_target::put_together(both, folders), &c);
    EXPECT_TRUE(folders.empty());
    EXPECT_FALSE(fs::exists(dir / "b.txt"));
    EXPECT_EQ(read_file(dir / "c.txt"), "written by another in between\n");
    fs::remove(dir / "c.txt");
    EXPECT_EQ(zarbet::output_target::put_together(both, folders), nullptr);
    EXPECT_EQ(read_file(dir / "b.txt"), "new\n");
    EXPECT_EQ(read_file(dir / "c.txt"), "new\n");
    EXPECT_EQ(folders.size(), 2U);
}

}  // namespace
