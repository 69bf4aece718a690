#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "support/ValueHolders.h"
#include "platform/PathText.h"
#include "support/Fixtures.h"
#include "tracks/TrackCollection.h"
#include "tracks/TrackList.h"

using namespace harvola;

namespace fs = std::filesystem;

namespace {

struct Collector {
    LineListHolder box;
    TrackList tracks{box};
    std::vector<std::string> leftOut;  // the lines for paths left out
    void Drop(const std::vector<std::string>& paths, bool converting = false) {
        TrackCollection(tracks, [this](const std::string& line) { leftOut.push_back(line); })
            .TakingConvertible(converting)
            .OnDropFiles(paths);
    }
};

void Touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    fixtures::WriteBytes(path, "x");
}

}  // namespace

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
    ASSERT_EQ(c.tracks.Paths().size(), 3u);
    EXPECT_EQ(c.tracks.Paths()[0], dir.Join("Song.MP3"));
}

// A build that converts takes the other audio formats too, by the same
// walk; one that does not passes them over, as it passes over any file.
TEST(TrackCollection, TakesTheFormatsABuildConvertsOnlyWhenConverting) {
    fixtures::TempDir dir;
    const std::vector<std::string> convertible = {"a.flac", "b.WAV", "c.aif", "d.Aiff", "e.m4a",
                                                  "f.aac",  "g.opus", "h.WMA"};
    const std::vector<std::string> never = {"i.mp4", "j.flac.bak", "k.txt", "flac", ".l.flac", "m.ogg.opus.x"};
    for (const auto& name : convertible) Touch(dir.Join("F/" + name));
    for (const auto& name : never) Touch(dir.Join("F/" + name));
    Touch(dir.Join("F/sub/n.mp3"));
    Touch(dir.Join("F/.hidden/o.flac"));
    Touch(dir.Join("p.FLAC"));

    Collector off;
    off.Drop({dir.Join("F"), dir.Join("p.FLAC")});
    EXPECT_EQ(off.box.lines, std::vector<std::string>{"n.mp3"});

    Collector on;
    on.Drop({dir.Join("F"), dir.Join("p.FLAC")}, true);
    std::vector<std::string> expected = convertible;
    expected.push_back("n.mp3");
    expected.push_back("p.FLAC");
    EXPECT_EQ(on.box.lines, expected);
    EXPECT_TRUE(on.leftOut.empty());
}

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

TEST(TrackCollection, ADotNameDroppedByItselfIsAccepted) {
    fixtures::TempDir dir;
    Touch(dir.Join(".mp3"));
    Collector c;
    c.Drop({dir.Join(".mp3")});
    EXPECT_EQ(c.box.lines, std::vector<std::string>{".mp3"});
}

TEST(TrackCollection, DuplicatesStayAndMissingPathsAreSkipped) {
    fixtures::TempDir dir;
    Touch(dir.Join("a.mp3"));
    Collector c;
    c.Drop({dir.Join("a.mp3"), dir.Join("gone.mp3"), dir.Join("a.mp3")});
    c.Drop({dir.Join("a.mp3")});
    EXPECT_EQ(c.tracks.Paths(), std::vector<std::string>(3, dir.Join("a.mp3")));
    EXPECT_EQ(c.box.lines, std::vector<std::string>(3, "a.mp3"));
    EXPECT_EQ(c.leftOut, std::vector<std::string>{"Left out " + dir.Join("gone.mp3") + ": there is no such file or folder."});
}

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
    EXPECT_EQ(c.leftOut, std::vector<std::string>{}) << "a link back up is no path left out";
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
        EXPECT_EQ(c.leftOut, std::vector<std::string>{}) << test.drop.size() << " paths from " << test.drop.front();
    }
}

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

