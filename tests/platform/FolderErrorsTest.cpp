// What a failed Folder, File or lock call says on Linux: the kind callers
// decide on and the system's words, on a real file system.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/Error.h"
#include "platform/File.h"
#include "platform/FileLock.h"
#include "platform/Folder.h"
#include "platform/FolderLock.h"
#include "support/Fixtures.h"
#include "support/OpenedFolder.h"

using namespace harvola;
namespace fs = std::filesystem;
using platform::Error;
using platform::Folder;
using Mode = platform::File::Mode;

namespace {

// Provokes failures on real files, folders, links and locks, and checks the error that comes back.
// Operations return either a Result with a value or a plain Done, so Outcome drops the value and
// keeps the error, letting one table hold both sorts. The first test walks that table over a
// single prepared folder and then checks that its files are unchanged. The second takes folder and
// file locks in an inner block, where conflicting attempts must be Busy, and takes them again
// after the block ends.
template <class T>
platform::Done Outcome(const platform::Result<T>& result) {
    if (result) return {};
    return platform::Fail(result.error());
}

}  // namespace

TEST(FolderErrors, EachFailureHasItsKindAndTheSystemsWords) {
    fixtures::TempDir dir;
    fixtures::WriteBytes(dir.Join("file.mp3"), "x");
    fs::create_directories(dir.Join("full"));
    fixtures::WriteBytes(dir.Join("full/keep.mp3"), "keep");
    fs::create_symlink(dir.Join("file.mp3"), dir.Join("linked.mp3"));
    // A link to itself can never be resolved, which gives the "Too many levels of symbolic links"
    // row its error.
    fs::create_symlink(dir.Join("loop"), dir.Join("loop"));
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a plain
    // blocking open would hang the test instead of failing.
    ASSERT_EQ(::mkfifo(dir.Join("pipe.mp3").c_str(), 0600), 0);
    const Folder folder = fixtures::OpenedFolder(dir.Path());
    struct Case {
        const char* what;
        Error::Kind kind;
        const char* text;
        // A std::function rather than a function pointer, because the attempts capture the folder
        // and the temporary directory.
        std::function<platform::Done()> attempt;
    };
    // The rows share one folder and run in order, which works because each must fail and so leave
    // the set-up as it was. Kind and text are checked separately since they can differ in detail:
    // removing a full folder has kind Exists but keeps the text "Directory not empty", and the
    // link loop is merely Other.
    const Case cases[] = {
        {"examine a missing name", Error::Kind::NotFound, "No such file or directory",
         [&] { return Outcome(folder.Examine("missing")); }},
        {"follow a loop of links", Error::Kind::Other, "Too many levels of symbolic links",
         [&] { return Outcome(folder.OpenChild("loop", Folder::Links::Follow)); }},
        {"open a file as a folder", Error::Kind::NotAFolder, "Not a directory",
         [&] { return Outcome(folder.OpenChild("file.mp3", Folder::Links::Follow)); }},
        {"read a folder as a file", Error::Kind::IsAFolder, "Is a directory",
         [&] { return Outcome(folder.OpenFile("full", Mode::Read)); }},
        {"read a FIFO", Error::Kind::NotARegularFile, "it is not a regular file",
         [&] { return Outcome(folder.OpenFile("pipe.mp3", Mode::Read)); }},
        {"write through a link", Error::Kind::IsALink, "it is a link",
         [&] { return Outcome(folder.OpenFile("linked.mp3", Mode::CreateWrite)); }},
        {"create a folder over a file", Error::Kind::Exists, "File exists",
         [&] { return folder.CreateChild("file.mp3"); }},
        {"remove a folder that holds a file", Error::Kind::Exists, "Directory not empty",
         [&] { return folder.RemoveEmptyChild("full"); }},
        {"remove a file as a folder", Error::Kind::NotAFolder, "Not a directory",
         [&] { return folder.RemoveEmptyChild("file.mp3"); }},
        {"rename a missing file", Error::Kind::NotFound, "No such file or directory",
         [&] { return folder.Rename("missing", "file.mp3"); }},
        {"append to a log that is a link", Error::Kind::IsALink, "it is a link",
         [&] { return Outcome(platform::File::Open(dir.Join("linked.mp3"), Mode::AppendCreate)); }},
    };
    for (const Case& c : cases) {
        const platform::Done done = c.attempt();
        // Stops the test here on an unexpected success, as there would be no error to read below.
        ASSERT_FALSE(done) << c.what;
        EXPECT_EQ(done.error().kind, c.kind) << c.what << ": " << done.error().text;
        EXPECT_EQ(done.error().text, c.text) << c.what;
    }
    // The write through linked.mp3 and the rename onto file.mp3 would both have changed this file
    // had they gone ahead.
    EXPECT_EQ(fixtures::ReadBytes(dir.Join("file.mp3")), "x");
    EXPECT_EQ(fixtures::ReadBytes(dir.Join("full/keep.mp3")), "keep");
}

// A lock another holder has is Busy, whichever lock it is; it is free again
// once that holder is gone.
TEST(FolderErrors, AHeldLockIsBusy) {
    fixtures::TempDir dir;
    const Folder folder = fixtures::OpenedFolder(dir.Path());
    {
        // Held until the inner block closes, so every attempt in the block runs against it.
        const platform::Result<platform::FolderLock> first = platform::FolderLock::TryLock(folder);
        ASSERT_TRUE(first);
        // Locks through a second opening of the same directory; the conflict shows although both
        // openings are in one process.
        const platform::Result<platform::FolderLock> second =
            platform::FolderLock::TryLock(fixtures::OpenedFolder(dir.Path()));
        ASSERT_FALSE(second);
        EXPECT_TRUE(second.error().Is(Error::Kind::Busy)) << second.error().text;

        using platform::FileLock;
        // The file lock is taken while the folder lock is still held, so the two do not exclude
        // each other.
        const platform::Result<FileLock> shared = FileLock::TryLock(folder, "lock", FileLock::Kind::Shared);
        ASSERT_TRUE(shared);
        // Shared locks coexist. This one is a temporary that ends with the statement, leaving only
        // the named shared lock to block the exclusive attempt below.
        EXPECT_TRUE(FileLock::TryLock(folder, "lock", FileLock::Kind::Shared));
        const platform::Result<FileLock> exclusive = FileLock::TryLock(folder, "lock", FileLock::Kind::Exclusive);
        ASSERT_FALSE(exclusive);
        EXPECT_TRUE(exclusive.error().Is(Error::Kind::Busy)) << exclusive.error().text;
    }
    // The folder object is still open here, so it is the end of the lock objects that frees the
    // locks, not the closing of the folder.
    EXPECT_TRUE(platform::FolderLock::TryLock(folder));
    // Exclusive is the stricter check: it succeeds only if no shared holder is left.
    EXPECT_TRUE(platform::FileLock::TryLock(folder, "lock", platform::FileLock::Kind::Exclusive));
}
