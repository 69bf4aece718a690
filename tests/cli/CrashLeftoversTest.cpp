// What a killed harvola-build leaves behind, its temporary files, goes at
// the start of the next run, whatever that run is. Needs no signal (the
// leftovers are made by hand), so it runs on Windows too.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "CliHarness.h"
#include "support/Fixtures.h"
#include "support/WholePlaylist.h"

namespace fs = std::filesystem;
using fixtures::Cli;
using Outcome = fixtures::ProcessOutcome;

TEST(CrashSafety, LeftoversOfAKilledRunGoAtTheStartOfTheNext) {
    // Table: the kind of run that follows the killed one.
    struct Case {
        const char* name;
        bool reset;
        const char* type;
    };
    for (const Case& next : {Case{"build", false, "gameplay"}, Case{"build of the other type", false, "login"},
                             Case{"reset", true, ""}}) {
        SCOPED_TRACE(next.name);
        Cli cli;
        const std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});
        fs::create_directories(cli.music);
        for (const char* leftover : {"inflight.m3u.harvola-part", "HVRFileG00000.mp3.harvola-part",
                                     ".HVRFileL00003.mp3.harvola-part", "login.m3u.harvola-part"}) {
            fixtures::WriteBytes(cli.music + "/" + leftover, "half a file");
        }
        Outcome run = next.reset ? cli.Run({"--game-folder", cli.game, "--reset"})
                                 : cli.Run({"--game-folder", cli.game, "--type", next.type, a});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(fixtures::PartFilesIn(cli.music), std::set<std::string>{});
    }
}
