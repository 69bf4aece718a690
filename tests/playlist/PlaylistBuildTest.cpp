// End to end: real MP3 and Ogg files made by lame and oggenc, real tags, a
// real game folder in a temporary directory, driven through the session the
// window and harvola-build use.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/FileError.h"
#include "support/Fixtures.h"
#include "support/SessionHarness.h"

using namespace harvola;

namespace fs = std::filesystem;
using fixtures::TextEncoding;

namespace {

// A dialog's worth of state with the settings after start-up: Gameplay, 10 MB.
using Harness = fixtures::SessionHarness;

// An ID3v2.3 tag whose Latin-1 frames hold raw Windows-1252 bytes, as
// Windows taggers write them.
std::string Windows1252Tag(const std::string& title, const std::string& artist) {
    // The bytes go into the frame as given, marked as Latin-1, so 0x80 reaches the reader
    // undecoded.
    std::vector<std::string> frames = {fixtures::Id3v2Frame("TIT2", fixtures::TextFrameBody(title, TextEncoding::Latin1), 3)};
    // With no artist the frame is left out entirely, not written empty.
    if (!artist.empty()) frames.push_back(fixtures::Id3v2Frame("TPE1", fixtures::TextFrameBody(artist, TextEncoding::Latin1), 3));
    return fixtures::Id3v2TagFromFrames(frames, 3, 64);
}

}  // namespace

// Two snapshots of each source carry this test: the bytes before tagging, which the copy must
// equal, and the bytes after tagging, which the source must still have when the build is done.
TEST(PlaylistBuild, CopiesTagFreeAudioAndWritesTheGamesPlaylist) {
    Harness h;
    // Each source: its untagged encoder output is what the copy must hold.
    std::string cbr = fixtures::EncodeMp3(h.dir, "cbr.mp3", 3.0, {"-b", "128"});
    // The upper-case extension is deliberate input: the copy keeps it, as HVRFileG00002.MP3. The
    // -t switch makes lame leave out its info frame.
    std::string noInfo = fixtures::EncodeMp3(h.dir, "Plain Name.MP3", 2.0, {"-b", "96", "-t"});
    std::string utf8 = fixtures::EncodeMp3(h.dir, "v24.mp3", 2.0, {"-b", "128"});
    std::string latin = fixtures::EncodeMp3(h.dir, "latin.mp3", 2.0, {"-b", "128", "-t"});
    std::string ogg = fixtures::EncodeOgg(h.dir, "Vorbis Song.ogg", 2.0);
    std::vector<std::string> sources = {cbr, noInfo, utf8, latin, ogg};
    std::vector<std::string> audio;
    // Has to run before the first tag is added below, or the expected copies would contain tags.
    for (const auto& s : sources) audio.push_back(fixtures::ReadBytes(s));

    // Three kinds of tag disagree on this file. The entry takes its values from ID3v2: "Motörhead"
    // and not "Motorhead", "Ace of Spades" and not "Ace".
    fixtures::AddId3v2(cbr, {"Jailbait", "", "Motörhead", "Ace of Spades"}, 3, TextEncoding::Utf16);
    fixtures::AddId3v1(cbr, {"Jailbait", "", "Motorhead", "Ace"});
    fixtures::AddApe(cbr, {"ape title", "", "ape artist", ""});
    fixtures::AddId3v1(noInfo, {"Hi", "", "", ""});  // too short a title: the file name is used
    // The playlist is written in a single-byte code page. The four Japanese characters have no
    // place in it and become four question marks, and the subtitle follows the title in brackets.
    fixtures::AddId3v2(utf8, {"東京の夜 Tokyo Night", "Remix", "", ""}, 4, TextEncoding::Utf8);
    fixtures::PrependBytes(latin, Windows1252Tag("Caf\xE9 \x80 Song", "Latin Band"));
    // The lyrics block belongs between the audio and the ID3v1 tag, which must be the last 128
    // bytes of the file, so it is added first.
    fixtures::AddLyrics3v2(latin, "some lyrics");
    fixtures::AddId3v1(latin, {"x", "", "y", "z"});  // only its album is missing from ID3v2
    std::vector<std::string> tagged;
    for (const auto& s : sources) tagged.push_back(fixtures::ReadBytes(s));

    // The folder itself is dropped, so the tracks come in its listing order and not in the order
    // of the sources vector.
    h.Drop({h.dir.Path()});
    ASSERT_EQ(h.session.Tracks().Count(), 5u);
    JobResult result = h.Start();
    ASSERT_TRUE(result.Succeeded()) << result.error->message;

    // The listing order of the folder: cbr, latin, Plain Name, v24, Vorbis Song.
    EXPECT_EQ(h.Playlist(),
              "#EXTM3U\r\n"
              "#EXTINF:3,Mot\xF6rhead - Ace of Spades - Jailbait\r\nHVRFileG00000.mp3\r\n"
              "#EXTINF:2,Latin Band - z - Caf\xE9 \x80 Song\r\nHVRFileG00001.mp3\r\n"
              "#EXTINF:2,Plain Name\r\nHVRFileG00002.MP3\r\n"
              "#EXTINF:2,???? Tokyo Night (Remix)\r\nHVRFileG00003.mp3\r\n"
              "#EXTINF:0,Vorbis Song\r\nHVRFileG00004.ogg\r\n");
    // Maps copy number to index in sources: copy 1 is latin.mp3, which is sources[3], and copy 2
    // is "Plain Name.MP3", sources[1].
    const std::vector<size_t> order = {0, 3, 1, 2, 4};
    const std::vector<std::string> copies = {"HVRFileG00000.mp3", "HVRFileG00001.mp3", "HVRFileG00002.MP3",
                                             "HVRFileG00003.mp3", "HVRFileG00004.ogg"};
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(fixtures::ReadBytes(h.music + "/" + copies[i]), audio[order[i]]) << copies[i];
        EXPECT_EQ(fixtures::ReadBytes(sources[order[i]]), tagged[order[i]]) << "source changed: " << sources[order[i]];
    }
    EXPECT_EQ(h.Lines().back(), "Finished");
    // One pause for each of the five tracks.
    EXPECT_EQ(h.pauses, 5u);
}

