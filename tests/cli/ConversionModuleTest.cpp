// FFmpeg and LAME live in the conversion module, which harvola-build loads
// only for a build that converts, and Qt in the settings module, loaded only
// to read the remembered game folder: every other run maps none of them, and
// a program without its modules still copies and says why it converts nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "convert/AudioFixtures.h"
#include "support/Fixtures.h"

namespace fs = std::filesystem;
using fixtures::Cli;

namespace {

// What the dynamic loader says it maps while harvola-build runs args in the
// work folder, with cli's configuration folder: LD_DEBUG=libs writes a line
// for every object it initialises.
std::string LoadedObjects(const std::string& exe, const std::vector<std::string>& args, const Cli& cli) {
    std::string command = "cd '" + cli.work + "' && HOME='" + cli.config + "' XDG_CONFIG_HOME='" + cli.config +
                          "' LD_DEBUG=libs '" + exe + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " 2>&1 >/dev/null";
    std::string lines;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) lines.append(buffer, got);
        pclose(pipe);
    }
    return lines;
}

bool Maps(const std::string& loaderLines, const std::string& object) {
    return loaderLines.find("calling init: ") != std::string::npos &&
           loaderLines.find(object) != std::string::npos;
}

TEST(ConversionModule, OnlyABuildThatConvertsMapsTheCodecs) {
    Cli cli;
    const std::string lib = cli.dir.Join("lib");
    fs::create_directories(lib);
    fixtures::EncodeMp3(cli.dir, "lib/copied.mp3", 1.0, {"-b", "128"});
    const std::string flacs = cli.dir.Join("flacs");
    fs::create_directories(flacs);
    convertfixtures::MakeSource(cli.dir, convertfixtures::SourceKind::Flac, "flacs/tone.flac", 1.0);
    cli.remembered.Set(cli.game);

    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool converts;
        bool readsSettings;
    };
    const std::vector<Case> cases = {
        {"--help", {"--help"}, false, false},
        {"a usage error", {"--max-size-mb", "0", lib}, false, true},
        {"a reset", {"--reset", "--game-folder", cli.game}, false, false},
        {"a copy-only build", {"--game-folder", cli.game, lib}, false, false},
        {"a build into the remembered folder", {lib}, false, true},
        {"--convert without a track to convert", {"--convert", "--game-folder", cli.game, lib}, false, false},
        {"a build that converts", {"--convert", "--game-folder", cli.game, flacs}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string loaded = LoadedObjects(HARVOLA_BUILD_EXE, c.args, cli);
        ASSERT_NE(loaded.find("calling init: "), std::string::npos) << "LD_DEBUG gave nothing:\n" << loaded;
        EXPECT_EQ(Maps(loaded, "harvola-convert.so"), c.converts);
        EXPECT_EQ(Maps(loaded, "libavcodec"), c.converts);
        EXPECT_EQ(Maps(loaded, "libmp3lame"), c.converts);
        EXPECT_EQ(Maps(loaded, "harvola-settings.so"), c.readsSettings);
        EXPECT_EQ(Maps(loaded, "libQt6Core"), c.readsSettings);
    }
}

TEST(ConversionModule, WithoutItTheBuildCopiesWhatItCanAndSaysWhy) {
    Cli cli;
    const std::string lib = cli.dir.Join("lib");
    fs::create_directories(lib);
    convertfixtures::MakeSource(cli.dir, convertfixtures::SourceKind::Flac, "lib/1 tone.flac", 1.0);
    const std::string mp3 = fixtures::EncodeMp3(cli.dir, "lib/2 copied.mp3", 1.0, {"-b", "128"});
    // The program alone in a bin folder (with what its launcher loads from
    // beside it), with no library folder beside that.
    const std::string lonely = cli.dir.Join("alone/bin/harvola-build");
    fs::create_directories(fs::path(lonely).parent_path());
    fs::copy_file(HARVOLA_BUILD_EXE, lonely);
    const fs::path program = fs::path(HARVOLA_BUILD_EXE).parent_path() / "harvola-build.so";
    if (fs::exists(program)) fs::copy_file(program, lonely + ".so");

    const fixtures::ProcessOutcome run =
        fixtures::RunProgram(lonely, {"--convert", "--game-folder", cli.game, lib}, cli.config, cli.work, cli.out);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    const fs::path module = fs::relative(HARVOLA_CONVERT_MODULE, fs::path(HARVOLA_BUILD_EXE).parent_path().parent_path());
    const std::string expected = "File: 1 tone.flac cannot be converted (the conversion module cannot be used: " +
                                 cli.dir.Join("alone/" + module.string()) + ": cannot open shared " +
                                 "object file: No such file or directory), ignoring.\n";
    EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/inflight.m3u"), "#EXTM3U\r\n#EXTINF:1,2 copied\r\nHVRFileG00001.mp3\r\n");
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/HVRFileG00001.mp3"), fixtures::ReadBytes(mp3));
}

}  // namespace
