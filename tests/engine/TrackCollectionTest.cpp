/*
 * Builds small folder trees on disk, drops their paths on a TrackCollection and compares what ends
 * up in the TrackList with what its list box shows. The files hold a single byte, so names alone
 * decide what is taken. Paths() gives the full paths and box.lines the shown names, and both keep
 * the order in which the tracks were found. Later cases add folder links, where a walk has to end
 * without losing tracks that can be reached by a second way.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "session/ValueHolders.h"
#include "platform/PathText.h"
#include "support/Fixtures.h"
#include "tracks/TrackCollection.h"
#include "tracks/TrackList.h"

namespace fs = std::filesystem;

namespace {

// The box has to be declared before the list that is built on it. Drop makes a new TrackCollection
// per call, so whatever adds up over several drops is kept in the TrackList.
struct Collector {
    LineListHolder box;
    TrackList tracks{box};
    void Drop(const std::vector<std::string>& paths) { TrackCollection(tracks).OnDropFiles(paths); }
};

void Touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    fixtures::WriteBytes(path, "x");
}

}  // namespace

// The accepted names are dropped first and in the order of the expected list, so one comparison
// covers both choice and order. "a.mp3.bak" shows that the last ending counts, and "mp3" that a
// bare name without a dot is no ending.
TEST(TrackCollection, AcceptsMp3AndOggInAnyCaseAndNothingElse) {
    fixtures::TempDir dir;
    const std::vector<std::string> accepted = {"Song.MP3", "song.mp3", "Track.Ogg"};
    const std::vector<std::string> refused = {"notes.txt", "a.mp3.bak", "noextension", "clip.mp4", "mp3"};
    std::vector<std::string> drop;
    for (const auto& name : accepted) drop.push_back(dir.Join(name));
    for (const auto& name : refused) drop.push_back(dir.Join(name));
    for (const auto& path : drop) Touch(path);
    Collector c;
    c.Drop(drop);
    EXPECT_EQ(c.box.lines, accepted);
    // The size is asserted before indexing, since a short list would make the next line read past
    // its end.
    ASSERT_EQ(c.tracks.Paths().size(), 3u);
    EXPECT_EQ(c.tracks.Paths()[0], dir.Join("Song.MP3"));
}

// Files and folders are sorted together with case ignored: a0, Album.mp3, b, sub, Z. Plain byte
// order would put Album.mp3 and Z.mp3 ahead of a0.mp3.
TEST(TrackCollection, WalksFoldersDepthFirstInCaseInsensitiveNameOrder) {
    fixtures::TempDir dir;
    const std::string f = dir.Join("F");
    Touch(dir.Join("A.mp3"));
    Touch(f + "/b.mp3");
    Touch(f + "/sub/c.ogg");
    Touch(f + "/d.wav");
    Touch(f + "/Z.mp3");
    Touch(f + "/a0.mp3");
    Touch(f + "/Album.mp3/inside.mp3");  // a folder named like a track is walked
    Touch(f + "/.hidden.mp3");            // dot-names inside folders are skipped
    Touch(f + "/.git/x.mp3");
    Touch(dir.Join("E.txt"));
    Collector c;
    c.Drop({dir.Join("A.mp3"), f, dir.Join("E.txt")});
    const std::vector<std::string> expected = {
        dir.Join("A.mp3"), dir.Join("F/a0.mp3"), dir.Join("F/Album.mp3/inside.mp3"), dir.Join("F/b.mp3"),
        dir.Join("F/sub/c.ogg"), dir.Join("F/Z.mp3")};
    EXPECT_EQ(c.tracks.Paths(), expected);
    EXPECT_EQ(c.box.lines, (std::vector<std::string>{"A.mp3", "a0.mp3", "inside.mp3", "b.mp3", "c.ogg", "Z.mp3"}));
}

// The dot-name rule covers names met during a walk, not a path that was dropped itself.
// std::filesystem sees no extension in ".mp3", so a test built on path::extension() would refuse
// this file.
TEST(TrackCollection, ADotNameDroppedByItselfIsAccepted) {
    fixtures::TempDir dir;
    Touch(dir.Join(".mp3"));
    Collector c;
    c.Drop({dir.Join(".mp3")});
    EXPECT_EQ(c.box.lines, std::vector<std::string>{".mp3"});
}

// The first drop adds two entries around the missing path and the second adds a third, so repeats
// count both within a drop and between drops.
TEST(TrackCollection, DuplicatesStayAndMissingPathsAreSkipped) {
    fixtures::TempDir dir;
    Touch(dir.Join("a.mp3"));
    Collector c;
    c.Drop({dir.Join("a.mp3"), dir.Join("gone.mp3"), dir.Join("a.mp3")});
    c.Drop({dir.Join("a.mp3")});
    EXPECT_EQ(c.tracks.Paths(), std::vector<std::string>(3, dir.Join("a.mp3")));
    EXPECT_EQ(c.box.lines, std::vector<std::string>(3, "a.mp3"));
}

// Both back-to-root links lead to root, which is still being walked at that point, so neither is
// entered.
TEST(TrackCollection, ALinkBackUpEndsButAFolderReachedAgainFromElsewhereGivesItsTracksAgain) {
    fixtures::TempDir dir;
    const std::string root = dir.Join("root");
    Touch(root + "/one.mp3");
    Touch(root + "/inner/two.mp3");
    fs::create_directory_symlink(root, root + "/inner/back-to-root");  // a loop
    fs::create_directory_symlink(root + "/inner", root + "/also-inner");
    Collector c;
    c.Drop({root});
    // "also-inner" sorts before "inner": the same folder, walked through both.
    const std::vector<std::string> expected = {root + "/also-inner/two.mp3", root + "/inner/two.mp3",
                                               root + "/one.mp3"};
    EXPECT_EQ(c.tracks.Paths(), expected);
}

// F/one.mp3, F/sub/two.mp3, F/sub/up -> F (a loop two levels up),
// F/zz-sub -> F/sub (a second way to the sub-folder) and A.mp3 beside F.
TEST(TrackCollection, OnlyAFolderBeingWalkedIsSkippedSoEveryOtherRepeatIsListed) {
    fixtures::TempDir dir;
    const std::string f = dir.Join("F");
    const std::string a = dir.Join("A.mp3");
    Touch(a);
    Touch(f + "/one.mp3");
    Touch(f + "/sub/two.mp3");
    fs::create_directory_symlink(f, f + "/sub/up");
    fs::create_directory_symlink(f + "/sub", f + "/zz-sub");
    const std::vector<std::string> walkOfF = {f + "/one.mp3", f + "/sub/two.mp3", f + "/zz-sub/two.mp3"};
    auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case {
        std::vector<std::string> drop;
        std::vector<std::string> expected;
    };
    // In the second case, sub walked on its own lists two.mp3 and then enters up, which is F.
    // There one.mp3 is listed, while sub and zz-sub are both the folder already being walked and
    // are passed over.
    const std::vector<Case> cases = {
        {{f, f, a, a}, join({walkOfF, walkOfF, {a, a}})},
        {{f, f + "/sub"}, join({walkOfF, {f + "/sub/two.mp3", f + "/sub/up/one.mp3"}})},
        // From the sub-folder, F is no ancestor: walked once, up to the way back into sub.
        {{f + "/sub"}, {f + "/sub/two.mp3", f + "/sub/up/one.mp3"}},
        {{f + "/zz-sub", f + "/sub"},
         {f + "/zz-sub/two.mp3", f + "/zz-sub/up/one.mp3", f + "/sub/two.mp3", f + "/sub/up/one.mp3"}},
    };
    for (const Case& test : cases) {
        Collector c;
        c.Drop(test.drop);
        EXPECT_EQ(c.tracks.Paths(), test.expected) << test.drop.size() << " paths from " << test.drop.front();
    }
}

// Three tracks come from the first drop and the same three again from their parent folder, so the
// lines are compared with repeats present.
TEST(TrackCollection, ListsStayInStepWithDisplayNames) {
    fixtures::TempDir dir;
    for (const char* name : {"x/1.mp3", "x/y/2.OGG", "3.mp3"}) Touch(dir.Join(name));
    Collector c;
    c.Drop({dir.Join("x"), dir.Join("3.mp3")});
    c.Drop({dir.Path()});
    ASSERT_EQ(c.box.lines.size(), c.tracks.Paths().size());
    for (size_t i = 0; i < c.box.lines.size(); ++i) {
        EXPECT_EQ(c.box.lines[i], platform::DisplayName(c.tracks.Paths()[i]));
    }
}
