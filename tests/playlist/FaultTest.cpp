// Faults of the machine around a build: full disks, read-only and misshapen
// music folders, sources that turn unreadable, a log that cannot be written,
// links out of the music folder. Real tmpfs mounts stand in for small or
// read-only disks; an unprivileged child process stands in for a user that
// lacks permissions, since root reads everything.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "media/AudioRange.h"
#include "playlist/TrackCopy.h"
#include "playlist/TrackSource.h"
#include "platform/FileError.h"
#include "platform/Folder.h"
#include "support/Fixtures.h"
#include "support/FolderContents.h"
#include "support/NeedsRoot.h"
#include "support/Privileges.h"
#include "support/SessionHarness.h"
#include "support/TmpfsMount.h"

using namespace harvola;

namespace fs = std::filesystem;
using fixtures::GiveToUnprivileged;
using fixtures::ModeGuard;
using fixtures::NamesIn;
using fixtures::ReadOnlyFolder;
using fixtures::RunUnprivileged;
using fixtures::Snapshot;
using fixtures::TmpfsMount;

namespace {

// The session with the settings after start-up (Gameplay, 10 MB); its log
// file is at the name given inside the temporary folder.
using Harness = fixtures::SessionHarness;

uint64_t FreeBlocks(const std::string& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) return 0;
    return info.f_bavail;
}

// Writes filler until the file system holding path refuses more.
void FillUp(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    int error = errno;
    ::close(fd);
    ASSERT_EQ(error, ENOSPC);
}

// An MP3 with tags around its audio, so a copy's bytes show that only the
// audio went over.
struct Source {
    std::string path;
    std::string audio;
    std::string bytes;
};

Source TaggedMp3(const fixtures::TempDir& dir, const std::string& name, double seconds) {
    Source s;
    s.path = fixtures::EncodeMp3(dir, name, seconds, {"-b", "128"});
    s.audio = fixtures::ReadBytes(s.path);
    fixtures::AddId3v2(s.path, {"Title of " + name, "", "Some Artist", ""}, 3);
    fixtures::AddId3v1(s.path, {"Title of " + name, "", "Some Artist", ""});
    s.bytes = fixtures::ReadBytes(s.path);
    return s;
}

void ExpectSourcesIntact(const std::vector<Source>& sources) {
    for (const auto& s : sources) EXPECT_TRUE(fixtures::ReadBytes(s.path) == s.bytes) << "source changed: " << s.path;
}

}  // namespace

TEST(FaultDiskFull, ACopyThatFillsTheDiskIsRemovedAndOnlyWholeCopiesAreListed) {
    SKIP_UNLESS_ROOT("a tmpfs mount as a full disk");
    Harness h;
    TmpfsMount disk(h.game, "size=256k");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    // Two small tracks fit; the third does not, the fourth never comes.
    std::vector<Source> sources = {TaggedMp3(h.dir, "1 small.mp3", 1.0), TaggedMp3(h.dir, "2 small.mp3", 1.0),
                                   TaggedMp3(h.dir, "3 big.mp3", 20.0), TaggedMp3(h.dir, "4 small.mp3", 1.0)};
    ASSERT_GT(sources[2].audio.size(), 256u * 1024);
    h.session.OnDropFiles({sources[0].path, sources[1].path, sources[2].path, sources[3].path});

    const std::string failedCopy = h.music + "/HVRFileG00002.mp3";
    JobResult result = h.session.OnStart();
    ASSERT_FALSE(result.Succeeded()) << "the build did not report the full disk";
    EXPECT_EQ(result.error->message, "Disk full while accessing " + failedCopy + ".");
    EXPECT_EQ(result.error->path, failedCopy);
    EXPECT_EQ(h.messages.shown, std::vector<std::string>{result.error->message});
    EXPECT_FALSE(h.Logged("Finished"));
    // Nothing of the build that failed is left: no copy, no playlist, no
    // temporary file. The folder is as the previous build (none) left it.
    EXPECT_EQ(NamesIn(h.music), std::set<std::string>{});
    ExpectSourcesIntact(sources);
}