TEST(PlaylistBuild, TheTagsDecodeAsWindows1252NotAsLatin1) {
    // Latin-1 frames hold Windows-1252 in practice: 0x80 is the euro sign,
    // which the playlist writes back as 0x80, and "é" stays 0xE9.
    Harness h;
    std::string mp3 = fixtures::EncodeMp3(h.dir, "a.mp3", 1.0, {"-b", "128"});
    // With no artist or album the entry is the title alone, without separators.
    fixtures::PrependBytes(mp3, Windows1252Tag("Price \x80 5 Caf\xE9 Song", ""));
    h.Drop({mp3});
    ASSERT_TRUE(h.Start().Succeeded());
    EXPECT_EQ(h.Playlist(), "#EXTM3U\r\n#EXTINF:1,Price \x80 5 Caf\xE9 Song\r\nHVRFileG00000.mp3\r\n");
}

TEST(PlaylistBuild, VariableBitRateFilesNeedPermission) {
    Harness h;
    // Covers plain VBR, average bit rate, which is refused the same way, and VBR at the lower
    // MPEG-2 sample rate, with one CBR file as the control.
    std::vector<std::string> sources = {
        fixtures::EncodeMp3(h.dir, "1 vbr.mp3", 2.0, {"-V", "2"}),
        fixtures::EncodeMp3(h.dir, "2 abr.mp3", 2.0, {"--abr", "96"}),
        fixtures::EncodeMp3(h.dir, "3 mpeg2.mp3", 31.0, {"-V", "5"}, 22050),
        fixtures::EncodeMp3(h.dir, "4 cbr.mp3", 2.0, {"-b", "128"}),
    };
    h.Drop(sources);
    ASSERT_TRUE(h.Start().Succeeded());
    // Refused tracks use up their numbers: the only copy is the fourth track's, number 3.
    EXPECT_EQ(h.Playlist(), "#EXTM3U\r\n#EXTINF:2,4 cbr\r\nHVRFileG00003.mp3\r\n");
    EXPECT_EQ(h.pauses, 4u);  // every track passed the size test
    for (const char* name : {"1 vbr.mp3", "2 abr.mp3", "3 mpeg2.mp3"}) EXPECT_TRUE(h.Logged(std::string("File: ") + name));
    EXPECT_TRUE(h.Logged("is VBR encoded, ignoring."));

    h.held.allowVbr.checked = true;
    // Changing the control's state is not enough; the session is told through this call before the
    // next start.
    h.session.OnOptionChanged();
    ASSERT_TRUE(h.Start().Succeeded());
    // With permission given, all four are taken, and the CBR track keeps the number it had in the
    // first build.
    EXPECT_EQ(h.Playlist(),
              "#EXTM3U\r\n#EXTINF:2,1 vbr\r\nHVRFileG00000.mp3\r\n#EXTINF:2,2 abr\r\nHVRFileG00001.mp3\r\n"
              "#EXTINF:31,3 mpeg2\r\nHVRFileG00002.mp3\r\n#EXTINF:2,4 cbr\r\nHVRFileG00003.mp3\r\n");
}

