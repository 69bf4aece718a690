// File names that hold terminal controls: harvola-build's status lines on
// standard output and in hvq.log show them as "\xHH", so a crafted name can
// neither clear the screen nor forge or hide a status line. The copies and
// the playlist are made as for any other name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CliHarness.h"
#include "support/Fixtures.h"

namespace fs = std::filesystem;
using fixtures::Cli;
using Outcome = fixtures::ProcessOutcome;

namespace {

bool HoldsControlBytes(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return true;
        if (byte == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80) return true;
    }
    return false;
}

}  // namespace

TEST(ControlCharacterCli, StatusLinesShowControlCharactersAsEscapesOnStdoutAndInTheLog) {
    Cli cli;
    // ESC [ 2 J clears a terminal; CR then text overwrites the line; BEL
    // rings; C2 9B is the C1 form of ESC [; a backslash stays a backslash.
    const std::string name = "x\x1b[2J\rFinished\a\xc2\x9b" "31m\\x1b";
    const std::string escaped = "x\\x1b[2J\\x0dFinished\\x07\\xc2\\x9b31m\\x1b";
    const std::string track = fixtures::EncodeMp3(cli.dir, name + ".mp3", 1.0, {"-b", "128"});
    const std::string plain = fixtures::EncodeMp3(cli.dir, "plain.mp3", 1.0, {"-V", "2"});  // refused: VBR

    Outcome run = cli.Run({"--game-folder", cli.game, "--save-log", track, plain});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "Recreating music folder\nReading ID3 tags from orginal file\nCopy " + escaped + ".mp3 to " + cli.music +
                  "/HVRFileG00000.mp3\nRemoving ID3 tags from copy\nReading ID3 tags from orginal file\n"
                  "File: plain.mp3\nis VBR encoded, ignoring.\nFinished\n"
                  "Left out of the playlist: 1 track (1 VBR encoded). Give --convert or --allow-vbr to take VBR files.\n");
    EXPECT_FALSE(HoldsControlBytes(run.out));
    EXPECT_EQ(fixtures::ReadBytes(cli.work + "/hvq.log"), run.out);

    // The playlist keeps its own rules: a control character in a title is a blank.
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/inflight.m3u"),
              "#EXTM3U\r\n#EXTINF:1,x [2J Finished  31m\\x1b\r\nHVRFileG00000.mp3\r\n");
    EXPECT_TRUE(fs::exists(cli.music + "/HVRFileG00000.mp3"));
}

TEST(ControlCharacterCli, AFailureNamingAControlledFolderShowsItEscaped) {
    Cli cli;
    const std::string game = cli.dir.Join("Z\x1b[2J");
    fs::create_directories(game + "/res/Sound/Music/inflight.m3u");  // a folder where the playlist goes
    Outcome run = cli.Run({"--game-folder", game, fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"})});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Z\\x1b[2J/res/Sound/Music/inflight.m3u"), std::string::npos) << run.err;
    EXPECT_FALSE(HoldsControlBytes(run.err));
}

TEST(ControlCharacterCli, RawC1BytesOfANameThatIsNoUtf8AreEscapedToo) {
    Cli cli;
    // Latin-1 bytes: to a terminal that reads them so, 0x9B is CSI and 0x85
    // NEL; 0xE9 ("é" there) is no control and stays as it is.
    const std::string name = "caf\xe9 \x9b" "2J\x85";
    const std::string escaped = "caf\xe9 \\x9b2J\\x85";
    const std::string track = fixtures::EncodeMp3(cli.dir, name + ".mp3", 1.0, {"-b", "128"});

    Outcome run = cli.Run({"--game-folder", cli.game, "--save-log", track});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Recreating music folder\nReading ID3 tags from orginal file\nCopy " + escaped + ".mp3 to " +
                           cli.music + "/HVRFileG00000.mp3\nRemoving ID3 tags from copy\nFinished\n");
    EXPECT_EQ(run.out.find_first_of("\x85\x9b"), std::string::npos);
    EXPECT_EQ(fixtures::ReadBytes(cli.work + "/hvq.log"), run.out);
}
