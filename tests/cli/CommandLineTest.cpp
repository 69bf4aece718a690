// harvola-build's command line, byte for byte: the help, every usage error
// and every exit status. The texts below were taken from the program's
// output and must not drift; a usage error is its message, a blank line and
// the help, on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "support/Fixtures.h"

namespace fs = std::filesystem;
using fixtures::Cli;
using Outcome = fixtures::ProcessOutcome;

namespace {

// The default code page is the system's on Windows, the locale's elsewhere.
#ifdef _WIN32
const std::string kCodePageHelp =
    "  --code-page <NAME>        Code page of the playlist (default: the system's\n"
    "                            ANSI code page, or WINDOWS-1252 where the game\n"
    "                            cannot read that page).\n";
#else
// Spliced into kHelp between the --debug and --reset lines, so it has to end with its own line
// break. It also has to stand above kHelp: objects at namespace scope in one file are initialised
// in the order they are defined, and kHelp copies this text while it is built.
const std::string kCodePageHelp =
    "  --code-page <NAME>        Code page of the playlist (default: the ANSI code\n"
    "                            page Wine gives the game in this locale, or\n"
    "                            WINDOWS-1252 where the game cannot read that page).\n";
#endif

// "{program}" stands for the program's path exactly as it was started.
const std::string kHelp =
    "Usage: {program} [options] PATH...\n"
    "Builds a ZAQ playlist from MP3 and Ogg files and folders, as the Harvola window does.\n"
    "\n"
    "Options:\n"
    "  -h, --help                Show this help.\n"
    "  --game-folder <DIR>       The ZAQ installation folder (default: the one the\n"
    "                            window remembers).\n"
    "  --type <TYPE>             Playlist type: gameplay or login (default:\n"
    "                            gameplay).\n"
    "  --max-size-mb <N>         Leave out files larger than N MB, 1 to 512\n"
    "                            (default: 10).\n"
    "  --allow-vbr               Accept variable-bit-rate files.\n"
    "  --use-file-names          Title playlist entries by file name instead of\n"
    "                            tags.\n"
    "  --convert                 Also take FLAC, WAV, AIFF, M4A, AAC, Opus and WMA\n"
    "                            files, and make CBR MP3s of what the game cannot\n"
    "                            play (those, Ogg files that are not Vorbis, VBR\n"
    "                            MP3s unless --allow-vbr is given) and of files over\n"
    "                            the size limit that fit at a lower bit rate.\n"
    "                            Converted files are kept in the user's cache folder\n"
    "                            for the next build.\n"
    "  --even-loudness           Bring every track to one loudness, each as far as\n"
    "                            its peaks allow: MP3 copies in steps of 1.5 dB that\n"
    "                            lose nothing, converted files by their exact gain.\n"
    "                            Ogg Vorbis files more than 1 dB off are converted\n"
    "                            for it with --convert, else left as they are.\n"
    "  --loudness-target <LUFS>  The loudness --even-loudness brings tracks to, -30\n"
    "                            to -10 (default: -18).\n"
    "  --shuffle                 Put the tracks into random order first.\n"
    "  --save-log                Append the status lines to hvq.log in the current\n"
    "                            folder.\n"
    "  --debug                   Show the debug lines too.\n"
    + kCodePageHelp +
    "  --reset                   Empty the music folder instead of building.\n"
    "\n"
    "Arguments:\n"
    "  PATH                      Files and folders to collect, in order.\n";

// Works on a copy of kHelp and replaces the placeholder once, in the usage line; 9 is the length
// of "{program}". With "./harvola-build" the text starts "Usage: ./harvola-build [options]
// PATH...". If kHelp lost the placeholder, find would give npos and replace would throw
// std::out_of_range.
std::string HelpFor(const std::string& program) {
    std::string text = kHelp;
    text.replace(text.find("{program}"), 9, program);
    return text;
}

// Accepted options reach the job, which stops there without a game folder.
// "x.mp3" is a file in the folder the program runs in.
const std::string kNoFolder = "harvola-build: Please choose the ZAQ folder first.\n";
// One message serves every bad size: out of range (0, 513), not a whole number (1.5, x), empty, or
// 2147483648, which is one more than a signed 32-bit int holds and must not wrap into the range.
const std::string kSizeError = "--max-size-mb takes a whole number from 1 to 512.";
// Both ends are allowed and fractions count: -30 and -10 pass, -30.01 and -9.99 do not. "nan"
// needs its own row because it compares false with both bounds, so a test for "below or above"
// alone would let it through.
const std::string kTargetError = "--loudness-target takes a loudness in LUFS from -30 to -10.";
const std::string kNoPath =
    "No PATH given: name the MP3 and Ogg files or folders to build from, or use --reset to empty the music folder.";

// One command line and what it must give. usageError and err exclude each other: once usageError
// is set, err is not looked at. Standard output has no field because it must be empty for every
// row.
struct Case {
    std::vector<std::string> args;
    int status;
    std::string usageError;  // empty: no usage error
    // Compared whole, so it carries its final line break; usageError has none, since the test adds
    // the blank line and the help after it.
    std::string err;         // standard error when there is no usage error
};

// Status 2 means the command line or its paths were refused, status 1 that the job began and
// stopped for want of a game folder. Rows that end in --reset with kNoFolder therefore prove that
// their options were accepted, without anything being built or emptied. A row whose bad value
// comes with --reset shows that values are checked before the job starts.
const std::vector<Case> kCases = {
    {{"--bogus"}, 2, "Unknown option 'bogus'.", ""},
    {{"--bogus", "--other=1", "x.mp3"}, 2, "Unknown options: bogus, other.", ""},
    {{"-help"}, 2, "Unknown options: e, l, p.", ""},  // short options run together: -h -e -l -p
    {{"-hx"}, 2, "Unknown option 'x'.", ""},
    {{"-5.mp3"}, 2, "Unknown options: 5, ., m, p, 3.", ""},
    {{"--help", "--bogus"}, 2, "Unknown option 'bogus'.", ""},
    {{"--type"}, 2, "Missing value after '--type'.", ""},
    {{"--game-folder"}, 2, "Missing value after '--game-folder'.", ""},
    {{"--max-size-mb"}, 2, "Missing value after '--max-size-mb'.", ""},
    {{"--code-page"}, 2, "Missing value after '--code-page'.", ""},
    {{"--bogus", "--type"}, 2, "Missing value after '--type'.", ""},  // a missing value outranks unknown names
    {{"--allow-vbr=1"}, 2, "Unexpected value after '--allow-vbr'.", ""},
    {{"--help=yes"}, 2, "Unexpected value after '--help'.", ""},
    {{"--allow-vbr=1", "--bogus"}, 2, "Unexpected value after '--allow-vbr'.", ""},
    {{"--allow-vbr=1", "--type"}, 2, "Missing value after '--type'.", ""},  // the later error wins
    {{"--convert=yes"}, 2, "Unexpected value after '--convert'.", ""},
    {{"--type", "foo"}, 2, "Unknown playlist type: foo", ""},
    {{"--type", "LOBBY", "x.mp3"}, 2, "Unknown playlist type: lobby", ""},
    {{"--type", "gameplay", "--type", "login", "--type", "lobby"}, 2, "Unknown playlist type: lobby", ""},
    {{"--type", "--reset"}, 2, "Unknown playlist type: --reset", ""},  // a value is the next word, whatever it is
    {{"--max-size-mb", "0", "x.mp3"}, 2, kSizeError, ""},
    {{"--max-size-mb", "600", "x.mp3"}, 2, kSizeError, ""},
    {{"--max-size-mb", "513", "x.mp3"}, 2, kSizeError, ""},
    {{"--max-size-mb", "x", "x.mp3"}, 2, kSizeError, ""},
    {{"--max-size-mb", "-1", "x.mp3"}, 2, kSizeError, ""},
    {{"--max-size-mb", "1.5", "x.mp3"}, 2, kSizeError, ""},
    {{"--max-size-mb", "", "x.mp3"}, 2, kSizeError, ""},
    {{"--max-size-mb", "2147483648", "--reset"}, 2, kSizeError, ""},
    {{"--loudness-target", "-31", "x.mp3"}, 2, kTargetError, ""},
    {{"--loudness-target", "-30.01", "x.mp3"}, 2, kTargetError, ""},
    {{"--loudness-target", "-9.99", "--even-loudness", "x.mp3"}, 2, kTargetError, ""},
    {{"--loudness-target", "18", "x.mp3"}, 2, kTargetError, ""},
    {{"--loudness-target", "-18LUFS", "x.mp3"}, 2, kTargetError, ""},
    {{"--loudness-target", "nan", "x.mp3"}, 2, kTargetError, ""},
    {{"--loudness-target", "", "x.mp3"}, 2, kTargetError, ""},
    {{"--reset", "x.mp3"}, 2, "--reset takes no PATH.", ""},
    {{"x.mp3", "--reset"}, 2, "--reset takes no PATH.", ""},
    {{"--reset", "--", "a.mp3"}, 2, "--reset takes no PATH.", ""},
    {{"--game-folder", ".", "--code-page", "NO-SUCH-PAGE", "x.mp3"}, 2, "",
     "harvola-build: Unknown code page: NO-SUCH-PAGE\n"},
    {{}, 2, kNoPath, ""},
    {{"--game-folder", ".", "--type", "login"}, 2, kNoPath, ""},
    {{"--", "--reset"}, 2, "", "harvola-build: --reset: no such file or folder\n"},  // after "--" every word is a PATH
    {{"-"}, 2, "", "harvola-build: -: no such file or folder\n"},
    // "/" starts a path, never an option, on Windows too
    {{"/h"}, 2, "", "harvola-build: /h: no such file or folder\n"},
    {{"/music/a.mp3"}, 2, "", "harvola-build: /music/a.mp3: no such file or folder\n"},
    {{"/type", "login"}, 2, "",
     "harvola-build: /type: no such file or folder\nharvola-build: login: no such file or folder\n"},
    {{"--reset"}, 1, "", kNoFolder},
    {{"--type", "LOGIN", "--reset"}, 1, "", kNoFolder},
    {{"--convert", "--reset"}, 1, "", kNoFolder},
    {{"--even-loudness", "--loudness-target", "-30", "--reset"}, 1, "", kNoFolder},
    {{"--loudness-target", " -10 ", "--reset"}, 1, "", kNoFolder},
    {{"--loudness-target=-23.5", "--reset"}, 1, "", kNoFolder},
    {{"--max-size-mb", " 512 ", "--reset"}, 1, "", kNoFolder},
    {{"--max-size-mb", "+007", "--reset"}, 1, "", kNoFolder},
    {{"--type=login", "--max-size-mb=1", "--reset"}, 1, "", kNoFolder},
    {{"--allow-vbr", "--use-file-names", "--shuffle", "--save-log", "--debug", "--reset"}, 1, "", kNoFolder},
    {{"--", "x.mp3"}, 1, "", kNoFolder},
};

// Brackets keep empty and padded words visible in a failure message: {"--max-size-mb", ""} becomes
// "[--max-size-mb] [] ". The row without arguments gives an empty text.
std::string Joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) text += "[" + arg + "] ";
    return text;
}

}  // namespace