TEST(PlaylistBuild, TheSizeLimitIsInclusiveAndLargerTracksLeaveAGap) {
    Harness h;
    h.held.maxSize.text = "1";
    h.session.OnOptionChanged();
    std::string stream = fixtures::ReadBytes(fixtures::EncodeMp3(h.dir, "seed.mp3", 1.0, {"-b", "128", "-t"}));
    fs::remove(h.dir.Join("seed.mp3"));
    auto sized = [&](const std::string& name, size_t size) {
        std::string bytes = stream;
        // One second at 128 kbit/s is about 16,000 bytes, so each size here is reached by padding
        // with zeros and the audio at the front stays whole.
        bytes.resize(size, '\0');
        fixtures::WriteBytes(h.dir.Join(name), bytes);
        return h.dir.Join(name);
    };
    // The limit of 1 MB means 1024 * 1024 = 1,048,576 bytes. This file has exactly that and is
    // taken; the next has one byte more and is refused.
    std::string exact = sized("a exact.mp3", 1048576);
    std::string over = sized("b over.mp3", 1048577);
    std::string small = sized("c small.mp3", 50000);
    h.Drop({exact, over, small});
    ASSERT_TRUE(h.Start().Succeeded());
    // Number 1 stays unused, as the third track is not moved up to fill the gap.
    EXPECT_EQ(h.MusicNames(), (std::set<std::string>{"HVRFileG00000.mp3", "HVRFileG00002.mp3", "inflight.m3u"}));
    EXPECT_EQ(fixtures::ReadBytes(h.music + "/HVRFileG00000.mp3"), fixtures::ReadBytes(exact));
    EXPECT_TRUE(h.Logged("is too large, ignoring."));
    EXPECT_EQ(h.pauses, 2u);  // none after the track that was too large
}

TEST(PlaylistBuild, StatusLinesOfOneTrackInDebugMode) {
    Harness h;
    h.held.debug.checked = true;
    h.session.OnOptionChanged();
    std::string mp3 = fixtures::EncodeMp3(h.dir, "Song.mp3", 2.0, {"-b", "128"});
    fixtures::AddId3v2(mp3, {"T", "S", "A", "B"}, 4, TextEncoding::Utf8);
    fs::create_directories(h.music);
    // A build of one track writes only number 0, so number 7 is not overwritten and can disappear
    // only through the cleaning step.
    fixtures::WriteBytes(h.music + "/HVRFileG00007.mp3", "old");  // left by an earlier build
    h.Drop({mp3});
    ASSERT_TRUE(h.Start().Succeeded());
    const std::string copy = fixtures::NativePath(h.music + "/HVRFileG00000.mp3");
    const CodePageChoice codePage = DefaultPlaylistCodePage();  // this process's, which the session takes
    // The whole log is compared, so order counts too: settings first, then the track, then the
    // cleaning. Lines without "# " are those not limited to debug mode.
    const std::vector<std::string> expected = {
        "# HRV file: HVRFile", "# Max file size: 10", "# Use filenames only: 0", "# Allow VBR: 0",
        "# Code page: " + codePage.name + " (" + codePage.reason + ")", "# ZAQ Path: " + h.music, "Recreating music folder", "# M3U file: " + fixtures::NativePath(h.music + "/inflight.m3u"),
        "# Source file: " + mp3, "Reading ID3 tags from orginal file", "# MP3 header found", "# MP3 length: 2",
        "# MP3 VBR bitrate: 0", "# MP3 Song Title: T", "# MP3 Song Subtitle: S", "# MP3 Lead Artist: A",
        "# MP3 Album: B", "# Destination File: " + copy, "Copy Song.mp3 to " + copy, "Removing ID3 tags from copy",
        // The old copies go once the new playlist stands.
        "# Cleaning Gameplay music", "# Deleting: " + fixtures::NativePath(h.music + "/HVRFileG00007.mp3"), "Finished"};
    EXPECT_EQ(h.Lines(), expected);
    EXPECT_FALSE(fs::exists(h.music + "/HVRFileG00007.mp3"));
}

