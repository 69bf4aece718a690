// An open folder on both systems: listings with each entry's size and
// modification time, files made through the folder's descriptor or handle,
// folders made with the folders above them, and failures that read the same
// on Windows as on Linux.
//
// That every step follows the open folder, not its path, is tested by the
// engine's tests on Linux; not under Wine, which keeps each handle's Unix
// path, so after the folder is moved a rename or removal through it acts at
// the old path.
#include "platform/Folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "support/Fixtures.h"
#include "support/OpenedFolder.h"

using namespace harvola;
using fixtures::OpenedFolder;

namespace {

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
    if (result) return {};
    return platform::Fail(result.error());
}

// Times a test sets: the standard library sets them by utime() on Windows,
// in whole seconds, and to the nanosecond on Linux.
#ifdef _WIN32
constexpr int64_t kStepNs = 1000000000;
#else
constexpr int64_t kStepNs = 100;
#endif
// 2001-09-09 01:46:40 UTC, and on Linux a fraction Windows' 100 ns steps could keep too.
constexpr int64_t kSomeTimeNs = int64_t{1000000000} * 1000000000 + (kStepNs == 100 ? 123456700 : 0);

void SetModified(const std::string& path, int64_t sinceEpochNs) {
    using namespace std::chrono;
    const system_clock::time_point time{duration_cast<system_clock::duration>(nanoseconds(sinceEpochNs))};
    std::filesystem::last_write_time(platform::ToFsPath(path), std::filesystem::file_time_type::clock::from_sys(time));
}

std::vector<std::string> Describe(const std::vector<platform::FolderEntry>& entries) {
    std::vector<std::string> lines;
    for (const platform::FolderEntry& entry : entries) lines.push_back(entry.name + (entry.isFolder ? "/" : ""));
    return lines;
}

}  // namespace

TEST(Folder, ListsByNameIgnoringCaseWithFoldersMarked) {
    fixtures::TempDir dir;
    for (const char* name : {"b.mp3", "A.ogg", "Zäh.mp3", "c"}) fixtures::WriteBytes(dir.Join(name), name);
    ASSERT_TRUE(std::filesystem::create_directory(platform::ToFsPath(dir.Join("B"))));
    ASSERT_TRUE(std::filesystem::create_directory(platform::ToFsPath(dir.Join("Müsic"))));
    const platform::Folder folder = OpenedFolder(dir.Path());
    EXPECT_EQ(Describe(folder.List().value()),
              (std::vector<std::string>{"A.ogg", "B/", "b.mp3", "c", "Müsic/", "Zäh.mp3"}));
    // Names ignore ASCII letter case as Windows does: there the name itself
    // is found, on Linux the folder of the other case.
    const std::string found = folder.ExistingCase("müsic");
    platform::Result<platform::EntryFacts> facts = folder.Examine(found);
    ASSERT_TRUE(facts.has_value()) << found;
    EXPECT_EQ(facts->kind, platform::EntryFacts::Kind::Folder);
    EXPECT_EQ(folder.ExistingCase("missing"), "missing");
    EXPECT_EQ(folder.ExistingCase("A.ogg"), "A.ogg");
}

TEST(Folder, CreateWriteEmptiesAnExistingFileAndNewWriteRefusesIt) {
    fixtures::TempDir dir;
    fixtures::WriteBytes(dir.Join("list.m3u"), "a much longer old playlist");
    const platform::Folder folder = OpenedFolder(dir.Path());
    WriteIn(folder, "list.m3u", platform::File::Mode::CreateWrite, "new");
    EXPECT_EQ(fixtures::ReadBytes(dir.Join("list.m3u")), "new");
    const platform::Result<platform::File> refused = folder.OpenFile("list.m3u", platform::File::Mode::NewReadWrite);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "File exists");
    EXPECT_EQ(refused.error().kind, platform::Error::Kind::Exists);
    EXPECT_EQ(fixtures::ReadBytes(dir.Join("list.m3u")), "new");
}

