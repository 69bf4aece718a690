// harvola-build run as a player's script would run it: a real process, real
// files, settings isolated in a temporary configuration folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "support/Fixtures.h"

namespace fs = std::filesystem;
using fixtures::Cli;
using Outcome = fixtures::ProcessOutcome;

// Covers the default treatment of variable bit rate: one constant-rate and one VBR track go in,
// only the first is copied, and leaving the other out still counts as success with status 0.
TEST(HarvolaBuild, BuildsWithTheWindowsDefaultsAndPrintsTheStatusLines) {
    Cli cli;
    std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});
    std::string vbr = fixtures::EncodeMp3(cli.dir, "v.mp3", 1.0, {"-V", "2"});
    Outcome run = cli.Run({"--game-folder", cli.game, a, vbr});
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole output is compared, so an added, lost or reordered line fails here. The VBR file
    // gets its tag-reading line before it is turned away, which is why that line appears twice but
    // the copy line once.
    EXPECT_EQ(run.out,
              "Recreating music folder\nReading ID3 tags from orginal file\nCopy a.mp3 to " +
                  fixtures::NativePath(cli.music + "/HVRFileG00000.mp3") + "\nRemoving ID3 tags from copy\nReading ID3 tags from orginal file\n"
                  "File: v.mp3\nis VBR encoded, ignoring.\nFinished\n"
                  "Left out of the playlist: 1 track (1 VBR encoded). Give --convert or --allow-vbr to take VBR files.\n");
    // The 1 after EXTINF is the track's length in seconds, from the 1.0 given to the encoder, and
    // the title is the file name without its extension.
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/inflight.m3u"), "#EXTM3U\r\n#EXTINF:1,a\r\nHVRFileG00000.mp3\r\n");
    EXPECT_FALSE(fs::exists(cli.work + "/hvq.log"));
}

// With login as the type, the playlist becomes login.m3u and the copies take an L where the
// default run has a G.
TEST(HarvolaBuild, OptionsReachTheBuild) {
    Cli cli;
    std::string a = fixtures::EncodeMp3(cli.dir, "Song.mp3", 1.0, {"-b", "128"});
    // The accented title checks the code page too: with UTF-8 chosen, its bytes must reach the
    // playlist unaltered.
    fixtures::AddId3v2(a, {"Nuit d'été", "", "Artiste Connu", ""}, 4, fixtures::TextEncoding::Utf8);
    std::string vbr = fixtures::EncodeMp3(cli.dir, "v.mp3", 1.0, {"-V", "2"});
    Outcome run = cli.Run({"--game-folder", cli.game, "--type", "login", "--allow-vbr", "--save-log", "--debug",
                           "--code-page", "UTF-8", a, vbr});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/login.m3u"),
              "#EXTM3U\r\n#EXTINF:1,Artiste Connu - Nuit d'été\r\nHVRFileL00000.mp3\r\n"
              "#EXTINF:1,v\r\nHVRFileL00001.mp3\r\n");
    EXPECT_NE(run.out.find("# Allow VBR: 1\n"), std::string::npos);
    // The log must match standard output byte for byte, debug lines included.
    EXPECT_EQ(fixtures::ReadText(cli.work + "/hvq.log"), run.out);

    // A second run into the same folder replaces the two-entry playlist, numbering from 00000
    // again. The file still carries its tag, so the title Song shows that the option overrides it.
    Outcome names = cli.Run({"--game-folder", cli.game, "--type", "login", "--use-file-names", a});
    ASSERT_EQ(names.status, 0) << names.err;
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/login.m3u"), "#EXTM3U\r\n#EXTINF:1,Song\r\nHVRFileL00000.mp3\r\n");
}

// Status 2 means the command line was refused, as opposed to 1 for a build that failed. Both 0 and
// 513 must be refused as sizes, and a reset takes no tracks.
TEST(HarvolaBuild, BadOptionsGetUsageAndStatusTwo) {
    Cli cli;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--no-such-option"},
             {"--type", "lobby", "x.mp3"},
             {"--max-size-mb", "0", "x.mp3"},
             {"--max-size-mb", "513", "x.mp3"},
             {"--max-size-mb", "ten", "x.mp3"},
             {"--reset", "x.mp3"},
             {"--game-folder", "/tmp", "--code-page", "NO-SUCH-PAGE"},
         }) {
        Outcome run = cli.Run(args);
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_FALSE(run.err.empty()) << args[0];
    }
    // Help that was asked for is no error: it goes to standard output with status 0.
    Outcome help = cli.Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--game-folder"), std::string::npos);
}