TEST(PlaylistBuild, BothPlaylistTypesLiveSideBySideAndRepeatingAStartChangesNothing) {
    Harness h;
    std::string a = fixtures::EncodeMp3(h.dir, "a.mp3", 1.0, {"-b", "128"});
    std::string b = fixtures::EncodeMp3(h.dir, "b.mp3", 1.0, {"-b", "128"});
    h.Drop({a, b});
    ASSERT_TRUE(h.Start(0).Succeeded());
    // The second type uses its own prefix and playlist name, so its cleaning must leave the first
    // type's files alone.
    ASSERT_TRUE(h.Start(1).Succeeded());
    const std::set<std::string> both = {"HVRFileG00000.mp3", "HVRFileG00001.mp3", "inflight.m3u",
                                        "HVRFileL00000.mp3", "HVRFileL00001.mp3", "login.m3u"};
    EXPECT_EQ(h.MusicNames(), both);
    EXPECT_EQ(h.Playlist("login.m3u"),
              "#EXTM3U\r\n#EXTINF:1,a\r\nHVRFileL00000.mp3\r\n#EXTINF:1,b\r\nHVRFileL00001.mp3\r\n");
    std::string gameplay = h.Playlist();
    // Builds Gameplay again over its own earlier copies; the same names and the same playlist text
    // must result.
    ASSERT_TRUE(h.Start(0).Succeeded());
    EXPECT_EQ(h.MusicNames(), both);
    EXPECT_EQ(h.Playlist(), gameplay);
    EXPECT_EQ(h.session.Tracks().Count(), 2u);  // a build leaves the list alone
}

TEST(PlaylistBuild, EmptyTrackListWritesTheHeaderOnly) {
    Harness h;
    ASSERT_TRUE(h.Start().Succeeded());
    EXPECT_EQ(h.Playlist(), "#EXTM3U\r\n");
}

TEST(PlaylistBuild, ATrackThatVanishedSinceTheDropIsReportedAndLeftOut) {
    Harness h;
    std::string a = fixtures::EncodeMp3(h.dir, "a.mp3", 1.0, {"-b", "128"});
    std::string gone = fixtures::EncodeMp3(h.dir, "gone.mp3", 1.0, {"-b", "128"});
    std::string c = fixtures::EncodeMp3(h.dir, "c.mp3", 1.0, {"-b", "128"});
    h.Drop({a, gone, c});
    // The path was accepted while the file existed, so the loss shows up only during the build.
    fs::remove(gone);
    JobResult result = h.Start();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, JobError::Kind::TracksLeftOut);
    EXPECT_TRUE(h.Logged("File: gone.mp3 cannot be read (the file no longer exists), ignoring."));
    // The line before the last counts read and copy failures; the last one sums up everything left
    // out.
    EXPECT_EQ(h.Lines().end()[-2], "1 track could not be read or copied and is left out of the playlist.");
    EXPECT_EQ(h.Lines().back(), "Left out of the playlist: 1 track (1 that could not be read or copied).");
    // The third track keeps number 2, so the entries go from 00000 to 00002.
    EXPECT_EQ(h.Playlist(), "#EXTM3U\r\n#EXTINF:1,a\r\nHVRFileG00000.mp3\r\n#EXTINF:1,c\r\nHVRFileG00002.mp3\r\n");
}

TEST(PlaylistBuild, ACopyThatCannotBeCreatedGetsNoPlaylistEntry) {
    Harness h;
    std::string a = fixtures::EncodeMp3(h.dir, "a.mp3", 1.0, {"-b", "128"});
    std::string b = fixtures::EncodeMp3(h.dir, "b.mp3", 1.0, {"-b", "128"});
    // A file cannot be created under a name that a folder holds, so this makes one copy fail while
    // the next can still succeed.
    fs::create_directories(h.music + "/HVRFileG00000.mp3");  // a folder where the copy should go
    h.Drop({a, b});
    JobResult result = h.Start();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, JobError::Kind::TracksLeftOut);
    // One failed copy does not end the run: the second track is copied under its own number and
    // listed.
    EXPECT_EQ(h.Playlist(), "#EXTM3U\r\n#EXTINF:1,b\r\nHVRFileG00001.mp3\r\n");
    bool reported = false;
    for (const auto& line : h.Lines()) {
        // Searching from position 0 only makes this a prefix test, which leaves the system's own
        // wording of the reason open.
        reported |= line.rfind("File: a.mp3 was not copied (cannot create " + fixtures::NativePath(h.music + "/HVRFileG00000.mp3"), 0) == 0;
    }
    EXPECT_TRUE(reported);
}