// Reasons read as on Linux, where the system's code has a match there.
TEST(Folder, FailuresGiveTheSameReasonsAsOnLinux) {
    fixtures::TempDir dir;
    fixtures::WriteBytes(dir.Join("file.mp3"), "x");
    ASSERT_TRUE(std::filesystem::create_directory(platform::ToFsPath(dir.Join("empty"))));
    ASSERT_TRUE(std::filesystem::create_directory(platform::ToFsPath(dir.Join("full"))));
    fixtures::WriteBytes(dir.Join("full/keep.mp3"), "keep");
    const platform::Folder folder = OpenedFolder(dir.Path());
    using platform::Folder;
    using Mode = platform::File::Mode;
    struct Case {
        const char* what;
        const char* reason;
        platform::Done (*attempt)(const Folder&);
    };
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
        EXPECT_EQ(done ? std::string() : done.error().text, c.reason) << c.what;
    }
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
    EXPECT_EQ(Describe(folder.List().value()), (std::vector<std::string>{"empty/", "file.mp3", "full/"}));
    EXPECT_EQ(fixtures::ReadBytes(dir.Join("full/keep.mp3")), "keep");
}

// Each entry's own size and modification time, the same from the listing
// and from examining it; a folder's time is its own too.
TEST(Folder, ListAndExamineGiveEachEntrysSizeAndModificationTime) {
    fixtures::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        int64_t modifiedNs;
    };
    const Case cases[] = {
        {"empty.mp3", "", kSomeTimeNs},
        {"one.ogg", "x", kSomeTimeNs + kStepNs},
        {"large.flac", std::string(3 * 65536 + 7, 'a'), int64_t{1700000000} * 1000000000},
    };
    for (const Case& c : cases) {
        fixtures::WriteBytes(dir.Join(c.name), c.bytes);
        SetModified(dir.Join(c.name), c.modifiedNs);
    }
    ASSERT_TRUE(std::filesystem::create_directory(platform::ToFsPath(dir.Join("sub"))));
#ifndef _WIN32
    SetModified(dir.Join("sub"), kSomeTimeNs + 2 * kStepNs);  // utime() sets no folder's time on Windows
#endif
    const platform::Folder folder = OpenedFolder(dir.Path());
    const std::vector<platform::FolderEntry> entries = folder.List().value();
    ASSERT_EQ(entries.size(), std::size(cases) + 1);
    for (const Case& c : cases) {
        const auto listed = std::find_if(entries.begin(), entries.end(),
                                         [&](const platform::FolderEntry& e) { return e.name == c.name; });
        ASSERT_NE(listed, entries.end()) << c.name;
        EXPECT_EQ(listed->size, c.bytes.size()) << c.name;
        EXPECT_EQ(listed->modifiedNs, c.modifiedNs) << c.name;
        const platform::Result<platform::EntryFacts> facts = folder.Examine(c.name);
        ASSERT_TRUE(facts.has_value()) << c.name;
        EXPECT_EQ(facts->kind, platform::EntryFacts::Kind::File) << c.name;
        EXPECT_EQ(facts->size, c.bytes.size()) << c.name;
        EXPECT_EQ(facts->modifiedNs, c.modifiedNs) << c.name;
    }
#ifndef _WIN32
    EXPECT_EQ(folder.Examine("sub").value().modifiedNs, kSomeTimeNs + 2 * kStepNs);
#endif
    // A write through the folder moves the time on and the size with it.
    WriteIn(folder, "one.ogg", platform::File::Mode::CreateWrite, "longer");
    const platform::EntryFacts rewritten = folder.Examine("one.ogg").value();
    EXPECT_EQ(rewritten.size, 6u);
    EXPECT_GT(rewritten.modifiedNs, kSomeTimeNs + kStepNs);
}

