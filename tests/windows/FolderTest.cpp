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

// A failed open throws rather than using ASSERT_TRUE, which would only leave this helper and let
// the test run on. GoogleTest reports the exception, with name and reason, as a failure of the
// calling test.
void WriteIn(const platform::Folder& folder, const std::string& name, platform::File::Mode mode,
             const std::string& bytes) {
    std::string reason;
    std::optional<platform::File> file = folder.OpenFile(name, mode, &reason);
    if (!file) throw std::runtime_error(name + ": " + reason);
    file->Write(bytes);
    // Closed here because callers read the file back by its path straight afterwards.
    file->Close();
}

// Turns entries into strings in the order given, so one vector comparison checks names, order and
// kind together: a folder "B" becomes "B/", a file keeps its bare name.
std::vector<std::string> Describe(const std::vector<platform::FolderEntry>& entries) {
    std::vector<std::string> lines;
    for (const platform::FolderEntry& entry : entries) lines.push_back(entry.name + (entry.isFolder ? "/" : ""));
    return lines;
}

}  // namespace

TEST(FolderWindows, ListsByNameIgnoringCaseWithFoldersMarked) {
    fixtures::TempDir dir;
    // Created out of order on purpose, so a listing in creation order would fail.
    for (const char* name : {"b.mp3", "A.ogg", "Zäh.mp3", "c"}) fixtures::WriteBytes(dir.Join(name), name);
    ASSERT_TRUE(std::filesystem::create_directory(platform::ToFsPath(dir.Join("B"))));
    // On Windows a std::filesystem::path made from a plain std::string is read in the system's
    // narrow encoding, which need not be UTF-8, so the name goes through ToFsPath.
    ASSERT_TRUE(std::filesystem::create_directory(platform::ToFsPath(dir.Join("Müsic"))));
    const platform::Folder folder = OpenedFolder(dir.Path());
    // Plain byte order would put "b.mp3" and "c" last, after the capitals. Ignoring case, "B"
    // comes just before "b.mp3" as the shorter name, and folders stand among the files rather than
    // in a group of their own.
    EXPECT_EQ(Describe(folder.List().value()),
              (std::vector<std::string>{"A.ogg", "B/", "b.mp3", "c", "Müsic/", "Zäh.mp3"}));
    std::optional<platform::EntryFacts> facts = folder.Examine("müsic");  // names ignore case, as Windows does
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->kind, platform::EntryFacts::Kind::Folder);
}

TEST(FolderWindows, CreateWriteEmptiesAnExistingFileAndNewWriteRefusesIt) {
    fixtures::TempDir dir;
    fixtures::WriteBytes(dir.Join("list.m3u"), "a much longer old playlist");
    const platform::Folder folder = OpenedFolder(dir.Path());
    // The old text is longer than the new one, so a write that did not empty the file first would
    // leave "newuch longer old playlist".
    WriteIn(folder, "list.m3u", platform::File::Mode::CreateWrite, "new");
    EXPECT_EQ(fixtures::ReadBytes(dir.Join("list.m3u")), "new");
    std::string reason;
    // The name is taken, so this mode has to fail. The read after it shows that the refusal left
    // the content alone.
    EXPECT_FALSE(folder.OpenFile("list.m3u", platform::File::Mode::NewReadWrite, &reason));
    EXPECT_EQ(reason, "File exists");
    EXPECT_EQ(fixtures::ReadBytes(dir.Join("list.m3u")), "new");
}

// Reasons read as on Linux, where the system's code has a match there.
TEST(FolderWindows, FailuresGiveTheSameReasonsAsOnLinux) {
    fixtures::TempDir dir;
    fixtures::WriteBytes(dir.Join("file.mp3"), "x");
    // One folder stays empty so that removing it as a file can fail only because of its kind;
    // "full" fails because of what it holds.
    ASSERT_TRUE(std::filesystem::create_directory(platform::ToFsPath(dir.Join("empty"))));
    ASSERT_TRUE(std::filesystem::create_directory(platform::ToFsPath(dir.Join("full"))));
    fixtures::WriteBytes(dir.Join("full/keep.mp3"), "keep");
    const platform::Folder folder = OpenedFolder(dir.Path());
    using platform::Folder;
    using Mode = platform::File::Mode;
    // The attempt is a plain function pointer, so the lambdas capture nothing and get the folder
    // and the reason as arguments. They return true when the operation succeeded, which no row
    // expects.
    struct Case {
        const char* what;
        const char* reason;
        bool (*attempt)(const Folder&, std::string*);
    };
    // All rows share one folder. That works because each attempt must fail and change nothing, so
    // no row depends on an earlier one.
    const Case cases[] = {
        {"examine a missing name", "No such file or directory",
         [](const Folder& f, std::string* r) { return f.Examine("missing", r).has_value(); }},
        {"open a missing folder", "No such file or directory",
         [](const Folder& f, std::string* r) { return f.OpenChild("missing", Folder::Links::Refuse, r).has_value(); }},
        {"read a missing file", "No such file or directory",
         [](const Folder& f, std::string* r) { return f.OpenFile("missing", Mode::Read, r).has_value(); }},
        {"create a folder over a file", "File exists",
         [](const Folder& f, std::string* r) { return f.CreateChild("file.mp3", r); }},
        {"create a new file over a folder", "File exists",
         [](const Folder& f, std::string* r) { return f.OpenFile("empty", Mode::NewWrite, r).has_value(); }},
        {"open a file as a folder", "Not a directory",
         [](const Folder& f, std::string* r) { return f.OpenChild("file.mp3", Folder::Links::Follow, r).has_value(); }},
        {"write to a folder", "Is a directory",
         [](const Folder& f, std::string* r) { return f.OpenFile("empty", Mode::CreateWrite, r).has_value(); }},
        {"remove a folder as a file", "Is a directory",
         [](const Folder& f, std::string* r) { return f.RemoveFile("empty", r); }},
        {"remove a file as a folder", "Not a directory",
         [](const Folder& f, std::string* r) { return f.RemoveEmptyChild("file.mp3", r); }},
        {"remove a folder that holds a file", "Directory not empty",
         [](const Folder& f, std::string* r) { return f.RemoveEmptyChild("full", r); }},
        {"rename a missing file", "No such file or directory",
         [](const Folder& f, std::string* r) { return f.Rename("missing", "file.mp3", r); }},
    };
    for (const Case& c : cases) {
        // A fresh string for each row, so that a reason left by the row before cannot pass for
        // this one's.
        std::string reason;
        EXPECT_FALSE(c.attempt(folder, &reason)) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
    // Folder::Open starts from a path instead of an open folder, so it does not fit the table's
    // signature.
    for (const auto& [path, expected] : {std::pair{dir.Join("file.mp3"), "Not a directory"},
                                         std::pair{dir.Join("missing"), "No such file or directory"}}) {
        std::string reason;
        EXPECT_FALSE(platform::Folder::Open(path, &reason).has_value()) << path;
        EXPECT_EQ(reason, expected) << path;
    }
    // Read opens files only: a folder would read as empty here, where Linux fails its read.
    std::string reason;
    EXPECT_FALSE(folder.OpenFile("empty", Mode::Read, &reason));
    EXPECT_EQ(reason, "Is a directory");
    // The refused attempts left no trace: "missing" was not created and nothing was removed or
    // renamed.
    EXPECT_EQ(Describe(folder.List().value()), (std::vector<std::string>{"empty/", "file.mp3", "full/"}));
    EXPECT_EQ(fixtures::ReadBytes(dir.Join("full/keep.mp3")), "keep");
}