TEST(PlaylistBuild, APlaylistThatCannotBeCreatedStopsBeforeAnyCopy) {
    Harness h;
    std::string a = fixtures::EncodeMp3(h.dir, "a.mp3", 1.0, {"-b", "128"});
    // The same trick as for a copy, now on the playlist's name, which ends the whole build.
    fs::create_directories(h.music + "/inflight.m3u");
    h.Drop({a});
    JobResult result = h.Start();
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(result.error->message.rfind("Cannot create the playlist " + fixtures::NativePath(h.music + "/inflight.m3u: "), 0), 0u);
    EXPECT_EQ(h.Lines().back(), result.error->message);
    EXPECT_FALSE(h.Logged("Finished"));
    // Only the blocking folder is there, so the failure came before any track was copied.
    EXPECT_EQ(h.MusicNames(), std::set<std::string>{"inflight.m3u"});
}

TEST(PlaylistBuild, AnEmptyGameFolderDoesNothingButAskForIt) {
    Harness h;
    h.held.gameFolder.text = "";
    h.session.OnOptionChanged();
    h.Drop({fixtures::EncodeMp3(h.dir, "a.mp3", 1.0, {"-b", "128"})});
    size_t linesBefore = h.Lines().size();
    EXPECT_FALSE(h.Start().Succeeded());
    h.session.OnResetPlaylist();
    // One message from the start and one from the reset, with the same text.
    EXPECT_EQ(h.messages.shown, std::vector<std::string>(2, kChooseFolderFirst));
    EXPECT_EQ(h.Lines().size(), linesBefore);
    // An empty game folder joined with the fixed part would give a path at the root of the file
    // system, so this shows that nothing was written there.
    EXPECT_FALSE(fs::exists("/res/Sound/Music/inflight.m3u"));
}

#ifndef _WIN32  // setrlimit: see tests/windows/CMakeLists.txt
TEST(PlaylistBuild, ACopyCutShortIsRemovedAndTheRunEndsWithTheFailure) {
    Harness h;
    std::string big = fixtures::EncodeMp3(h.dir, "big.mp3", 20.0, {"-b", "128"});  // about 320 KB
    h.Drop({big});
    // A file-size limit stands in for a full disk: writes past it fail.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default, writing past the limit raises SIGXFSZ, which ends the process. With the signal
    // ignored the write fails with an error, which the build can report.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    // Only the soft limit is lowered. An ordinary process may raise it again up to the hard limit,
    // so the old value can be restored. The copy needs about 320,000 bytes and stops at 100,000.
    limited.rlim_cur = 100000;
    setrlimit(RLIMIT_FSIZE, &limited);
    JobResult result = h.Start();
    // Limit and handler are put back before the first assertion, because ASSERT_FALSE returns on
    // failure and would leave later tests in this process under the limit.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    ASSERT_FALSE(result.Succeeded());
    // Unlike a copy that cannot be created, which only leaves its track out, a write that fails
    // part way ends the run with a different kind of error.
    EXPECT_EQ(result.error->kind, JobError::Kind::FileFailure);
    EXPECT_EQ(result.error->path, h.music + "/HVRFileG00000.mp3");
    EXPECT_NE(result.error->message.find(h.music + "/HVRFileG00000.mp3"), std::string::npos);
    EXPECT_FALSE(fs::exists(h.music + "/HVRFileG00000.mp3"));
    EXPECT_FALSE(h.Logged("Finished"));
    // No playlist stood before, so none stands now, and nothing half-written is left.
    EXPECT_EQ(h.MusicNames(), std::set<std::string>{});
}
#endif

TEST(ResetPlaylist, EmptiesTheMusicFolderOnlyAndSaysSo) {
    Harness h;
    std::string a = fixtures::EncodeMp3(h.dir, "a.mp3", 1.0, {"-b", "128"});
    h.Drop({a});
    ASSERT_TRUE(h.Start().Succeeded());
    fs::create_directories(h.dir.Join("outside"));
    fixtures::WriteBytes(h.dir.Join("outside/keep.mp3"), "keep");
    // The reset has to remove this link without touching the file behind it, which is read back
    // below.
    fs::create_directory_symlink(h.dir.Join("outside"), h.music + "/linked");
    fs::create_directories(h.music + "/sub/deeper");
    h.session.OnResetPlaylist();
    EXPECT_TRUE(fs::is_directory(h.music));
    EXPECT_TRUE(fs::is_empty(h.music));
    EXPECT_EQ(fixtures::ReadBytes(h.dir.Join("outside/keep.mp3")), "keep");
    // The dropped source lies outside the Music folder and must survive the reset.
    EXPECT_EQ(fixtures::ReadBytes(a).empty(), false);
    EXPECT_EQ(h.messages.shown, std::vector<std::string>{kPlaylistRestored});
    // The track list is kept as well, so the same playlist could be built again without a new
    // drop.
    EXPECT_EQ(h.session.Tracks().Count(), 1u);
}