// A folder made with every folder above it, or opened as it is; a file in
// the way fails, and nothing of the path's own is changed.
TEST(Folder, OpenMakingMakesTheFolderAndThoseAboveItOrOpensItAsItIs) {
    fixtures::TempDir dir;
    fixtures::WriteBytes(dir.Join("file.mp3"), "x");
    ASSERT_TRUE(std::filesystem::create_directory(platform::ToFsPath(dir.Join("kept"))));
    fixtures::WriteBytes(dir.Join("kept/old.mp3"), "old");
    const std::string sep(1, platform::kSeparator);
    struct Case {
        std::string path;
        bool opens;
        std::string madeAt;  // where a file made through the folder lands
    };
    const Case cases[] = {
        {dir.Join("a" + sep + "b" + sep + "c"), true, dir.Join("a/b/c/new.mp3")},
        {dir.Join("a" + sep + "b" + sep + "c"), true, dir.Join("a/b/c/new.mp3")},  // again: there now
        {dir.Join("trailing" + sep), true, dir.Join("trailing/new.mp3")},
        {dir.Join("kept"), true, dir.Join("kept/new.mp3")},
        {dir.Join("file.mp3"), false, ""},
        {dir.Join("file.mp3" + sep + "below"), false, ""},
    };
    for (const Case& c : cases) {
        platform::Result<platform::Folder> folder = platform::Folder::OpenMaking(c.path);
        ASSERT_EQ(folder.has_value(), c.opens) << c.path << ": " << (folder ? "" : folder.error().text);
        if (!folder) {
            EXPECT_FALSE(folder.error().text.empty()) << c.path;
            continue;
        }
        WriteIn(*folder, "new.mp3", platform::File::Mode::CreateWrite, "new");
        EXPECT_EQ(fixtures::ReadBytes(c.madeAt), "new") << c.path;
    }
    EXPECT_EQ(fixtures::ReadBytes(dir.Join("kept/old.mp3")), "old");
    EXPECT_EQ(fixtures::ReadBytes(dir.Join("file.mp3")), "x");
    const platform::Folder top = OpenedFolder(dir.Path());
    EXPECT_EQ(Describe(top.List().value()), (std::vector<std::string>{"a/", "file.mp3", "kept/", "trailing/"}));
    // A child made once and opened as it is after.
    for (int round = 0; round < 2; ++round) {
        platform::Result<platform::Folder> child = top.OpenMakingChild("child");
        ASSERT_TRUE(child.has_value()) << child.error().text;
        EXPECT_EQ(child->Path(), top.PathOf("child"));
    }
    EXPECT_EQ(top.Examine("child").value().kind, platform::EntryFacts::Kind::Folder);
}

#ifndef _WIN32
// Links: an administrator's right on Windows, and Wine answers
// CreateSymbolicLinkW with "Function not implemented".
// A link on the way is followed, the user's own choice; a link at the last
// step is refused as a link and what it leads to is left alone.
TEST(Folder, OpenMakingFollowsLinksOnTheWayButRefusesOneAtTheLastStep) {
    fixtures::TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(platform::ToFsPath(dir.Join("real"))));
    std::filesystem::create_directory_symlink(dir.Join("real"), dir.Join("way"));
    std::filesystem::create_directory_symlink(dir.Join("real"), dir.Join("last"));
    platform::Result<platform::Folder> through = platform::Folder::OpenMaking(dir.Join("way/made"));
    ASSERT_TRUE(through.has_value()) << through.error().text;
    EXPECT_EQ(platform::Examine(dir.Join("real/made")), platform::PathKind::Folder);
    for (const std::string& path : {dir.Join("last"), dir.Join("last/")}) {
        platform::Result<platform::Folder> refused = platform::Folder::OpenMaking(path);
        ASSERT_FALSE(refused.has_value()) << path;
        EXPECT_EQ(refused.error().text, "it is a link") << path;
    }
    const platform::Folder top = OpenedFolder(dir.Path());
    EXPECT_FALSE(top.OpenMakingChild("last").has_value());
    EXPECT_EQ(top.Examine("last").value().kind, platform::EntryFacts::Kind::Link);
    EXPECT_EQ(Describe(OpenedFolder(dir.Join("real")).List().value()), (std::vector<std::string>{"made/"}));
}
#endif
