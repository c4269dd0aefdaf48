// Syncing the folders that received files: each folder once, and the first
// one that cannot be synced is handed back with its error for the caller's
// own message.
#include "common/file_sync.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(SyncFolders, SyncsExistingFoldersAndNamesTheFirstThatFails)
{
    const fs::path here = fs::temp_directory_path();
    const fs::path gone = here / "zarbet-sync-folders-missing" / "deeper";
    const fs::path also_gone = here / "zarbet-sync-folders-missing-too";

    EXPECT_FALSE(zarbet::sync_folders({}).has_value());
    EXPECT_FALSE(zarbet::sync_folders({here, here, fs::path{}}).has_value());

#if defined(_WIN32)
    GTEST_SKIP() << "a folder is not opened to be synced here";
#endif
    const auto failed = zarbet::sync_folders({here, gone, here, also_gone});
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->folder, gone);
    EXPECT_EQ(failed->error, ENOENT);
}

}  // namespace
