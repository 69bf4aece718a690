// An open folder on Windows: listings, files made through the folder's
// handle, and failures that read as they do on Linux.
//
// That every step follows the open folder, not its path, is not tested here:
// Wine keeps each handle's Unix path, and after the folder is moved a rename
// or removal through it acts at the old path.
#include "platform/Folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "support/Fixtures.h"
#include "support/OpenedFolder.h"

using namespace harvola;
using fixtures::OpenedFolder;

namespace {

// The tests fill a temporary directory by path, open it as a platform::Folder and then act on it
// by bare names, so each result can be checked from both sides: through the folder's own calls and
// through the bytes found on disk. Small helpers turn results into plain values that compare and
// print easily: listings become strings, and results of different types become one
// success-or-error type. Setup that fails throws or asserts, which ends the test before later
// checks can mislead. The failure test shares one folder between all its attempts, then lists it
// to show that none of them changed it.
void WriteIn(const platform::Folder& folder, const std::string& name, platform::File::Mode mode,
             const std::string& bytes) {
    platform::Result<platform::File> file = folder.OpenFile(name, mode);
    if (!file) throw std::runtime_error(name + ": " + file.error().text);
    file->Write(bytes);
    file->Close();
}

// What an operation came to, whatever it gives when it succeeds.
template <class T>
platform::Done Outcome(const platform::Result<T>& result) {
    // The value is dropped, so results holding a Folder, a File or EntryFacts all fit the one
    // return type that the case table's function pointers need.
    if (result) return {};
    return platform::Fail(result.error());
}

// Entries keep the order they came in, so comparing the result checks the sorting as well as the
// names. A folder B becomes "B/", a file c stays "c".
std::vector<std::string> Describe(const std::vector<platform::FolderEntry>& entries) {
    std::vector<std::string> lines;
    for (const platform::FolderEntry& entry : entries) lines.push_back(entry.name + (entry.isFolder ? "/" : ""));
    return lines;
}

}  // namespace

TEST(FolderWindows, ListsByNameIgnoringCaseWithFoldersMarked) {
    fixtures::TempDir dir;
    // Mixed case tells the two orders apart: by bytes, "Zäh.mp3" would come before "b.mp3",
    // because capitals sort ahead of small letters. Ignoring case, B precedes b.mp3 as its shorter
    // prefix.
    for (const char* name : {"b.mp3", "A.ogg", "Zäh.mp3", "c"}) fixtures::WriteBytes(dir.Join(name), name);
    ASSERT_TRUE(std::filesystem::create_directory(platform::ToFsPath(dir.Join("B"))));
    ASSERT_TRUE(std::filesystem::create_directory(platform::ToFsPath(dir.Join("Müsic"))));
    const platform::Folder folder = OpenedFolder(dir.Path());
    EXPECT_EQ(Describe(folder.List().value()),
              (std::vector<std::string>{"A.ogg", "B/", "b.mp3", "c", "Müsic/", "Zäh.mp3"}));
    platform::Result<platform::EntryFacts> facts = folder.Examine("müsic");  // names ignore case, as Windows does
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->kind, platform::EntryFacts::Kind::Folder);
}

TEST(FolderWindows, CreateWriteEmptiesAnExistingFileAndNewWriteRefusesIt) {
    fixtures::TempDir dir;
    // The old text is longer than the new on purpose. If opening did not empty the file, writing
    // "new" over it would leave "newuch longer old playlist".
    fixtures::WriteBytes(dir.Join("list.m3u"), "a much longer old playlist");
    const platform::Folder folder = OpenedFolder(dir.Path());
    WriteIn(folder, "list.m3u", platform::File::Mode::CreateWrite, "new");
    EXPECT_EQ(fixtures::ReadBytes(dir.Join("list.m3u")), "new");
    const platform::Result<platform::File> refused = folder.OpenFile("list.m3u", platform::File::Mode::NewReadWrite);
    // This must stop the test on failure, since the next lines read error(), which only a failed
    // result has.
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "File exists");
    EXPECT_EQ(refused.error().kind, platform::Error::Kind::Exists);
    // The refusal must also come before any truncation, so the earlier bytes are still there.
    EXPECT_EQ(fixtures::ReadBytes(dir.Join("list.m3u")), "new");
}

