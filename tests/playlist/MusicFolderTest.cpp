/*
 * Checks how the Music folder below a game folder is located, opened and emptied, using real
 * directory trees in temporary folders. Opening is tried under different policies for links and
 * missing levels, and a refusal must name the level that caused it. Path lookup is tested apart
 * from opening, for the spelling it picks when folders differ in case. The two deleting functions
 * work on a folder that is already open and write to a status log whose lines are collected in
 * memory. Results are judged by what is left on disk as well as by return values and log lines.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

#include "playlist/MusicFolder.h"
#include "support/ValueHolders.h"
#include "log/StatusLog.h"
#include "support/Fixtures.h"
#include "support/OpenedFolder.h"

using namespace harvola;
using fixtures::OpenedFolder;

namespace fs = std::filesystem;

namespace {

// Parent folders are made on the way, so a nested path needs no setup. The single byte lets a
// later read show that a file kept its content.
void Touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    fixtures::WriteBytes(path, "x");
}

// Lists one level only, folders included. A set is used because directory iteration has no fixed
// order.
std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

TEST(OpenMusicFolder, CreatesTheMissingLevelsOnlyWhenAskedTo) {
    fixtures::TempDir dir;
    fs::create_directories(dir.Join("zaq/res"));
    MusicFolderOpening missing = OpenMusicFolder(dir.Join("zaq"), platform::Folder::Links::Refuse, MissingFolders::Stop);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, MusicFolderFailure::Kind::Missing);
    // The path reported is the first level that is missing, Sound, and not the full path down to
    // Music.
    EXPECT_EQ(missing.error().path, dir.Join("zaq/res/Sound"));
    EXPECT_FALSE(fs::exists(dir.Join("zaq/res/Sound")));

    // Same tree as before, so Create has two levels to make: Sound, then Music inside it.
    MusicFolderOpening made = OpenMusicFolder(dir.Join("zaq"), platform::Folder::Links::Follow, MissingFolders::Create);
    ASSERT_TRUE(made) << made.error().reason;
    EXPECT_EQ(made->Path(), dir.Join("zaq/res/Sound/Music"));
    EXPECT_TRUE(fs::is_directory(dir.Join("zaq/res/Sound/Music")));
}

// A build follows a linked Music folder as the user set it up; a reset,
// which empties it, refuses the link and names it.
TEST(OpenMusicFolder, ALinkOnTheWayIsFollowedOnlyWhenAllowed) {
    fixtures::TempDir dir;
    fs::create_directories(dir.Join("zaq/res/Sound"));
    fs::create_directories(dir.Join("elsewhere"));
    Touch(dir.Join("elsewhere/keep.mp3"));
    fs::create_directory_symlink(dir.Join("elsewhere"), dir.Join("zaq/res/Sound/Music"));

    // Create is passed here too, so the refusal can come only from the link policy.
    MusicFolderOpening refused = OpenMusicFolder(dir.Join("zaq"), platform::Folder::Links::Refuse, MissingFolders::Create);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, MusicFolderFailure::Kind::Link);
    EXPECT_EQ(refused.error().path, dir.Join("zaq/res/Sound/Music"));

    MusicFolderOpening followed = OpenMusicFolder(dir.Join("zaq"), platform::Folder::Links::Follow, MissingFolders::Create);
    ASSERT_TRUE(followed) << followed.error().reason;
    // The file lies in the link's target, so finding it shows that the opened folder is the one
    // the link leads to.
    EXPECT_TRUE(followed->Examine("keep.mp3"));
}

TEST(OpenMusicFolder, AFileInThePathIsLeftAlone) {
    fixtures::TempDir dir;
    // Makes "res" a file where a folder is needed; even with Create it must not be replaced.
    Touch(dir.Join("zaq/res"));
    MusicFolderOpening opening = OpenMusicFolder(dir.Join("zaq"), platform::Folder::Links::Follow, MissingFolders::Create);
    ASSERT_FALSE(opening);
    EXPECT_FALSE(opening.error().reason.empty());
    EXPECT_EQ(fixtures::ReadBytes(dir.Join("zaq/res")), "x");
}

TEST(MusicFolderPath, JoinsTheGameFolderUnchanged) {
    fixtures::TempDir dir;
    EXPECT_EQ(MusicFolderPath(dir.Join("zaq")), dir.Join("zaq/res/Sound/Music"));
    // A trailing separator is kept, not merged: "zaq/" gives "zaq//res/Sound/Music" where the
    // separator is a slash.
    EXPECT_EQ(MusicFolderPath(dir.Join("zaq") + "/"), dir.Join("zaq") + "/" + fixtures::NativePath("/res/Sound/Music"));
}

// The game finds "res/sound/music" for "res/Sound/Music" (Windows, and Wine
// on Linux): the build must write there and make no twin.
TEST(MusicFolderPath, ReusesTheMusicFolderInAnotherCase) {
    fixtures::TempDir dir;
    fs::create_directories(dir.Join("zaq/RES/sound/music"));
    const std::string music = MusicFolderPath(dir.Join("zaq"));
    // Changes nothing if the existing folder was found. Had another spelling been returned on a
    // case-sensitive file system, this would create the twin that the counts below detect.
    fs::create_directories(music);
    EXPECT_TRUE(fs::equivalent(music, dir.Join("zaq/RES/sound/music"))) << music;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Join("zaq")), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Join("zaq/RES")), fs::directory_iterator()), 1);
}

TEST(MusicFolderPath, AnExactMatchWinsOverAnotherCase) {
    fixtures::TempDir dir;
    fs::create_directories(dir.Join("zaq/RES/sound/music"));
    // The exact "res" is chosen although it is empty and "RES" holds the whole chain, so the lower
    // levels are then still to be made.
    fs::create_directories(dir.Join("zaq/res"));
    EXPECT_EQ(MusicFolderPath(dir.Join("zaq")), dir.Join("zaq/res/Sound/Music"));
}

TEST(DeleteTree, EmptiesTheFolderDepthFirstAndKeepsIt) {
    fixtures::TempDir dir;
    const std::string music = dir.Join("Music");
    Touch(music + "/a.mp3");
    Touch(music + "/sub/b.mp3");
    Touch(music + "/sub/deeper/c.txt");
    LineListHolder report;
    const LogSwitches switches;
    StatusLog log(switches, report, dir.Join("unused.log"));
    // Zero is not a count of deletions: five entries go here, and the second call on the empty
    // folder returns the same.
    EXPECT_EQ(DeleteTree(OpenedFolder(music + "/"), log), 0u);  // a trailing separator changes nothing
    EXPECT_TRUE(fs::is_directory(music));
    EXPECT_TRUE(fs::is_empty(music));
    EXPECT_EQ(DeleteTree(OpenedFolder(music), log), 0u);
    EXPECT_TRUE(report.lines.empty());
    EXPECT_TRUE(fs::is_directory(music));
}

TEST(DeleteTree, RemovesLinksButNeverWhatTheyLeadTo) {
    fixtures::TempDir dir;
    const std::string music = dir.Join("Music");
    const std::string outside = dir.Join("precious");
    Touch(outside + "/song.mp3");
    Touch(outside + "/deep/keep.txt");
    Touch(dir.Join("single.mp3"));
    fs::create_directories(music);
    fs::create_directory_symlink(outside, music + "/link-to-folder");
    fs::create_symlink(dir.Join("single.mp3"), music + "/link-to-file.mp3");
    // A link whose target does not exist must go as well, so removal cannot depend on following
    // it.
    fs::create_symlink(dir.Join("nowhere"), music + "/dangling");
    LineListHolder report;
    const LogSwitches switches;
    StatusLog log(switches, report, dir.Join("unused.log"));
    EXPECT_EQ(DeleteTree(OpenedFolder(music), log), 0u);
    EXPECT_TRUE(fs::is_empty(music));
    EXPECT_EQ(fixtures::ReadBytes(outside + "/song.mp3"), "x");
    EXPECT_EQ(fixtures::ReadBytes(outside + "/deep/keep.txt"), "x");
    EXPECT_EQ(fixtures::ReadBytes(dir.Join("single.mp3")), "x");
}

TEST(DeleteByPrefix, DeletesOnlyTheFilesOfOneTypeAndLogsEachInDebugMode) {
    fixtures::TempDir dir;
    const std::string music = dir.Join("Music");
    // Three files match. The others differ in type letter, in case, by a digit 1 in place of the
    // L, or altogether; the last name puts a file inside a folder that has the prefix.
    for (const char* name : {"HVRFileL00001.mp3", "HVRFileL.txt", "HVRFileL", "HVRFileG00001.mp3", "hvrfilel00002.mp3",
                             "HVRFile1.mp3", "login.m3u", "inflight.m3u", "HVRFileL99/inside.mp3"}) {
        Touch(music + "/" + name);
    }
    // Debug comes first because its pass needs the matching files still on disk to log them.
    for (bool debug : {true, false}) {
        LineListHolder list;
        LogSwitches settings;
        settings.m_bDebug = debug ? 1 : 0;
        StatusLog log(settings, list, dir.Join("unused.log"));
        DeleteByPrefix(OpenedFolder(music), "HVRFileL", log);
        if (debug) {
            // The lines come in byte order of the names: the bare prefix first, then ".txt", since
            // a dot sorts before the digit 0.
            EXPECT_EQ(list.lines, (std::vector<std::string>{"# Deleting: " + fixtures::NativePath(music + "/HVRFileL"),
                                                             "# Deleting: " + fixtures::NativePath(music + "/HVRFileL.txt"),
                                                             "# Deleting: " + fixtures::NativePath(music + "/HVRFileL00001.mp3")}));
        } else {
            EXPECT_TRUE(list.lines.empty());
        }
    }
    // HVRFileL99 stays although its name has the prefix, because it is a folder.
    EXPECT_EQ(NamesIn(music), (std::set<std::string>{"HVRFileG00001.mp3", "hvrfilel00002.mp3", "HVRFile1.mp3",
                                                     "login.m3u", "inflight.m3u", "HVRFileL99"}));
}

// A copy that cannot be deleted is said to stay, not reported as deleted.
TEST(DeleteByPrefix, ACopyThatCannotBeDeletedIsReportedAsStaying) {
    fixtures::TempDir dir;
    const std::string music = dir.Join("Music");
    Touch(music + "/HVRFileG00000.mp3");
    Touch(music + "/HVRFileG00001.mp3");
    const std::string stuck = music + "/HVRFileG00001.mp3";
    // The immutable flag makes deletion fail with EPERM even for root. Setting it needs privileges
    // and a file system that supports it, so the test is skipped elsewhere.
    if (std::system(("chattr +i '" + stuck + "' 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "no chattr +i here";
    LineListHolder list;
    LogSwitches settings;
    settings.m_bDebug = 1;
    StatusLog log(settings, list, dir.Join("unused.log"));
    DeleteByPrefix(OpenedFolder(music), "HVRFileG", log);
    // The flag is cleared as soon as the call is over, since the file could not be removed with
    // the temporary folder otherwise.
    std::system(("chattr -i '" + stuck + "'").c_str());
    // The stuck file gets the failure line in place of a "# Deleting" line, not in addition to
    // one.
    EXPECT_EQ(list.lines, (std::vector<std::string>{"# Deleting: " + music + "/HVRFileG00000.mp3",
                                                     "Could not delete " + stuck + ": " + std::strerror(EPERM)}));
    EXPECT_EQ(NamesIn(music), std::set<std::string>{"HVRFileG00001.mp3"});
}