// No game folder is given or remembered here, so the help must not depend on one. Run starts
// HARVOLA_BUILD_EXE itself, which is why that path is the name expected in the usage line.
TEST(CommandLine, HelpIsPrintedOnStandardOutputWithStatusZero) {
    Cli cli;
    for (const char* flag : {"--help", "-h"}) {
        Outcome run = cli.Run({flag});
        EXPECT_EQ(run.status, 0) << flag;
        EXPECT_EQ(run.out, HelpFor(HARVOLA_BUILD_EXE)) << flag;
        EXPECT_EQ(run.err, "") << flag;
    }
}

// The rows share one folder, which works because none of them gets as far as building. The checks
// are EXPECTs, so one wrong row does not hide those after it.
TEST(CommandLine, EveryUsageErrorAndStatusIsAsBefore) {
    Cli cli;
    // One byte is enough, as the file only has to exist: without it the row {"--", "x.mp3"} would
    // end with "no such file or folder" instead of kNoFolder. "login" must stay absent, because
    // the "/type" row expects it to be reported missing.
    fixtures::WriteBytes(cli.work + "/x.mp3", "x");
    for (const Case& c : kCases) {
        Outcome run = cli.Run(c.args);
        EXPECT_EQ(run.status, c.status) << Joined(c.args);
        EXPECT_EQ(run.out, "") << Joined(c.args);
        // For {"--bogus"} this is "Unknown option 'bogus'.", an empty line, then the help; a row
        // with an empty usageError takes its err as it stands.
        const std::string err = c.usageError.empty() ? c.err : c.usageError + "\n\n" + HelpFor(HARVOLA_BUILD_EXE);
        EXPECT_EQ(run.err, err) << Joined(c.args);
    }
}

