// The engine's build with conversion on, over real sources and a cache in a
// temporary folder: each track's lines in list order whatever the workers'
// order, the lines of a converted track in place of the copy line, the VBR
// rule, and the setting as the session carries it to a drop and a build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/CacheNames.h"
#include "playlist/ConvertingBuildFixture.h"
#include "playlist/PlaylistJob.h"
#include "session/JobSettings.h"
#include "support/ConvertedTracks.h"
#include "support/Fixtures.h"
#include "support/SessionHarness.h"
#include "support/ValueHolders.h"

using namespace harvola;
using convertfixtures::MoreKind;
using convertfixtures::SourceKind;

namespace fs = std::filesystem;

namespace {

struct ConvertingBuild : playlisttest::ConvertingBuildFixture {
    ConvertingBuild() {
        fs::create_directories(dir.Join("lib"));
        options.log.m_bDebug = 1;
    }

    std::string Copy(size_t index, const char* extension = ".mp3") const {
        return fixtures::NativePath(music + "/" + fixtures::GameplayCopyName(index).substr(0, 13) + extension);
    }
    // The lines from "# Source file: path" to the next track's.
    std::vector<std::string> LinesOf(const std::string& path) const {
        std::vector<std::string> found;
        bool in = false;
        for (const std::string& line : lines.lines) {
            if (line.starts_with("# Source file: ") || line.starts_with("# Converted: ")) {
                in = line == "# Source file: " + path;
            }
            if (in) found.push_back(line);
        }
        return found;
    }
};

}  // namespace

TEST(ConvertBuild, AConvertedTrackTellsItsSourceAndBitRateWhereACopyTellsTheCopy) {
    ConvertingBuild b;
    const std::string flac = convertfixtures::MakeSource(b.dir, SourceKind::Flac, "lib/Song.flac", 3.0);
    const std::string vbr = convertfixtures::MakeSource(b.dir, SourceKind::Mp3V2, "lib/v2.mp3", 2.0);
    const std::string cbr = fixtures::EncodeMp3(b.dir, "lib/cbr.mp3", 2.0, {"-b", "128"});
    JobResult result = b.Run({flac, vbr, cbr});
    ASSERT_TRUE(result.Succeeded()) << result.error->message;

    EXPECT_EQ(b.LinesOf(flac), (std::vector<std::string>{
                                   "# Source file: " + flac,
                                   "Reading ID3 tags from orginal file",
                                   "# Source audio: flac, 44100 Hz, 2 channels, 3.00 s",
                                   std::string("# MP3 Song Title: ") + convertfixtures::kTitle,
                                   std::string("# MP3 Song Subtitle: ") + convertfixtures::kSubtitle,
                                   std::string("# MP3 Lead Artist: ") + convertfixtures::kArtist,
                                   std::string("# MP3 Album: ") + convertfixtures::kAlbum,
                                   "# Destination File: " + b.Copy(0),
                                   "Converting Song.flac to MP3 (256 kbit/s)",
                               }));
    // An MP3 the VBR rule refuses is converted after its MP3 lines.
    const std::vector<std::string> vbrLines = b.LinesOf(vbr);
    ASSERT_GE(vbrLines.size(), 6u);
    EXPECT_EQ(vbrLines[2], "# MP3 header found");
    EXPECT_TRUE(vbrLines[5].starts_with("# Source audio: mp3, 44100 Hz, 2 channels, ")) << vbrLines[5];
    EXPECT_EQ(vbrLines.back(), "Converting v2.mp3 to MP3 (192 kbit/s)");
    EXPECT_EQ(b.LinesOf(cbr).back(), "Removing ID3 tags from copy");
    EXPECT_EQ(b.LinesOf(cbr)[b.LinesOf(cbr).size() - 2], "Copy cbr.mp3 to " + b.Copy(2));
    EXPECT_TRUE(convertfixtures::IsConvertedCopyOf(b.Copy(1), vbr, 192, 20));

    // With VBR allowed the MP3 is copied as it is, as without converting.
    b.options.allowVbr = true;
    ASSERT_TRUE(b.Run({vbr}).Succeeded());
    EXPECT_EQ(b.LinesOf(vbr).back(), "Removing ID3 tags from copy");
    EXPECT_EQ(fixtures::ReadBytes(b.Copy(0)), fixtures::ReadBytes(vbr));
}