#ifndef _WIN32  // symbolic links and paths past PATH_MAX: see tests/windows/CMakeLists.txt
namespace {

// Folders nested below root until the deepest one's path is exactly
// length bytes, made and removed through descriptors: paths this long are
// refused by every call that takes a path. Names made inside it with Make*
// are removed with it.
class DeepFolder {
public:
    DeepFolder(const std::string& root, size_t length) : path_(root) {
        int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (fd >= 0 && path_.size() < length) {
            const size_t left = length - path_.size() - 1;  // after the separator
            // Never leave less than a name's worth for the last level.
            const std::string name(left > 400 ? 200 : left > 200 ? left - 100 : left, 'd');
            ::mkdirat(fd, name.c_str(), 0755);
            const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            levels_.push_back({fd, name});
            fd = child;
            path_ += "/" + name;
        }
        if (fd < 0 || path_.size() != length) throw std::runtime_error("cannot nest folders down to " + std::to_string(length));
        fd_ = fd;
    }
    ~DeepFolder() {
        for (const std::string& name : files_) ::unlinkat(fd_, name.c_str(), 0);
        for (const std::string& name : folders_) ::unlinkat(fd_, name.c_str(), AT_REMOVEDIR);
        ::close(fd_);
        for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) {
            ::unlinkat(level->first, level->second.c_str(), AT_REMOVEDIR);
            ::close(level->first);
        }
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string MakeFile(const std::string& name) {
        const int fd = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, "x", 1) != 1) throw std::runtime_error("cannot make " + name);
        ::close(fd);
        files_.push_back(name);
        return path_ + "/" + name;
    }
    std::string MakeFolder(const std::string& name) {
        if (::mkdirat(fd_, name.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + name);
        folders_.push_back(name);
        return path_ + "/" + name;
    }

private:
    std::string path_;
    int fd_ = -1;
    std::vector<std::pair<int, std::string>> levels_;  // each folder's parent and its name
    std::vector<std::string> files_, folders_;
};

}  // namespace

// root/a.mp3, a link to nothing named like a track and one named like a
// folder, a link to itself, two links to each other, a link back up (the
// walk's own loop rule, silent), notes.txt (no track, silent), e.ogg, and
// below deep/ a folder whose own path just fits PATH_MAX (4096 bytes with
// its end): ok.mp3 in it is collected, a longer name and a sub-folder are not.
TEST(TrackCollection, EveryPathLeftOutGetsALineAndTheGoodTracksStayInOrder) {
    fixtures::TempDir dir;
    const std::string root = dir.Join("root");
    Touch(root + "/a.mp3");
    fs::create_symlink("missing.mp3", root + "/b-dangling.mp3");
    fs::create_symlink("c-loop.mp3", root + "/c-loop.mp3");
    fs::create_directory_symlink("no-such-folder", root + "/d-nowhere");
    Touch(root + "/e.ogg");
    fs::create_directories(root + "/loops");
    fs::create_symlink("pong.mp3", root + "/loops/ping.mp3");
    fs::create_symlink("ping.mp3", root + "/loops/pong.mp3");
    fs::create_directory_symlink("..", root + "/loops/up");
    Touch(root + "/notes.txt");
    fs::create_directories(root + "/deep");
    DeepFolder deep(root + "/deep", 4096 - 100);
    const std::string ok = deep.MakeFile("ok.mp3");
    const std::string longName = deep.MakeFile(std::string(150, 'n') + ".mp3");
    const std::string longFolder = deep.MakeFolder(std::string(150, 's'));
    ASSERT_LT(ok.size(), 4096u);
    ASSERT_GE(longName.size(), 4096u);
    fs::create_symlink("gone", dir.Join("top-dangling.ogg"));

    Collector c;
    c.Drop({root, dir.Join("gone.mp3"), dir.Join("top-dangling.ogg"), root + "/a.mp3"});
    EXPECT_EQ(c.tracks.Paths(), (std::vector<std::string>{root + "/a.mp3", ok, root + "/e.ogg", root + "/a.mp3"}));
    const std::vector<std::string> expected = {
        "Left out " + root + "/b-dangling.mp3: the link leads nowhere.",
        "Left out " + root + "/c-loop.mp3: the link loops.",
        "Left out " + root + "/d-nowhere: the link leads nowhere.",
        "Left out " + longName + ": the path is too long.",
        "Left out " + longFolder + ": the path is too long.",
        "Left out " + root + "/loops/ping.mp3: the link loops.",
        "Left out " + root + "/loops/pong.mp3: the link loops.",
        "Left out " + dir.Join("gone.mp3") + ": there is no such file or folder.",
        "Left out " + dir.Join("top-dangling.ogg") + ": the link leads nowhere.",
    };
    EXPECT_EQ(c.leftOut, expected);
}
#endif