TEST(FaultDiskFull, APlaylistThatCannotBeSavedAfterTheCopiesFailsNamingIt) {
    SKIP_UNLESS_ROOT("a tmpfs mount as a full disk");
    Harness h;
    TmpfsMount disk(h.game, "size=256k");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    std::vector<Source> sources = {TaggedMp3(h.dir, "a.mp3", 1.0), TaggedMp3(h.dir, "b.mp3", 2.0)};
    h.session.OnDropFiles({sources[0].path, sources[1].path});
    // Leave room for exactly the copies: the playlist's buffered lines are
    // the first bytes to find the disk full, when the playlist is closed.
    fs::create_directories(h.music);
    uint64_t copyBlocks = 0;
    for (const auto& s : sources) copyBlocks += (s.audio.size() + 4095) / 4096;
    const uint64_t free = FreeBlocks(h.game);
    ASSERT_GT(free, copyBlocks);
    fixtures::WriteBytes(h.game + "/filler", std::string((free - copyBlocks) * 4096, 'f'));
    ASSERT_EQ(FreeBlocks(h.game), copyBlocks);

    const std::string playlist = h.music + "/inflight.m3u";
    JobResult result = h.session.OnStart();
    ASSERT_FALSE(result.Succeeded()) << "the build ended without reporting the unsaved playlist";
    EXPECT_EQ(result.error->message, "Disk full while accessing " + playlist + ".");
    EXPECT_EQ(result.error->path, playlist);
    EXPECT_FALSE(h.Logged("Finished"));
    // The unsaved playlist never appears, half-written or not, and neither
    // do the copies it was to list.
    EXPECT_EQ(NamesIn(h.music), std::set<std::string>{});
    ExpectSourcesIntact(sources);
}

TEST(FaultMusicFolder, AReadOnlyMusicFolderStopsTheBuildBeforeAnyCopyAndKeepsItsFiles) {
    Harness h;
    ReadOnlyFolder folder(h.music);
    if (!folder.Ready()) GTEST_SKIP() << folder.Why();
    // What an earlier build and the player left there.
    const std::map<std::string, std::string> before = {
        {"HVRFileG00003.mp3", "old copy"},
        {"inflight.m3u", "#EXTM3U\r\n#EXTINF:1,old\r\nHVRFileG00003.mp3\r\n"},
        {"mine.txt", "the player's file"}};
    for (const auto& [name, bytes] : before) fixtures::WriteBytes(h.music + "/" + name, bytes);
    ASSERT_TRUE(folder.Lock()) << std::strerror(errno);
    std::vector<Source> sources = {TaggedMp3(h.dir, "a.mp3", 1.0)};
    h.session.OnDropFiles({sources[0].path});

    JobResult result = h.session.OnStart();
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(result.error->message,
              "Cannot create the playlist " + h.music + "/inflight.m3u: " + folder.Refusal());
    EXPECT_EQ(h.Lines().back(), result.error->message);
    EXPECT_FALSE(h.Logged("Finished"));
    EXPECT_EQ(h.LinesStartingWith("Copy "), 0u);
    for (const auto& [name, bytes] : before) EXPECT_EQ(fixtures::ReadBytes(h.music + "/" + name), bytes) << name;
    EXPECT_EQ(NamesIn(h.music).size(), before.size());
    ExpectSourcesIntact(sources);
}

TEST(FaultMusicFolder, AFileWhereAMusicFolderLevelShouldBeStopsTheBuildAndStaysAsItWas) {
    for (const char* file : {"res/Sound/Music", "res/Sound", "res"}) {
        SCOPED_TRACE(file);
        Harness h;
        const std::string blocker = h.game + "/" + file;
        fs::create_directories(fs::path(blocker).parent_path());
        fixtures::WriteBytes(blocker, "not a folder");
        std::vector<Source> sources = {TaggedMp3(h.dir, "a.mp3", 1.0)};
        h.session.OnDropFiles({sources[0].path});

        JobResult result = h.session.OnStart();
        EXPECT_FALSE(result.Succeeded());
        EXPECT_EQ(result.error->message, "Cannot open the music folder " + blocker + ": " + std::strerror(ENOTDIR));
        EXPECT_EQ(h.Lines().back(), result.error->message);
        EXPECT_FALSE(h.Logged("Finished"));
        EXPECT_EQ(fixtures::ReadBytes(blocker), "not a folder");
        ExpectSourcesIntact(sources);
    }
}

