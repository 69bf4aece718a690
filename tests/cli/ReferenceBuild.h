#pragma once
// What a clean build of a library lists: harvola-build run once into a game
// folder of its own, its playlist read as title -> copy bytes, against
// which an interrupted build of the same library is checked entry by entry.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "support/PlaylistInvariant.h"
#include "support/TaggedLibrary.h"

namespace fixtures {

// Builds library into the game folder cli.dir/name, adds its titles and
// copies to expected (and to own, when given) and returns the seconds the
// build ran.
inline double ReferenceBuild(Cli& cli, const std::string& name, const std::vector<TaggedTrack>& library,
                             TitledAudio* expected, TitledAudio* own = nullptr) {
    const std::string game = cli.dir.Join(name);
    std::filesystem::create_directories(game);
    std::vector<std::string> args = {"--game-folder", game};
    for (const std::string& path : PathsOf(library)) args.push_back(path);
    const auto started = std::chrono::steady_clock::now();
    const ProcessOutcome built = cli.Run(args);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(built.status, 0) << built.err;
    const std::string music = game + "/res/Sound/Music";
    EXPECT_TRUE(ReadReferenceBuild(music, "inflight.m3u", expected));
    if (own) {
        EXPECT_TRUE(ReadReferenceBuild(music, "inflight.m3u", own));
    }
    return seconds;
}

// Libraries A and B, every track its own audio and title, each built once
// for reference: the titles and copies of both in expected, of B alone in
// onlyB.
struct ReferencedLibraries {
    std::vector<TaggedTrack> a;
    std::vector<TaggedTrack> b;
    TitledAudio expected;
    TitledAudio onlyB;
};

inline ReferencedLibraries BuildReferences(Cli& cli, size_t countA, double secondsA, size_t countB,
                                           double secondsB) {
    ReferencedLibraries libraries{MakeDistinctLibrary(cli.dir, "A", countA, secondsA),
                                  MakeDistinctLibrary(cli.dir, "B", countB, secondsB), {}, {}};
    ReferenceBuild(cli, "reference A", libraries.a, &libraries.expected);
    ReferenceBuild(cli, "reference B", libraries.b, &libraries.expected, &libraries.onlyB);
    return libraries;
}

}  // namespace fixtures
