// Which code pages a playlist may be written in: the converter is tried, not
// a list of names consulted, so the same rule holds for every name the
// system knows.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "playlist/MusicFolder.h"
#include "playlist/PlaylistJob.h"
#include "media/CodePage.h"
#include "support/ValueHolders.h"
#include "support/Fixtures.h"

using namespace harvola;

TEST(CodePage, PagesWhoseAsciiStaysAsciiAreReadableAndWideOrShiftingOnesAreNot) {
    // Single-byte Windows and ISO pages, other single-byte pages, and UTF-8.
    for (const char* name : {"WINDOWS-1252", "WINDOWS-1250", "WINDOWS-1251", "CP1253", "CP1257", "ISO-8859-1",
                             "ISO-8859-2", "ISO-8859-5", "ISO-8859-15", "KOI8-R", "ASCII", "UTF-8", "utf-8"}) {
        EXPECT_TRUE(CodePage::Open(name).value().ReadableByGame()) << name;
    }
    // Two or four bytes per character, with or without a byte-order mark;
    // ASCII written as "+-" or behind shift sequences; EBCDIC; double-byte
    // pages whose second byte may look like ASCII.
    for (const char* name : {"UTF-16", "UTF-16LE", "UTF-16BE", "UCS-2", "UTF-32", "UCS-4", "UTF-7", "ISO-2022-JP",
                             "IBM037", "SHIFT_JIS", "BIG5", "GBK"}) {
        EXPECT_FALSE(CodePage::Open(name).value().ReadableByGame()) << name;
    }
    const platform::Result<CodePage> unknown = CodePage::Open("NO-SUCH-PAGE");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().kind, platform::Error::Kind::NotFound);
    EXPECT_EQ(unknown.error().text, "Unknown code page: NO-SUCH-PAGE");
}

TEST(CodePage, ReadablePagesEncodeAsciiAsItIsAndLackedCharactersAsAQuestionMark) {
    const std::string text = "#EXTINF:1,Nuit d'\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xd0\x96";  // é, €, Ж
    EXPECT_EQ(CodePage::Open("WINDOWS-1252").value().Encode(text), "#EXTINF:1,Nuit d'\xe9t\xe9 \x80 ?");
    EXPECT_EQ(CodePage::Open("ISO-8859-1").value().Encode(text), "#EXTINF:1,Nuit d'\xe9t\xe9 ? ?");
    EXPECT_EQ(CodePage::Open("WINDOWS-1251").value().Encode(text), "#EXTINF:1,Nuit d'?t? \x88 \xc6");
    EXPECT_EQ(CodePage::Open("UTF-8").value().Encode(text), text);
    EXPECT_EQ(CodePage::Open("WINDOWS-1252").value().Encode("bad \xff byte"), "bad ? byte");
}

TEST(CodePage, TheBuildRefusesAnUnreadablePageBeforeTouchingTheMusicFolder) {
    fixtures::TempDir game;
    const std::string track = fixtures::EncodeMp3(game, "a.mp3", 1.0, {"-b", "128"});
    for (const std::string name : {"UTF-16", "UTF-32LE"}) {
        LineListHolder lines;
        BuildOptions options;
        options.gameFolder = game.Path();
        options.codePage = name;
        JobResult result = BuildPlaylist(options, {track}, lines);
        ASSERT_FALSE(result.Succeeded()) << name;
        EXPECT_EQ(result.error->kind, JobError::Kind::InvalidOption);
        EXPECT_EQ(result.error->message, "The playlist cannot be written in " + name +
                                             ": the game reads single-byte code pages such as WINDOWS-1252, "
                                             "WINDOWS-1250, ISO-8859-1, or UTF-8.");
        EXPECT_TRUE(lines.lines.empty());
        EXPECT_FALSE(std::filesystem::exists(MusicFolderPath(game.Path()))) << name;
    }
}