// Ogg files are copied when they hold Vorbis, which the game plays, and
// converted when they hold anything else.
TEST(ConvertBuild, AnOggFileIsConvertedOnlyWhenItsStreamIsNotVorbis) {
    ConvertingBuild b;
    const std::string vorbis = convertfixtures::MakeMoreSource(b.dir, MoreKind::Vorbis, "lib/vorbis.ogg", 2.0);
    const std::string opus = convertfixtures::MakeSource(b.dir, SourceKind::Opus, "lib/opus.ogg", 2.0);
    const std::string flac = convertfixtures::MakeMoreSource(b.dir, MoreKind::FlacInOgg, "lib/flac.ogg", 2.0);
    ASSERT_TRUE(b.Run({vorbis, opus, flac}).Succeeded());
    EXPECT_EQ(fixtures::ReadBytes(b.Copy(0, ".ogg")), fixtures::ReadBytes(vorbis));
    EXPECT_TRUE(convertfixtures::IsConvertedCopyOf(b.Copy(1), opus, 128, 20));
    EXPECT_TRUE(convertfixtures::IsConvertedCopyOf(b.Copy(2), flac, 256, 40));
    EXPECT_TRUE(b.LinesOf(opus)[3].starts_with("# Source audio: opus, 48000 Hz, 2 channels, ")) << b.LinesOf(opus)[3];
}

