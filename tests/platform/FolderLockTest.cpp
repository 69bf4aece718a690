// The music folder's lock, on each system a lock of an opening of its own:
// an flock on Linux, a share-mode lock through the folder's handle on
// Windows. Both are checked per open, so a second lock in this process is
// refused exactly as one from another process would be.
#include "platform/FolderLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Folder.h"
#include "support/Fixtures.h"
#include "support/OpenedFolder.h"

using namespace harvola;
using fixtures::OpenedFolder;

TEST(FolderLock, ASecondWriterIsBusyUntilTheFirstLetsGo) {
    fixtures::TempDir dir;
    const std::string path = dir.Join("Müsic");
    ASSERT_TRUE(std::filesystem::create_directory(platform::ToFsPath(path)));
    const platform::Folder folder = OpenedFolder(path);
    {
        platform::Result<platform::FolderLock> first = platform::FolderLock::TryLock(folder);
        ASSERT_TRUE(first.has_value()) << first.error().text;
        // Another opening of the folder, as another writer would have.
        platform::Result<platform::FolderLock> second = platform::FolderLock::TryLock(OpenedFolder(path));
        ASSERT_FALSE(second.has_value());
        EXPECT_EQ(second.error().kind, platform::Error::Kind::Busy) << second.error().text;
        EXPECT_FALSE(platform::FolderLock::TryLock(folder).has_value());

        // The holder still works inside: new files, renames over old ones, deletions.
        for (int round = 0; round < 2; ++round) {
            platform::Result<platform::File> file = folder.OpenFile("a.mp3.partial", platform::File::Mode::NewWrite);
            ASSERT_TRUE(file.has_value()) << file.error().text;
            file->Write("round " + std::to_string(round));
            file->Close();
            const platform::Done renamed = folder.Rename("a.mp3.partial", "a.mp3");
            ASSERT_TRUE(renamed) << renamed.error().text;
        }
        EXPECT_EQ(fixtures::ReadBytes(dir.Join("Müsic/a.mp3")), "round 1");
        EXPECT_TRUE(folder.RemoveFile("a.mp3"));
        EXPECT_TRUE(platform::IsGone(dir.Join("Müsic/a.mp3")));
        EXPECT_TRUE(folder.List().value().empty());
    }
    platform::Result<platform::FolderLock> after = platform::FolderLock::TryLock(OpenedFolder(path));
    EXPECT_TRUE(after.has_value()) << (after ? std::string() : after.error().text);
}