// Calls RunProgram directly because Cli::Run fixes both the program's path and the folder it runs
// in, and this test needs its own for both.
TEST(CommandLine, TheUsageLineNamesTheProgramAsItWasStarted) {
    Cli cli;
    // This call puts harvola-build into bin, along with the files it loads; the relative start
    // below would find nothing without it.
    const std::string copy = cli.ReachableCopy();
    // Started through a relative path from the folder that holds the copy.
    fixtures::ProcessOutcome run = fixtures::RunProgram("./harvola-build", {"--help"}, cli.config,
                                                        cli.dir.Join("bin"), cli.out);
    EXPECT_EQ(run.status, 0) << run.err;
    // The path must come back as it was typed, not resolved to an absolute one.
    EXPECT_EQ(run.out, HelpFor("./harvola-build"));
}

// The relative folder counts from the folder the program runs in. The byte 0xFF never occurs in
// UTF-8, so any conversion of the names on the way would alter or reject it.
TEST(CommandLine, TheGameFolderIsMadeAbsoluteAndEveryPathKeepsItsBytes) {
    Cli cli;
    // Neither name is valid UTF-8; both must reach the file system unchanged.
    const std::string track = fixtures::EncodeMp3(cli.dir, "t\xff.mp3", 1.0, {"-b", "128"});
    // With sub in place, "./sub/../ZAQ\xff//" leads to the same folder whether the path is
    // shortened as text or walked by the file system.
    fs::create_directories(cli.work + "/sub");
    fs::create_directories(cli.work + "/ZAQ\xff");
    Outcome run = cli.Run({"--game-folder", "./sub/../ZAQ\xff//", track});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string music = cli.work + "/ZAQ\xff/res/Sound/Music";
    // Matches from the source name to the line break, so a leftover "./sub/../", a doubled slash
    // or a changed byte in the printed path fails.
    EXPECT_NE(run.out.find("Copy t\xff.mp3 to " + music + "/HVRFileG00000.mp3\n"), std::string::npos) << run.out;
    // The line above proves only what was printed; this proves that the file system got the same
    // bytes.
    EXPECT_TRUE(fs::exists(music + "/HVRFileG00000.mp3"));
}