// Reasons read as on Linux, where the system's code has a match there.
TEST(FolderWindows, FailuresGiveTheSameReasonsAsOnLinux) {
    fixtures::TempDir dir;
    fixtures::WriteBytes(dir.Join("file.mp3"), "x");
    ASSERT_TRUE(std::filesystem::create_directory(platform::ToFsPath(dir.Join("empty"))));
    ASSERT_TRUE(std::filesystem::create_directory(platform::ToFsPath(dir.Join("full"))));
    // The folder "full" has to exist before a file can be written into it; this file is what makes
    // its removal fail below.
    fixtures::WriteBytes(dir.Join("full/keep.mp3"), "keep");
    const platform::Folder folder = OpenedFolder(dir.Path());
    using platform::Folder;
    using Mode = platform::File::Mode;
    // The attempt is a plain function pointer, so the lambdas cannot capture anything and receive
    // the folder as their argument.
    struct Case {
        const char* what;
        const char* reason;
        platform::Done (*attempt)(const Folder&);
    };
    // The mode decides the reason for the same name: opening "empty" with NewWrite gives "File
    // exists", with CreateWrite "Is a directory".
    const Case cases[] = {
        {"examine a missing name", "No such file or directory",
         [](const Folder& f) { return Outcome(f.Examine("missing")); }},
        {"open a missing folder", "No such file or directory",
         [](const Folder& f) { return Outcome(f.OpenChild("missing", Folder::Links::Refuse)); }},
        {"read a missing file", "No such file or directory",
         [](const Folder& f) { return Outcome(f.OpenFile("missing", Mode::Read)); }},
        {"create a folder over a file", "File exists",
         [](const Folder& f) { return f.CreateChild("file.mp3"); }},
        {"create a new file over a folder", "File exists",
         [](const Folder& f) { return Outcome(f.OpenFile("empty", Mode::NewWrite)); }},
        {"open a file as a folder", "Not a directory",
         [](const Folder& f) { return Outcome(f.OpenChild("file.mp3", Folder::Links::Follow)); }},
        {"write to a folder", "Is a directory",
         [](const Folder& f) { return Outcome(f.OpenFile("empty", Mode::CreateWrite)); }},
        {"remove a folder as a file", "Is a directory",
         [](const Folder& f) { return f.RemoveFile("empty"); }},
        {"remove a file as a folder", "Not a directory",
         [](const Folder& f) { return f.RemoveEmptyChild("file.mp3"); }},
        {"remove a folder that holds a file", "Directory not empty",
         [](const Folder& f) { return f.RemoveEmptyChild("full"); }},
        {"rename a missing file", "No such file or directory",
         [](const Folder& f) { return f.Rename("missing", "file.mp3"); }},
    };
    for (const Case& c : cases) {
        const platform::Done done = c.attempt(folder);
        EXPECT_FALSE(done) << c.what;
        // An attempt that wrongly succeeds has no error to read, so it compares an empty string
        // with the reason and fails here too. EXPECT lets the remaining cases run, and c.what
        // names the one that broke.
        EXPECT_EQ(done ? std::string() : done.error().text, c.reason) << c.what;
    }
    // These go through the static Open with a full path instead of a name inside an open folder.
    // Both pairs deduce to the same type, std::string with const char*, as the loop's braced list
    // requires.
    for (const auto& [path, expected] : {std::pair{dir.Join("file.mp3"), "Not a directory"},
                                         std::pair{dir.Join("missing"), "No such file or directory"}}) {
        const platform::Result<platform::Folder> opened = platform::Folder::Open(path);
        EXPECT_FALSE(opened.has_value()) << path;
        EXPECT_EQ(opened ? std::string() : opened.error().text, expected) << path;
    }
    // Read opens files only: a folder would read as empty here, where Linux fails its read.
    const platform::Result<platform::File> read = folder.OpenFile("empty", Mode::Read);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().text, "Is a directory");
    // An attempt that had removed, renamed or created something would show up as a missing or
    // extra name here.
    EXPECT_EQ(Describe(folder.List().value()), (std::vector<std::string>{"empty/", "file.mp3", "full/"}));
    EXPECT_EQ(fixtures::ReadBytes(dir.Join("full/keep.mp3")), "keep");
}
