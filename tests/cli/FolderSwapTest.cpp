// A folder on the way to the music folder swapped for a link while
// harvola-build works there: the run is frozen once it is at work (deleting,
// or writing a temporary file), the folder is moved aside and a link to a
// decoy put in its place, and the run goes on. Whatever it does then, the
// decoy, full of files with the names the run deals with, must stay exactly
// as it was, and the music folder moved aside must still play each entry's
// own track.
#include <gtest/gtest.h>
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CliHarness.h"
#include "ReferenceBuild.h"
#include "RunningCli.h"
#include "support/FolderContents.h"
#include "support/PlaylistInvariant.h"
#include "support/TaggedLibrary.h"
#include "support/WholePlaylist.h"

namespace fs = std::filesystem;
using fixtures::Cli;
using Contents = std::map<std::string, std::string>;

namespace {

constexpr int kLooseCopies = 10000;
constexpr int kAlbums = 4;
constexpr int kTracksPerAlbum = 2500;
constexpr size_t kChangesNamed = 3;

std::string Numbered(const char* format, int number) {
    char name[64];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// A music folder of 20,002 small files for a reset to empty: the playlists,
// copies, and album folders of tracks.
void FillMusicFolder(const std::string& music) {
    fs::create_directories(music);
    for (const char* playlist : {"inflight.m3u", "login.m3u"}) fixtures::WriteBytes(music + "/" + playlist, "#EXTM3U\r\n");
    for (int i = 0; i < kLooseCopies; ++i) fixtures::WriteBytes(music + Numbered("/HVRFileG%05d.mp3", i), "copy");
    for (int album = 1; album <= kAlbums; ++album) {
        const std::string folder = music + Numbered("/album %d", album);
        fs::create_directories(folder);
        for (int i = 0; i < kTracksPerAlbum; ++i) fixtures::WriteBytes(folder + Numbered("/track %04d.mp3", i), "track");
    }
}

// The tree below original again at decoy: the same folders and file names,
// each file holding other bytes.
void MirrorWithOtherBytes(const std::string& original, const std::string& decoy) {
    fs::create_directories(decoy);
    for (const auto& entry : fs::recursive_directory_iterator(original)) {
        const fs::path inDecoy = decoy / fs::relative(entry.path(), original);
        if (entry.is_directory()) {
            fs::create_directories(inDecoy);
        } else {
            fixtures::WriteBytes(inDecoy.string(), "decoy " + inDecoy.filename().string());
        }
    }
}

// Entries directly in folder; 0 when it is gone.
size_t EntryCount(const std::string& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return 0;
    size_t count = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") ++count;
    }
    ::closedir(listing);
    return count;
}

// Freezes run once it is at work in watched: a reset once an entry there
// has gone, a build once a temporary file shows there. False when the run
// ended first.
bool FreezeOnceAtWork(fixtures::RunningProgram& run, const std::string& watched, bool reset) {
    const size_t entriesBefore = EntryCount(watched);
    const auto start = std::chrono::steady_clock::now();
    while (run.Running() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        const bool atWork = reset ? EntryCount(watched) < entriesBefore : !fixtures::PartFilesIn(watched).empty();
        if (atWork) return run.Freeze();
    }
    return false;
}

// Success when after holds exactly what before held; else how many entries
// went, changed or came, naming a few.
::testing::AssertionResult Unchanged(const Contents& before, const Contents& after) {
    size_t gone = 0, changed = 0, came = 0;
    std::ostringstream named;
    auto note = [&named](size_t& count, const char* what, const std::string& path) {
        if (count++ < kChangesNamed) named << "\n  " << what << ": " << path;
    };
    for (const auto& [path, content] : before) {
        const auto now = after.find(path);
        if (now == after.end()) {
            note(gone, "gone", path);
        } else if (now->second != content) {
            note(changed, "changed", path);
        }
    }
    for (const auto& [path, content] : after) {
        if (before.count(path) == 0) note(came, "new", path);
    }
    if (gone + changed + came == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "of " << before.size() << " entries " << gone << " went, " << changed
                                         << " changed, and " << came << " came" << named.str();
}

}  // namespace

TEST(FolderSwap, AFolderSwappedForALinkMidRunLeavesTheLinkedFolderUntouched) {
    // Two libraries of 30 tracks, each its own audio and title: the build
    // cases put B over a build of A.
    Cli libraries;
    const auto [a, b, expected, onlyB] = fixtures::BuildReferences(libraries, 30, 0.3, 30, 0.5);
    ASSERT_EQ(expected.size(), a.size() + b.size());

    // Table: the run, the step on the way replaced by a link (below the game
    // folder), and the folder where the run is seen at work.
    struct Case {
        const char* name;
        bool reset;
        const char* swapped;
        const char* watched;
    };
    for (const Case& c : {Case{"reset, Sound swapped", true, "res/Sound", "res/Sound/Music"},
                          Case{"reset, an album of Music swapped", true, "res/Sound/Music/album 2",
                               "res/Sound/Music/album 2"},
                          Case{"build, Sound swapped", false, "res/Sound", "res/Sound/Music"},
                          Case{"build, res swapped", false, "res", "res/Sound/Music"}}) {
        SCOPED_TRACE(c.name);
        Cli cli;
        if (c.reset) {
            FillMusicFolder(cli.music);
        } else {
            const fixtures::ProcessOutcome built = cli.Run(fixtures::BuildArgs(cli, fixtures::PathsOf(a)));
            ASSERT_EQ(built.status, 0) << built.err;
            fixtures::WriteBytes(cli.music + "/login.m3u", "#EXTM3U\r\n");
            fs::create_directories(cli.music + "/album 1");
            fixtures::WriteBytes(cli.music + "/album 1/track 0000.mp3", "track");
        }
        const std::string swapped = cli.game + "/" + c.swapped;
        const std::string decoy = cli.dir.Join("decoy");
        MirrorWithOtherBytes(swapped, decoy);
        const Contents decoyBefore = fixtures::Snapshot(decoy);

        const std::vector<std::string> args = c.reset ? std::vector<std::string>{"--game-folder", cli.game, "--reset"}
                                                      : fixtures::BuildArgs(cli, fixtures::PathsOf(b));
        auto run = fixtures::StartCli(cli, args, "run");
        const std::string watched = cli.game + "/" + c.watched;
        ASSERT_TRUE(FreezeOnceAtWork(*run, watched, c.reset)) << "the run ended before it was seen at work";
        ASSERT_GT(EntryCount(watched), 0u) << "the run was caught too late, with nothing left in " << watched;
        const std::string movedAside = cli.dir.Join("moved aside");
        fs::rename(swapped, movedAside);
        fs::create_directory_symlink(decoy, swapped);
        run->Thaw();
        const std::optional<fixtures::ProcessOutcome> ended = run->WaitFor(120.0);
        ASSERT_TRUE(ended) << "the run did not end";

        EXPECT_TRUE(Unchanged(decoyBefore, fixtures::Snapshot(decoy)))
            << "the run ended with " << ended->status << ", its last words: "
            << ended->err.substr(ended->err.size() - std::min<size_t>(ended->err.size(), 300));
        if (!c.reset) {
            // The music folder where it now lies below the moved-aside step.
            const std::string music = movedAside + cli.music.substr(swapped.size());
            EXPECT_TRUE(fixtures::EveryEntryPlaysItsTitle(music, expected));
        }
    }
}
