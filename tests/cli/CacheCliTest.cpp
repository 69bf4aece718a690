// harvola-build --convert and the conversion cache as real processes: a
// library named in any way hits the same entries, a cache folder that cannot
// be used costs one line and no track, and two builds at once over a cache
// at its cap, with entries dated in the future, each keep every track.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "RunningCli.h"
#include "support/ConvertedTracks.h"
#include "support/Fixtures.h"
#include "support/TmpfsMount.h"

namespace fs = std::filesystem;
using convertfixtures::SourceKind;
using fixtures::Cli;
using Outcome = fixtures::ProcessOutcome;

namespace {

constexpr const char* kLockFile = ".harvola-cache.lock";

// HOME is the configuration folder, and no XDG_CACHE_HOME is set.
std::string CacheOf(const Cli& cli) { return cli.config + "/.cache/harvola/converted"; }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> Entries(const std::string& cache) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(cache, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name != kLockFile) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// count FLAC sources of seconds each in folder, each its own file.
std::vector<std::string> MakeLibrary(const Cli& cli, const std::string& folder, int count, double seconds) {
    fs::create_directories(cli.dir.Join(folder));
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        const std::string name = folder + "/" + std::string(1, char('a' + i)) + ".flac";
        paths.push_back(convertfixtures::MakeSource(cli.dir, SourceKind::Flac, name, seconds));
    }
    return paths;
}

// The playlist's copies by name, and how many entries it lists.
std::map<std::string, std::string> Copies(const Cli& cli) {
    std::map<std::string, std::string> copies;
    for (const auto& entry : fs::directory_iterator(cli.music)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("HVRFileG")) copies[name] = fixtures::ReadBytes(entry.path().string());
    }
    return copies;
}

size_t Listed(const Cli& cli) {
    const std::string playlist = fixtures::ReadBytes(cli.music + "/inflight.m3u");
    return static_cast<size_t>(std::count(playlist.begin(), playlist.end(), '\n') - 1) / 2;
}

TEST(CacheCli, ALibraryGivenRelativeAbsoluteOrThroughALinkHitsTheSameEntries) {
    Cli cli;
    fs::create_directories(cli.work + "/lib");
    for (const char* name : {"a", "b", "c"}) {
        convertfixtures::MakeSource(cli.dir, SourceKind::Flac, std::string("work/lib/") + name + ".flac", 1.0);
    }
    fs::create_directory_symlink(cli.work + "/lib", cli.dir.Join("linked"));
    const std::vector<std::pair<std::string, std::string>> ways = {
        {"relative", "lib"},
        {"absolute", cli.work + "/lib"},
        {"through a link", cli.dir.Join("linked")},
        {"with dots", "./lib/../lib"},
    };
    for (size_t i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE(ways[i].first);
        const Outcome run = cli.Run({"--game-folder", cli.game, "--convert", "--debug", ways[i].second});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(Contains(run.out, i == 0 ? "# Converted: 3, from the cache: 0\n"
                                             : "# Converted: 0, from the cache: 3\n"))
            << run.out;
        EXPECT_EQ(Entries(CacheOf(cli)).size(), 3u);
        EXPECT_EQ(Listed(cli), 3u);
    }
}

struct Unusable {
    const char* what;
    std::function<void(Cli&, const std::string& cache)> make;
    std::string reason;
    std::function<void(const std::string& cache)> leftAlone = [](const std::string&) {};
};

// Twenty tracks built once with the cache; then the cache folder is made
// unusable in each way, and the rebuild converts every track without it:
// the same copies, the same playlist, one line, nothing left behind.
TEST(CacheCli, ACacheFolderThatCannotBeUsedIsOneLineAndEveryTrackIsStillConverted) {
    Cli cli;
    const std::vector<std::string> library = MakeLibrary(cli, "lib", 20, 1.0);
    const std::vector<std::string> args = {"--game-folder", cli.game, "--convert", cli.dir.Join("lib")};
    const Outcome first = cli.Run(args);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string playlist = fixtures::ReadBytes(cli.music + "/inflight.m3u");
    const std::map<std::string, std::string> copies = Copies(cli);
    ASSERT_EQ(copies.size(), 20u);
    const std::string cache = CacheOf(cli);
    const std::string elsewhere = cli.dir.Join("elsewhere");
    std::unique_ptr<fixtures::ReadOnlyFolder> readOnly;

    const std::vector<Unusable> table = {
        {"a file", [](Cli&, const std::string& c) { fs::remove_all(c), fixtures::WriteBytes(c, "not a folder"); },
         "Not a directory", [](const std::string& c) { EXPECT_EQ(fixtures::ReadBytes(c), "not a folder"); }},
        {"a link to a folder",
         [&](Cli&, const std::string& c) {
             fs::remove_all(c);
             fs::create_directories(elsewhere);
             fs::create_directory_symlink(elsewhere, c);
         },
         "it is a link", [&](const std::string&) { EXPECT_TRUE(fs::is_empty(elsewhere)) << "written through the link"; }},
        {"read-only",
         [&](Cli&, const std::string& c) {
             fs::remove_all(c);
             fs::create_directories(c);
             readOnly = std::make_unique<fixtures::ReadOnlyFolder>(c);
             ASSERT_TRUE(readOnly->Ready()) << readOnly->Why();
             ASSERT_TRUE(readOnly->Lock());
         },
         "Read-only file system"},
    };
    for (const Unusable& row : table) {
        SCOPED_TRACE(row.what);
        row.make(cli, cache);
        const Outcome again = cli.Run(args);
        EXPECT_EQ(again.status, 0) << again.err;
        std::string reason = row.reason;
        if (readOnly && !readOnly->Refusal().empty()) reason = readOnly->Refusal();
        const std::string line = "Cannot use the cache folder " + cache + " (" + reason + "); converting without it.\n";
        EXPECT_TRUE(Contains(again.out, line)) << again.out;
        EXPECT_EQ(again.out.find("Cannot use"), again.out.rfind("Cannot use")) << "one line";
        EXPECT_FALSE(Contains(again.out, "cannot be converted")) << again.out;
        EXPECT_EQ(fixtures::ReadBytes(cli.music + "/inflight.m3u"), playlist);
        EXPECT_EQ(Copies(cli), copies);
        for (const auto& entry : fs::directory_iterator(cli.music)) {
            EXPECT_FALSE(entry.path().string().ends_with(".harvola-part")) << entry.path();
        }
        row.leftAlone(cache);
        readOnly.reset();
    }
    EXPECT_TRUE(convertfixtures::IsConvertedCopyOf(cli.music + "/HVRFileG00019.mp3", library[19], 256, 40));
}

