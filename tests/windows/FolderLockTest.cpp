// The music folder's lock on Windows: a share-mode lock on the folder
// itself. Share modes are checked per open, so a second open in this process
// is refused exactly as one from another process would be.
#include "platform/FolderLock.h"

#include <gtest/gtest.h>

#include "platform/EntryOps.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "support/Fixtures.h"

TEST(FolderLockWindows, ASecondWriterIsBusyUntilTheFirstLetsGo) {
    fixtures::TempDir dir;
    const std::string folder = dir.Join("Müsic");
    ASSERT_TRUE(platform::CreateSingleFolder(folder));
    {
        platform::FolderLock::Outcome first = platform::FolderLock::TryLock(folder);
        ASSERT_TRUE(first.lock.has_value()) << first.reason;
        platform::FolderLock::Outcome second = platform::FolderLock::TryLock(folder);
        EXPECT_FALSE(second.lock.has_value());
        EXPECT_EQ(second.refusal, platform::FolderLock::Refusal::Busy) << second.reason;

        // The holder still works inside: new files, renames over old ones, deletions.
        const std::string partial = platform::JoinPath(folder, "a.mp3.partial");
        const std::string final = platform::JoinPath(folder, "a.mp3");
        for (int round = 0; round < 2; ++round) {
            std::optional<platform::File> file = platform::File::Open(partial, platform::File::Mode::NewWrite);
            ASSERT_TRUE(file.has_value());
            file->Write("round " + std::to_string(round));
            file->Close();
            std::string reason;
            ASSERT_TRUE(platform::ReplaceWith(partial, final, &reason)) << reason;
        }
        EXPECT_EQ(fixtures::ReadBytes(final), "round 1");
        EXPECT_TRUE(platform::RemoveEntry(final));
    }
    platform::FolderLock::Outcome after = platform::FolderLock::TryLock(folder);
    EXPECT_TRUE(after.lock.has_value()) << after.reason;
}

TEST(FolderLockWindows, AMissingFolderFailsRatherThanBusy) {
    fixtures::TempDir dir;
    platform::FolderLock::Outcome outcome = platform::FolderLock::TryLock(dir.Join("missing"));
    EXPECT_FALSE(outcome.lock.has_value());
    EXPECT_EQ(outcome.refusal, platform::FolderLock::Refusal::Failed);
    EXPECT_EQ(outcome.reason, "No such file or directory");
}