TEST(FaultUnreadableSource, ASourceThatTurnsUnreadableAfterTheDropIsLeftOutWithALineNamingIt) {
    struct Case {
        const char* what;
        const char* track;   // the track that turns unreadable
        const char* locked;  // what is made inaccessible between drop and build
    };
    for (const Case& c : {Case{"the file itself", "src/b.mp3", "src/b.mp3"},
                          Case{"the folder holding it", "src/locked/b.mp3", "src/locked"}}) {
        SCOPED_TRACE(c.what);
        Harness h;
        fs::create_directories(h.dir.Join("src/locked"));
        const std::string a = fixtures::EncodeMp3(h.dir, "src/a.mp3", 1.0, {"-b", "128"});
        const std::string b = fixtures::EncodeMp3(h.dir, c.track, 1.0, {"-b", "128"});
        const std::string cc = fixtures::EncodeMp3(h.dir, "src/c.mp3", 1.0, {"-b", "128"});
        const std::string bBytes = fixtures::ReadBytes(b);
        const std::string locked = h.dir.Join(c.locked);
        const std::string results = h.dir.Join("lines.txt");
        fs::permissions(h.dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
        GiveToUnprivileged(h.dir.Path());
        ModeGuard restore{locked, fs::status(locked).permissions()};

        int status = RunUnprivileged([&] {
            h.session.OnDropFiles({a, b, cc});
            if (h.session.Tracks().Count() != 3) return 10;
            if (::chmod(locked.c_str(), 0) != 0) return 11;
            JobResult result = h.session.OnStart();
            std::string text;
            for (const auto& line : h.Lines()) text += line + "\n";
            fixtures::WriteBytes(results, text);
            const bool leftOut = result.error && result.error->kind == JobError::Kind::TracksLeftOut;
            return leftOut && text.ends_with("Finished\n1 track could not be read or copied and is left out of the "
                                             "playlist.\nLeft out of the playlist: 1 track (1 that could not be "
                                             "read or copied).\n")
                       ? 0
                       : 12;
        });
        ASSERT_EQ(status, 0);
        fs::permissions(locked, restore.mode);

        std::vector<std::string> aboutB;
        std::string lines = fixtures::ReadBytes(results);
        for (size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = lines.substr(start, end - start);
            if (line.rfind("File: b.mp3 ", 0) == 0) aboutB.push_back(line);
        }
        ASSERT_EQ(aboutB.size(), 1u) << lines;
        const std::string& line = aboutB.front();
        EXPECT_TRUE(line.ends_with(", ignoring.") || line.ends_with(", leaving it out.")) << line;
        // The file is there; the line must not send the player looking for it.
        EXPECT_EQ(line.find("no longer exists"), std::string::npos) << line;
        EXPECT_EQ(fixtures::ReadBytes(h.music + "/inflight.m3u"),
                  "#EXTM3U\r\n#EXTINF:1,a\r\nHVRFileG00000.mp3\r\n#EXTINF:1,c\r\nHVRFileG00002.mp3\r\n");
        EXPECT_EQ(NamesIn(h.music), (std::set<std::string>{"HVRFileG00000.mp3", "HVRFileG00002.mp3", "inflight.m3u"}));
        EXPECT_TRUE(fixtures::ReadBytes(b) == bBytes);
    }
}

// Another program truncating a source after it was inspected: the copy
// would come out short yet look whole, so it is removed and the build told.
TEST(FaultShrinkingSource, ASourceCutShortAfterItsInspectionLeavesNoCopy) {
    fixtures::TempDir dir;
    const Source track = TaggedMp3(dir, "cut.mp3", 3.0);
    TrackSource source(track.path);
    ASSERT_TRUE(source.file.has_value()) << source.openFailure;
    const AudioRange range = FindAudioRange(*source.file);  // as the inspection reads it
    ASSERT_GT(range.end - range.begin, track.audio.size() / 2);
    fs::resize_file(track.path, track.bytes.size() / 2);

    const std::string copy = dir.Join("HVRFileG00000.mp3");
    platform::Result<platform::Folder> folder = platform::Folder::Open(dir.Path());
    ASSERT_TRUE(folder);
    CopyBuffer buffer;
    try {
        const CopyOutcome kept = CopyTrackFile(source, *folder, "HVRFileG00000.mp3", buffer);
        ADD_FAILURE() << "a short copy was kept" << (kept ? "" : ": " + kept.error().text);
    } catch (const platform::FileError& error) {
        EXPECT_EQ(std::string(error.what()), "The file " + track.path + " became shorter while it was read.");
    }
    EXPECT_FALSE(fs::exists(copy));
}

TEST(FaultStatusLog, ALogThatCannotBeOpenedIsReportedOnceAndEveryLineStillShows) {
    Harness h("logs/hvq.log");
    ReadOnlyFolder logs(h.dir.Join("logs"));
    if (!logs.Ready()) GTEST_SKIP() << logs.Why();
    ASSERT_TRUE(logs.Lock()) << std::strerror(errno);
    h.Set(h.held.debug, true);  // many lines, each one a chance to recurse
    h.session.OnDropFiles({fixtures::EncodeMp3(h.dir, "a.mp3", 1.0, {"-b", "128"}),
                           fixtures::EncodeMp3(h.dir, "v.mp3", 1.0, {"-V", "2"})});
    ASSERT_TRUE(h.session.OnStart().Succeeded());
    const std::vector<std::string> unsaved = h.Lines();
    const std::string playlist = fixtures::ReadBytes(h.music + "/inflight.m3u");

    fs::remove_all(h.music);  // the second build then logs exactly what the first did
    h.held.statusList.lines.clear();
    h.Set(h.held.saveLog, true);
    ASSERT_TRUE(h.session.OnStart().Succeeded());

    std::vector<std::string> expected = unsaved;
    expected.insert(expected.begin() + 1, "Cannot save the log to " + h.logPath + " (" + logs.Refusal() +
                                              "); lines are only shown here.");
    EXPECT_EQ(h.Lines(), expected);
    EXPECT_EQ(fixtures::ReadBytes(h.music + "/inflight.m3u"), playlist);
}

TEST(FaultStatusLog, ALogOnAFullDiskIsReportedOnceAndTheBuildGoesOn) {
    SKIP_UNLESS_ROOT("a tmpfs mount as a full disk");
    Harness h("logs/hvq.log");
    TmpfsMount logs(h.dir.Join("logs"), "size=64k");
    if (!logs.Mounted()) GTEST_SKIP() << logs.Why();
    FillUp(h.dir.Join("logs/filler"));
    std::vector<Source> sources = {TaggedMp3(h.dir, "a.mp3", 1.0), TaggedMp3(h.dir, "b.mp3", 2.0)};
    h.session.OnDropFiles({sources[0].path, sources[1].path});
    ASSERT_TRUE(h.session.OnStart().Succeeded());
    const std::vector<std::string> unsaved = h.Lines();
    const std::string playlist = h.Playlist();

    fs::remove_all(h.music);  // the second build then logs exactly what the first did
    h.held.statusList.lines.clear();
    h.Set(h.held.saveLog, true);
    JobResult result = h.session.OnStart();
    ASSERT_TRUE(result.Succeeded()) << result.error->message;

    // The first line could not be saved: said once, right behind it.
    std::vector<std::string> expected = unsaved;
    expected.insert(expected.begin() + 1, "Cannot save the log to " + h.logPath + " (" + std::strerror(ENOSPC) +
                                              "); lines are only shown here.");
    EXPECT_EQ(h.Lines(), expected);
    EXPECT_EQ(h.Playlist(), playlist);
    for (size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(fixtures::ReadBytes(h.music + "/" + fixtures::GameplayCopyName(i)), sources[i].audio) << i;
    }
    EXPECT_EQ(fixtures::ReadBytes(h.logPath), "");
    ExpectSourcesIntact(sources);
}

TEST(FaultReset, LinksInTheMusicFolderGoButNothingTheyLeadToIsTouched) {
    Harness h;
    fs::create_directories(h.music + "/sub/deeper");
    fixtures::WriteBytes(h.game + "/ZAQ.exe", "the game");
    fs::create_directories(h.dir.Join("outside/nested"));
    fixtures::WriteBytes(h.dir.Join("outside/keep.mp3"), "keep");
    fixtures::WriteBytes(h.dir.Join("outside/nested/deep.txt"), "deep");
    fixtures::WriteBytes(h.dir.Join("song.mp3"), "a player's song");
    fs::create_directory_symlink(h.dir.Join("outside"), h.music + "/to-folder");
    fs::create_symlink(h.dir.Join("song.mp3"), h.music + "/to-file.mp3");
    fs::create_symlink(h.dir.Join("song.mp3"), h.music + "/HVRFileG00000.mp3");  // named like a copy
    fs::create_symlink(h.dir.Join("nothing-here"), h.music + "/dangling.mp3");
    fs::create_directory_symlink(h.game, h.music + "/sub/to-game");  // an ancestor
    fs::create_directory_symlink(h.dir.Path(), h.music + "/sub/deeper/to-top");
    fixtures::WriteBytes(h.music + "/sub/deeper/old.mp3", "old");
    const auto outside = Snapshot(h.dir.Path(), {h.music});

    h.session.OnResetPlaylist();
    EXPECT_TRUE(fs::is_directory(h.music));
    EXPECT_TRUE(fs::is_empty(h.music));
    EXPECT_EQ(Snapshot(h.dir.Path(), {h.music}), outside);
    EXPECT_EQ(h.messages.shown, std::vector<std::string>{kPlaylistRestored});
}

// What Reset cannot delete is said line by line, and with "Save log" on
// each line is in hvq.log as well: a file in a folder without write
// permission, and a folder with another file system mounted on it.
TEST(FaultReset, EveryEntryThatStaysIsShownAndSavedToTheLog) {
    SKIP_UNLESS_ROOT("a tmpfs mount");
    Harness h;
    fs::create_directories(h.music + "/locked");
    fixtures::WriteBytes(h.music + "/HVRFileG00000.mp3", "copy");
    fixtures::WriteBytes(h.music + "/locked/keep.mp3", "keep");
    fs::permissions(h.dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    GiveToUnprivileged(h.dir.Path());
    TmpfsMount disk(h.music + "/mounted", "size=64k");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    const std::string locked = h.music + "/locked";
    ModeGuard restore{locked, fs::status(locked).permissions()};
    h.Set(h.held.saveLog, true);

    const std::string shown = h.dir.Join("shown.txt");
    const int status = RunUnprivileged([&] {
        if (::chmod(locked.c_str(), 0555) != 0) return 10;
        const JobResult result = h.session.OnResetPlaylist();
        std::string text;
        for (const std::string& line : h.Lines()) text += line + "\n";
        fixtures::WriteBytes(shown, text);
        return !result.Succeeded() && result.error->kind == JobError::Kind::FileFailure ? 0 : 11;
    });
    ASSERT_EQ(status, 0);

    const std::string stayLines = "Could not delete " + locked + "/keep.mp3: " + std::strerror(EACCES) +
                                  "\nLeft alone: " + h.music + "/mounted has another file system mounted on it.\n";
    const std::string otherOrder = stayLines.substr(stayLines.find("Left alone")) +
                                   stayLines.substr(0, stayLines.find("Left alone"));
    const std::string saved = fixtures::ReadBytes(h.logPath);
    EXPECT_TRUE(saved == stayLines || saved == otherOrder) << saved;
    EXPECT_EQ(fixtures::ReadBytes(shown), saved);
    EXPECT_EQ(NamesIn(h.music), (std::set<std::string>{"locked", "mounted"}));
    EXPECT_EQ(fixtures::ReadBytes(locked + "/keep.mp3"), "keep");
}