// The cache is past its cap by entries dated a year ahead (the clock was set
// back since); two builds of the same twelve tracks start at once. Neither
// trims while the other runs, so no entry one wrote is gone before the
// other takes it, and the entries from the future go first at the trim.
TEST(CacheCli, TwoBuildsAtOnceOverAFullCacheDatedInTheFutureEachKeepEveryTrack) {
    Cli one, two;
    const std::vector<std::string> library = MakeLibrary(one, "lib", 12, 3.0);
    const std::string cache = CacheOf(one);
    fs::create_directories(cache);
    fs::create_directories(two.config);
    fs::create_directory_symlink(one.config + "/.cache", two.config + "/.cache");  // one cache for both
    std::vector<std::string> future;
    for (const char* hash : {"00000000000000000000000000000001", "00000000000000000000000000000002"}) {
        future.push_back(cache + "/" + hash + ".mp3");
        fixtures::WriteBytes(future.back(), "");
        fs::resize_file(future.back(), 1ull << 30);  // sparse: a gigabyte each by its size alone
        fs::last_write_time(future.back(), fs::file_time_type::clock::now() + std::chrono::hours(24 * 365));
    }
    // An hour old and used by no build: it goes before the builds' own
    // entries, and only after those from the future.
    const std::string hourOld = cache + "/00000000000000000000000000000003.mp3";
    fixtures::WriteBytes(hourOld, std::string(1 << 20, 'x'));
    fs::last_write_time(hourOld, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const std::vector<std::string> args = {"--convert", "--use-file-names", one.dir.Join("lib")};
    std::vector<std::string> argsOne = {"--game-folder", one.game}, argsTwo = {"--game-folder", two.game};
    argsOne.insert(argsOne.end(), args.begin(), args.end());
    argsTwo.insert(argsTwo.end(), args.begin(), args.end());
    auto first = fixtures::StartCli(one, argsOne, "first");
    auto second = fixtures::StartCli(two, argsTwo, "second");
    ASSERT_TRUE(first->Started() && second->Started());
    const std::optional<Outcome> firstDone = first->WaitFor(120), secondDone = second->WaitFor(120);
    ASSERT_TRUE(firstDone && secondDone);
    for (const auto& [cli, done] : {std::pair{&one, &*firstDone}, std::pair{&two, &*secondDone}}) {
        EXPECT_EQ(done->status, 0) << done->out << done->err;
        EXPECT_EQ(Listed(*cli), 12u) << done->out;
        const std::string playlist = fixtures::ReadBytes(cli->music + "/inflight.m3u");
        for (size_t i = 0; i < library.size(); ++i) {
            char name[48];
            std::snprintf(name, sizeof name, "HVRFileG%05zu.mp3", i);
            EXPECT_TRUE(Contains(playlist, "#EXTINF:3," + std::string(1, char('a' + i)) + "\r\n" + name + "\r\n"));
            EXPECT_TRUE(convertfixtures::IsConvertedCopyOf(cli->music + "/" + name, library[i], 256, 40));
        }
    }
    // The last build to end trims when no other runs; a third, alone, surely does.
    const Outcome third = one.Run(argsOne);
    ASSERT_EQ(third.status, 0) << third.err;
    // Two gigabytes is the cap: one entry from the future is enough to go.
    EXPECT_FALSE(fs::exists(future[0]));
    EXPECT_TRUE(fs::exists(future[1]));
    EXPECT_TRUE(fs::exists(hourOld));
    EXPECT_EQ(Entries(cache).size(), 12u + 2u);
}

}  // namespace