TEST(HarvolaBuild, AFailedBuildExitsNonZeroWithTheReason) {
    Cli cli;
    const std::string track = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});
    // Nothing is remembered in this fresh configuration and no folder is given, so the build has
    // nowhere to write.
    Outcome noFolder = cli.Run({track});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_NE(noFolder.err.find("Please choose the ZAQ folder first."), std::string::npos);

    // A directory bearing the playlist's name keeps the file from being created whatever rights
    // the test runs with.
    fs::create_directories(cli.music + "/inflight.m3u");
    Outcome blocked = cli.Run({"--game-folder", cli.game, track});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find("Cannot create the playlist " + fixtures::NativePath(cli.music + "/inflight.m3u")), std::string::npos);
    EXPECT_EQ(blocked.out.find("Finished"), std::string::npos);
}

TEST(HarvolaBuild, UsesTheFolderTheWindowRemembersAndResets) {
    Cli cli;
    cli.remembered.Set(cli.game);
    std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});
    // This build must succeed and leave files behind, or the empty folder after the reset would
    // prove nothing.
    ASSERT_EQ(cli.Run({a}).status, 0);
    EXPECT_TRUE(fs::exists(cli.music + "/HVRFileG00000.mp3"));

    Outcome reset = cli.Run({"--reset"});
    EXPECT_EQ(reset.status, 0) << reset.err;
    EXPECT_EQ(reset.out, "The ZAQ default playlist is restored.\n");
    // is_empty throws for a missing path, so the reset must clear the folder yet keep it.
    EXPECT_TRUE(fs::is_empty(cli.music));
}

TEST(HarvolaBuild, AFolderNamedTwiceIsListedTwiceLikeAFileNamedTwice) {
    Cli cli;
    const std::string folder = cli.dir.Join("F");
    fs::create_directories(folder);
    fixtures::EncodeMp3(cli.dir, "F/b.mp3", 1.0, {"-b", "128"});
    const std::string a = fixtures::EncodeMp3(cli.dir, "A.mp3", 1.0, {"-b", "128"});
    Outcome run = cli.Run({"--game-folder", cli.game, "--use-file-names", folder, folder, a, a});
    ASSERT_EQ(run.status, 0) << run.err;
    // Entries follow the order of the arguments, so b from the folder comes before A. Each repeat
    // gets its own numbered copy, giving 00000 to 00003 for two sources.
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/inflight.m3u"),
              "#EXTM3U\r\n#EXTINF:1,b\r\nHVRFileG00000.mp3\r\n#EXTINF:1,b\r\nHVRFileG00001.mp3\r\n"
              "#EXTINF:1,A\r\nHVRFileG00002.mp3\r\n#EXTINF:1,A\r\nHVRFileG00003.mp3\r\n");
}

TEST(HarvolaBuild, ACodePageTheGameCannotReadIsAUsageErrorNamingGoodOnes) {
    Cli cli;
    const std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});
    for (const std::string name : {"UTF-16", "UTF-7"}) {
        Outcome run = cli.Run({"--game-folder", cli.game, "--code-page", name, a});
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_EQ(run.err, "harvola-build: The playlist cannot be written in " + name +
                               ": the game reads single-byte code pages such as WINDOWS-1252, WINDOWS-1250, "
                               "ISO-8859-1, or UTF-8.\n");
        // The refusal must come before any work: no status line is printed and the music folder is
        // not even created.
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(cli.music)) << name;
    }
    // A name that is not known at all gets a different message from a known page that does not
    // suit the game.
    Outcome unknown = cli.Run({"--game-folder", cli.game, "--code-page", "NO-SUCH-PAGE", a});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "harvola-build: Unknown code page: NO-SUCH-PAGE\n");

    // A plain ASCII title has the same bytes in this code page, so this checks that the page is
    // accepted, not how accents are converted.
    Outcome central = cli.Run({"--game-folder", cli.game, "--code-page", "WINDOWS-1250", a});
    ASSERT_EQ(central.status, 0) << central.err;
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/inflight.m3u"), "#EXTM3U\r\n#EXTINF:1,a\r\nHVRFileG00000.mp3\r\n");
}
