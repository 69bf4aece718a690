/*
 * Checks the steps that decide whether a track enters the playlist and how its line there reads.
 * Most cases build a TrackInfo by hand, so FormatExtinf and CheckTrack are tested on chosen values
 * without audio files. One test runs a whole session over real files on disk, and another lets
 * ExamineTrack meet a read that fails and passes its result on to CheckTrack. Verdicts are checked
 * together with the status lines they log where the wording matters.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "media/CodePage.h"
#include "media/TagObject.h"
#include "playlist/TrackInspection.h"
#include "playlist/TrackSource.h"
#include "platform/File.h"
#include "support/ValueHolders.h"
#include "log/StatusLog.h"
#include "support/Fixtures.h"
#include "support/SessionHarness.h"

using namespace harvola;

namespace {

// The arguments come as artist, album, title, subtitle, but texts is stored as title, subtitle,
// artist, album. Keep the two orders apart when adding a case.
TrackInfo Info(std::string base, int32_t length, std::string artist = "", std::string album = "", std::string title = "",
               std::string subtitle = "") {
    TrackInfo info;
    info.baseName = std::move(base);
    info.extension = ".mp3";
    info.length = length;
    info.texts = {std::move(title), std::move(subtitle), std::move(artist), std::move(album)};
    return info;
}

// Members are built in the order they are declared, so list and settings must stay above log,
// which is constructed from them. A switch changed later still takes effect: the debug test sets
// m_bDebug after the log exists and expects a debug line.
struct Judge {
    LineListHolder list;
    LogSwitches settings;
    StatusLog log{settings, list, "unused.log"};
    TagObject tags;

    // audioBytes defaults to a nonzero count so that cases about size and VBR don't end in the
    // refusal for missing audio. That is why a size of 0 under a limit of 0 can be Accepted here.
    TrackVerdict Check(uint64_t size, int32_t vbr, int32_t maxMb, int32_t allowVbr,
                       std::optional<uint64_t> audioBytes = 1000) {
        TrackInfo info = Info("Song", 200);
        info.size = size;
        info.vbrBitrate = vbr;
        info.audioBytes = audioBytes;
        return CheckTrack(tags, info, maxMb, allowVbr, log);
    }
};

}  // namespace

// Both outcomes begin with the length in seconds. Separators stay even when the part after them is
// empty, so an artist and album without a title end in " - ", and a lone subtitle keeps its
// leading space.
TEST(FormatExtinf, BuildsTheTitleFromTagsOrFallsBackToTheFileName) {
    struct Case {
        TrackInfo info;
        int32_t useFileNames;
        std::string expected;
    };
    // The limit of 19 covers the whole line, prefix included: "#EXTINF:0," is 10 characters, so a
    // 9 character title reaches 19 and an 8 character one falls back. Each control character
    // becomes one space, so "\r\n" turns into two.
    const std::vector<Case> cases = {
        {Info("01 Intro", 245, "Artist", "Album", "Title", "Live"), 0, "#EXTINF:245,Artist - Album - Title (Live)"},
        {Info("01 Intro", 245, "Artist", "Album", "Title", "Live"), 1, "#EXTINF:245,01 Intro"},
        {Info("01 Intro", 245, "", "", "Hi"), 0, "#EXTINF:245,01 Intro"},  // 14 characters: too short
        {Info("f", 245, "Some Artist", "The Album"), 0, "#EXTINF:245,Some Artist - The Album - "},
        {Info("f", 0, "", "", "123456789"), 0, "#EXTINF:0,123456789"},    // exactly 19 stays
        {Info("f", 0, "", "", "12345678"), 0, "#EXTINF:0,f"},             // 18 falls back
        {Info("f", 7, "", "", "Only Title Here", ""), 0, "#EXTINF:7,Only Title Here"},
        {Info("f", 7, "", "Album Only Here"), 0, "#EXTINF:7,Album Only Here - "},
        {Info("f", 7, "", "", "", "Just Subtitle Text"), 0, "#EXTINF:7, (Just Subtitle Text)"},
        // Characters, not bytes, count toward the 19: "Motörhead" is 9 characters.
        {Info("f", 0, "", "", "Motörhead"), 0, "#EXTINF:0,Motörhead"},
        // A tag or file name can never start a new playlist line.
        {Info("f", 1, "Evil\r\n#EXTINF:9,x", "Al\tbum"), 0, "#EXTINF:1,Evil  #EXTINF:9,x - Al bum - "},
        {Info("bad\nname", 1), 1, "#EXTINF:1,bad name"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatExtinf(c.info, c.useFileNames), c.expected);
}

TEST(CheckTrack, SizeLimitIsInclusiveAndExactInSixtyFourBits) {
    struct Case {
        uint64_t size;
        int32_t maxMb;
        TrackVerdict expected;
    };
    // A megabyte is 1048576 bytes, so 10 MB is 10485760 and one byte more is refused. 5000 MB is
    // 5242880000, beyond the 4294967296 values of 32 bits; cut to 32 bits it would be 947912704
    // and accept or refuse the wrong files. The limit of -1 must refuse even an empty file, which
    // a conversion to unsigned would turn into a huge allowance.
    const std::vector<Case> cases = {
        {10485760, 10, TrackVerdict::Accepted},
        {10485761, 10, TrackVerdict::TooLarge},
        {1, 0, TrackVerdict::TooLarge},
        {0, 0, TrackVerdict::Accepted},
        {5242880000ull, 5000, TrackVerdict::Accepted},
        {5242880001ull, 5000, TrackVerdict::TooLarge},
        {0, -1, TrackVerdict::TooLarge},  // a negative limit left by a failed validation
    };
    for (const Case& c : cases) {
        Judge judge;
        EXPECT_EQ(judge.Check(c.size, 0, c.maxMb, 0), c.expected) << c.size << " vs " << c.maxMb;
    }
}

TEST(CheckTrack, RejectionsLogTheirLinesAndVbrNeedsPermission) {
    Judge judge;
    judge.settings.m_bDebug = 1;
    EXPECT_EQ(judge.Check(20000000, 0, 10, 0), TrackVerdict::TooLarge);
    EXPECT_EQ(judge.list.lines,
              (std::vector<std::string>{"# File size: 20000000", "File: Song.mp3", "is too large, ignoring."}));
    // Debug mode stays on, yet the VBR refusal below expects no "# File size" line: that line goes
    // with the size refusal. Clearing first keeps the earlier lines out of the comparison.
    judge.list.lines.clear();
    EXPECT_EQ(judge.Check(1000, 192000, 10, 0), TrackVerdict::VbrEncoded);
    EXPECT_EQ(judge.list.lines, (std::vector<std::string>{"File: Song.mp3", "is VBR encoded, ignoring."}));
    EXPECT_EQ(judge.Check(1000, 192000, 10, 1), TrackVerdict::Accepted);
    // A vbrBitrate of 0 means the track isn't VBR, so it passes without the permission.
    EXPECT_EQ(judge.Check(1000, 0, 10, 0), TrackVerdict::Accepted);
}

TEST(CheckTrack, AFileWithoutAudioIsRefusedAfterTheSizeTestAndBeforeTheVbrTest) {
    struct Case {
        uint64_t size;
        std::optional<uint64_t> audioBytes;  // nullopt: the range was not read, the copy will say why
        int32_t vbr;
        TrackVerdict expected;
        std::vector<std::string> lines;
    };
    // Two rows fix the order of the tests: 20000000 bytes without audio is TooLarge, and a VBR
    // track without audio is NoAudio. A single audio byte is enough to pass, and an unread range
    // passes even at size 0.
    const std::vector<Case> cases = {
        {0, 0, 0, TrackVerdict::NoAudio, {"File: Song.mp3 holds no audio, ignoring."}},
        {4096, 0, 0, TrackVerdict::NoAudio, {"File: Song.mp3 holds no audio, ignoring."}},  // tags only
        {4096, 0, 192000, TrackVerdict::NoAudio, {"File: Song.mp3 holds no audio, ignoring."}},
        {20000000, 0, 0, TrackVerdict::TooLarge, {"File: Song.mp3", "is too large, ignoring."}},
        {4096, 1, 0, TrackVerdict::Accepted, {}},
        {0, std::nullopt, 0, TrackVerdict::Accepted, {}},
    };
    for (const Case& c : cases) {
        Judge judge;
        EXPECT_EQ(judge.Check(c.size, c.vbr, 10, 0, c.audioBytes), c.expected) << c.size;
        EXPECT_EQ(judge.list.lines, c.lines) << c.size;
        // The verdict must not put anything into the tags it is given.
        EXPECT_TRUE(judge.tags.IsEmpty());
    }
}

// Files named like tracks that hold no audio: no bytes at all, or nothing but
// an ID3v2 tag (or its bare header). Each is refused with its line; the real
// track between them is copied, without its tag, as the playlist's only entry.
TEST(CheckTrack, FilesWithoutAudioStayOutOfThePlaylistAndTheRealTrackIsCopied) {
    fixtures::SessionHarness h;
    struct Silent {
        std::string name;
        std::string bytes;
    };
    // The bare header needs its explicit length of 10, because a string built from the literal
    // alone would end at the first zero byte, after 4 characters.
    const std::vector<Silent> silent = {
        {"empty.mp3", ""},
        {"tag-only.mp3", fixtures::Id3v2Tag({"A Title Long Enough", "", "Artist", "Album"})},
        {"header-only.mp3", std::string("ID3\x03\x00\x00\x00\x00\x00\x00", 10)},
        {"empty.ogg", ""},
    };
    const std::string real = fixtures::EncodeMp3(h.dir, "real.mp3", 2.0, {"-b", "128"});
    // Read before the tag is added, so these bytes are what the copy must equal once the tag is
    // left out.
    const std::string audio = fixtures::ReadBytes(real);
    fixtures::AddId3v2(real, {"Real Title", "", "Real Artist", "Real Album"});
    std::vector<std::string> drop;
    for (const Silent& file : silent) {
        drop.push_back(h.dir.Join(file.name));
        fixtures::WriteBytes(drop.back(), file.bytes);
        // The real track goes in third, at index 2, with refused files on both sides. Its copy is
        // therefore HVRFileG00002.mp3: refused tracks keep their numbers and the rest don't move
        // up.
        if (drop.size() == 2) drop.push_back(real);
    }
    h.Drop(drop);
    ASSERT_TRUE(h.Start().Succeeded());

    std::vector<std::string> refusals;
    for (const std::string& line : h.Lines()) {
        if (line.find("holds no audio") != std::string::npos) refusals.push_back(line);
    }
    EXPECT_EQ(refusals, (std::vector<std::string>{"File: empty.mp3 holds no audio, ignoring.",
                                                  "File: tag-only.mp3 holds no audio, ignoring.",
                                                  "File: header-only.mp3 holds no audio, ignoring.",
                                                  "File: empty.ogg holds no audio, ignoring."}));
    EXPECT_EQ(h.Playlist(), "#EXTM3U\r\n#EXTINF:2,Real Artist - Real Album - Real Title\r\nHVRFileG00002.mp3\r\n");
    EXPECT_EQ(h.MusicNames(), (std::set<std::string>{"HVRFileG00002.mp3", "inflight.m3u"}));
    EXPECT_EQ(fixtures::ReadBytes(h.music + "/HVRFileG00002.mp3"), audio);
    // The refused sources must stay on disk byte for byte.
    for (const Silent& file : silent) EXPECT_EQ(fixtures::ReadBytes(h.dir.Join(file.name)), file.bytes) << file.name;
}

TEST(CodePage, WritesWindows1252WithQuestionMarksForTheRest) {
    CodePage codePage = CodePage::Open().value();
    struct Case {
        std::string utf8;
        std::string expected;
    };
    // A valid character outside the code page gives one question mark however many bytes it takes,
    // so the six bytes of "日本" become two. Invalid input gives one for each byte. The literal
    // "a\xFF" "b" is split because the b would otherwise be read as part of the hex escape.
    const std::vector<Case> cases = {
        {"plain ASCII", "plain ASCII"},
        {"Motörhead €", "Mot\xF6rhead \x80"},
        {"日本", "??"},
        {"a\xFF" "b", "a?b"},                       // a stray byte
        {"\xED\xA0\x80x", "???x"},                   // an encoded lone surrogate, byte by byte
        {"\xF0\x9F\x8E\xB5 tune", "? tune"},         // outside the basic plane
    };
    for (const Case& c : cases) EXPECT_EQ(codePage.Encode(c.utf8), c.expected) << c.utf8;
    EXPECT_FALSE(CodePage::Open("NO-SUCH-CODEPAGE-42"));
}

#ifndef _WIN32  // Windows reads a folder as empty instead of failing the read
// A read that fails while the tags are read is the track's failure, said as
// such: not a track without an MPEG header.
TEST(TrackVerdict, AReadThatFailsWhileTheTagsAreReadLeavesTheTrackOutAsUnreadable) {
    fixtures::TempDir dir;
    // On POSIX systems a folder can be opened for reading, but reading from it fails with EISDIR,
    // which gives a dependable read error without special permissions.
    std::filesystem::create_directory(dir.Join("x.mp3"));
    platform::Result<platform::File> folder = platform::File::Open(dir.Join("x.mp3"), platform::File::Mode::Read);
    ASSERT_TRUE(folder.has_value());
    TrackSource source(dir.Join("x.mp3"));
    source.file.emplace(std::move(*folder), 4096);  // every read of it fails
    TagObject tags;
    const TrackInfo info = ExamineTrack(tags, source);
    ASSERT_TRUE(info.readFailure.has_value());

    LineListHolder list;
    LogSwitches switches;
    StatusLog log(switches, list, dir.Join("unused.log"));
    EXPECT_EQ(CheckTrack(tags, info, 10, 0, log), TrackVerdict::Unreadable);
    // The reason is taken from strerror, so the test doesn't depend on one C library's wording.
    EXPECT_EQ(list.lines, std::vector<std::string>{"File: x.mp3 cannot be read (" + std::string(std::strerror(EISDIR)) +
                                                   "), ignoring."});
}
#endif