// An Ogg Vorbis track copied by a converting build is listed as a converted
// track is: the stream's length and the Vorbis comments, by the same rule;
// its copy keeps its bytes. Without converting it is listed as always.
TEST(ConvertBuild, AnOggVorbisCopyIsListedWithItsStreamsLengthAndCommentsOnlyWhenConverting) {
    struct Case {
        bool convert;
        bool useFileNames;
        std::string extinf;
    };
    const std::vector<Case> cases = {
        {true, false, "#EXTINF:4,Vorbis Artist - Vorbis Album - Vorbis Title"},
        {true, true, "#EXTINF:4,tagged"},
        {false, false, "#EXTINF:0,tagged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extinf);
        ConvertingBuild b;
        const std::string ogg = fixtures::EncodeOgg(
            b.dir, "lib/tagged.ogg", 3.7, {"-t", "Vorbis Title", "-a", "Vorbis Artist", "-l", "Vorbis Album"});
        const std::string bytes = fixtures::ReadBytes(ogg);
        b.options.convert = c.convert;
        b.options.useFileNames = c.useFileNames;
        ASSERT_TRUE(b.Run({ogg}).Succeeded());
        EXPECT_EQ(fixtures::ReadBytes(b.music + "/inflight.m3u"),
                  "#EXTM3U\r\n" + c.extinf + "\r\n" + fixtures::GameplayCopyName(0).substr(0, 13) + ".ogg\r\n");
        EXPECT_EQ(fixtures::ReadBytes(b.Copy(0, ".ogg")), bytes);
    }
}

// A track listed twice is converted by two workers at once: both entries
// play it, one copy stays in the cache, and no temporary is left there.
// File names title the entries when asked, converted or not.
TEST(ConvertBuild, ATrackListedTwiceEndsAsOneCacheEntryAndFileNamesTitleItWhenAsked) {
    ConvertingBuild b;
    const std::string flac = convertfixtures::MakeSource(b.dir, SourceKind::Flac, "lib/Twice.flac", 4.0);
    b.options.useFileNames = true;
    ASSERT_TRUE(b.Run({flac, flac}).Succeeded());
    EXPECT_EQ(fixtures::ReadBytes(b.music + "/inflight.m3u"),
              "#EXTM3U\r\n#EXTINF:4,Twice\r\nHVRFileG00000.mp3\r\n#EXTINF:4,Twice\r\nHVRFileG00001.mp3\r\n");
    EXPECT_TRUE(convertfixtures::IsConvertedCopyOf(b.Copy(0), flac, 256, 40));
    EXPECT_EQ(fixtures::ReadBytes(b.Copy(1)), fixtures::ReadBytes(b.Copy(0)));
    std::vector<std::string> cached;
    for (const auto& entry : fs::directory_iterator(b.cache)) {
        if (entry.path().filename() != kCacheLockName) cached.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(cached.size(), 1u) << "a temporary or a second entry is left";
    EXPECT_TRUE(cached[0].ends_with(".mp3")) << cached[0];
}

// Conversions finish in any order on the workers; the build still logs,
// numbers and lists every track in list order, each under its own source
// line, and the copies are the tracks their entries name.
TEST(ConvertBuild, TracksConvertedAtOnceAreLoggedAndListedInListOrder) {
    ConvertingBuild b;
    std::vector<std::string> paths;
    for (int i = 0; i < 24; ++i) {
        const std::string stem = "lib/" + std::to_string(10 + i);
        // Long and short conversions mixed, so later tracks finish first.
        if (i % 3 == 0) {
            paths.push_back(convertfixtures::MakeSource(b.dir, SourceKind::Flac, stem + ".flac", i % 2 ? 6.0 : 1.0));
        } else if (i % 3 == 1) {
            paths.push_back(convertfixtures::MakeSource(b.dir, SourceKind::Wav, stem + ".wav", 1.0 + i * 0.1));
        } else {
            paths.push_back(fixtures::EncodeMp3(b.dir, stem + ".mp3", 1.0, {"-b", "128"}));
        }
    }
    ASSERT_TRUE(b.Run(paths).Succeeded());
    std::string playlist = "#EXTM3U\r\n";
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::vector<std::string> lines = b.LinesOf(paths[i]);
        const std::string name = fs::path(paths[i]).filename().string();
        const bool copied = name.ends_with(".mp3");
        ASSERT_FALSE(lines.empty()) << name;
        EXPECT_EQ(lines.back(), copied ? "Removing ID3 tags from copy" : "Converting " + name + " to MP3 (256 kbit/s)");
        const std::string copy = b.Copy(i);
        if (!copied) {
            EXPECT_TRUE(convertfixtures::IsConvertedCopyOf(copy, paths[i], 256, 40)) << name;
        }
        const long seconds = std::lround(convertfixtures::DecodedSeconds(paths[i]));
        // The FLAC sources carry tags; ♪ has no place in Windows-1252.
        const std::string title = name.ends_with(".flac") ? "The Sines - Chirps - Tone P\xF6" "em ? (Live)"
                                                          : fs::path(paths[i]).stem().string();
        playlist += "#EXTINF:" + std::to_string(copied ? 1 : seconds) + "," + title + "\r\n" +
                    fs::path(copy).filename().string() + "\r\n";
    }
    EXPECT_EQ(fixtures::ReadBytes(b.music + "/inflight.m3u"), playlist);
    EXPECT_EQ(b.lines.lines[b.lines.lines.size() - 3], "# Converted: 16, from the cache: 0");
}

// The window's setting, as it stands when a drop arrives, decides whether
// the drop takes the other formats; the build gets it as BuildOptions.
TEST(ConvertSession, TheSettingDecidesEachDropAndReachesTheBuild) {
    fixtures::SessionHarness h;
    const std::string flac = h.dir.Join("a.flac"), mp3 = h.dir.Join("b.mp3");
    fixtures::WriteBytes(flac, "x");
    fixtures::WriteBytes(mp3, "x");
    h.Drop({flac, mp3});
    EXPECT_EQ(h.session.Tracks().Paths(), std::vector<std::string>{mp3});
    h.session.Settings().m_bConvert = 1;
    h.Drop({flac, mp3});
    EXPECT_EQ(h.session.Tracks().Paths(), (std::vector<std::string>{mp3, flac, mp3}));
    h.session.Settings().m_bConvert = 0;
    h.Drop({flac});
    EXPECT_EQ(h.session.Tracks().Count(), 3u);

    JobSettings settings;
    EXPECT_FALSE(ToBuildOptions(settings, PlaylistType::Gameplay, "UTF-8", "hvq.log").convert);
    settings.m_bConvert = 1;
    const BuildOptions options = ToBuildOptions(settings, PlaylistType::Gameplay, "UTF-8", "hvq.log");
    EXPECT_TRUE(options.convert);
    EXPECT_EQ(options.cacheFolder, "") << "the user's cache folder";
}

// While a build converts, the window shows how far it has come and offers
// Cancel; Cancel ends the build where a stop signal would. A build that
// converts nothing never shows the progress.
TEST(ConvertSession, TheWindowFollowsTheConversionsAndCancelLeavesThePreviousPlaylist) {
    fixtures::SessionHarness h;
#ifndef _WIN32
    const std::string cache = h.dir.Join("cache");
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    struct Restore {
        ~Restore() { ::unsetenv("XDG_CACHE_HOME"); }
    } restore;
#endif
    h.Set(h.held.convert, true);
    h.Drop({fixtures::EncodeMp3(h.dir, "first.mp3", 1.0, {"-b", "128"})});
    ASSERT_TRUE(h.Start().Succeeded());
    EXPECT_TRUE(h.window.progressShown.empty());
    EXPECT_EQ(h.window.progressHidden, 0);
    const std::string previous = h.Playlist();

    std::vector<std::string> flacs;
    fs::create_directories(h.dir.Join("lib"));
    for (int i = 0; i < 8; ++i) {
        flacs.push_back(convertfixtures::MakeSource(h.dir, SourceKind::Flac, "lib/" + std::to_string(i) + ".flac", 6.0));
    }
    h.Drop(flacs);
    h.window.duringProgress = [&](const ConversionProgress&) {
        if (h.window.progressShown.size() == 3) h.session.OnCancelBuild();
    };
    const JobResult cancelled = h.Start();

    ASSERT_FALSE(cancelled.Succeeded());
    EXPECT_EQ(cancelled.error->kind, JobError::Kind::Interrupted);
    ASSERT_GE(h.Lines().size(), 2u);
    EXPECT_EQ(h.Lines()[h.Lines().size() - 2],
              "Stopped before the end: the previous playlist and its files are left as they were.");
    EXPECT_EQ(h.Lines().back(), "The build was cancelled.");
    EXPECT_TRUE(h.messages.shown.empty()) << "no box for what the user asked";
    const ConversionProgress& first = h.window.progressShown.front();
    EXPECT_EQ(first.trackName, "0.flac");
    EXPECT_EQ(first.toConvert, 8u) << "every FLAC counts from the start";
    EXPECT_LT(first.done, 8u);
    EXPECT_EQ(h.window.progressHidden, 1);
    EXPECT_EQ(h.Playlist(), previous);
    for (const std::string& name : h.MusicNames()) EXPECT_EQ(name.find(".harvola-part"), std::string::npos) << name;
#ifndef _WIN32
    for (const auto& entry : fs::directory_iterator(cache + "/harvola/converted")) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(IsEntryName(name) || name == kCacheLockName) << "a half entry: " << entry.path();
    }
#endif

    // The next build converts everything, and follows it to the end.
    h.window.duringProgress = {};
    h.window.progressShown.clear();
    ASSERT_TRUE(h.Start().Succeeded());
    EXPECT_EQ(h.window.progressShown.back().toConvert, 8u);
    EXPECT_EQ(h.window.progressShown.back().trackName, "7.flac");
    EXPECT_EQ(h.window.progressHidden, 2);
    const std::string playlist = h.Playlist();
    EXPECT_EQ(std::count(playlist.begin(), playlist.end(), '\n'), 1 + 2 * 9);
}
