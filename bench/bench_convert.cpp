// harvola-build --convert over 40 FLAC tracks of three minutes (a tone with
// noise, made by ffmpeg once per run), measured in the same run against:
//   1. a cold build (empty cache) against ffmpeg converting each track to a
//      256 kbit/s MP3 with libmp3lame, two at a time (xargs -P 2): wall and
//      CPU time (user + system of every process) and their ratios;
//   2. a warm rebuild (every track in the cache) against a plain copy build
//      of the same MP3s (harvola-build without --convert over them);
//   3. what checking the cache's entries costs on that warm rebuild: each
//      entry opened and its trailer read, with against without reading it
//      whole for its digest, here in this process;
//   4. the warm rebuild of 8,000 one-second FLACs against a copy build of
//      their 8,000 MP3s: a lookup is one open, whatever the cache holds.
// Best of a few rounds each, both sides taking turns: a shared virtual
// machine is noisy. The converted copies go to a cache in the temporary
// folder (XDG_CACHE_HOME).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildCost.h"
#include "convert/CacheEntryFormat.h"
#include "convert/CacheNames.h"
#include "platform/Folder.h"
#include "support/Fixtures.h"
#include "support/Process.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTracks = 40;
constexpr int kSeconds = 180;
constexpr int kManyTracks = 8000;  // of one second each

using bench::Cost;
using bench::Measure;

void KeepBest(Cost& best, const Cost& cost) {
    best.wall = std::min(best.wall, cost.wall);
    best.cpu = std::min(best.cpu, cost.cpu);
}

// Track i: a tone of its own pitch in pink noise, stereo, 44.1 kHz, 16 bits.
void MakeFlacLibrary(const std::string& folder) {
    fs::create_directories(folder);
    for (int i = 0; i < kTracks; ++i) {
        const std::string duration = std::to_string(kSeconds);
        const std::string tone =
            "sine=frequency=" + std::to_string(220 + 20 * i) + ":sample_rate=44100:duration=" + duration;
        const std::string noise = "anoisesrc=color=pink:amplitude=0.08:sample_rate=44100:seed=" +
                                  std::to_string(i + 1) + ":duration=" + duration;
        char name[32];
        std::snprintf(name, sizeof name, "/%02d Track.flac", i + 1);
        Measure({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", tone, "-f", "lavfi", "-i", noise,
             "-filter_complex", "[0][1]amix=inputs=2:normalize=0,volume=0.8", "-ac", "2", "-sample_fmt", "s16",
             "-c:a", "flac", folder + name});
    }
}

// Other work on the machine takes its share of the cores from both sides.
void PrintLoad(const char* when) {
    std::string load = fixtures::ReadBytes("/proc/loadavg");
    std::printf("load average %s: %s", when, load.c_str());
}

void Fresh(const std::string& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

void PrintRatio(const char* label, const char* baseline, const Cost& base, const Cost& build, double wallTarget,
                double cpuTarget) {
    std::printf("%s\n", label);
    std::printf("  wall  %-22s %8.2f s   harvola-build %8.2f s   ratio %5.2f", baseline, base.wall, build.wall,
                build.wall / base.wall);
    if (wallTarget > 0) std::printf(" (target <= %.2f)", wallTarget);
    std::printf("\n  CPU   %-22s %8.2f s   harvola-build %8.2f s   ratio %5.2f", baseline, base.cpu, build.cpu,
                build.cpu / base.cpu);
    if (cpuTarget > 0) std::printf(" (target <= %.2f)", cpuTarget);
    std::printf("\n");
    std::fflush(stdout);
}

// The folders of one run; the converted copies go to cache (XDG_CACHE_HOME).
struct Folders {
    fixtures::TempDir dir;
    std::string flacs = dir.Join("flac");
    std::string cache = dir.Join("cache");
    std::string game = dir.Join("ZAQ");
    std::string ffmpegOut = dir.Join("ffmpeg");
};

void MeasureColdBuild(const std::string& tool, const Folders& run) {
    const std::vector<std::string> convertBuild = {tool, "--game-folder", run.game, "--convert", run.flacs};
    // Each FLAC file to a 256 kbit/s MP3 of the same name, two at a time.
    const std::vector<std::string> ffmpegPairs = {
        "sh", "-c",
        "cd \"$1\" && ls *.flac | xargs -P 2 -I{} ffmpeg -v error -nostdin -y -i {} -c:a libmp3lame -b:a 256k "
        "\"$2\"/{}.mp3",
        "sh", run.flacs, run.ffmpegOut};
    Cost cold, ffmpeg;
    for (int round = 0; round < 2; ++round) {
        // Each starts with nothing converted and nothing left to write back.
        Fresh(run.ffmpegOut);
        sync();
        KeepBest(ffmpeg, Measure(ffmpegPairs));
        fs::remove_all(run.cache);
        fs::remove_all(run.game + "/res");
        sync();
        KeepBest(cold, Measure(convertBuild));
    }
    PrintRatio("1. cold build with --convert (empty cache)", "ffmpeg, 2 at a time", ffmpeg, cold, 1.0, 1.1);
}

// After a cold build: its copies, as a library of MP3s for a build that copies.
Cost MeasureWarmRebuild(const std::string& tool, const Folders& run) {
    const std::string mp3s = run.dir.Join("mp3");
    fs::create_directories(mp3s);
    for (const auto& entry : fs::directory_iterator(run.game + "/res/Sound/Music")) {
        if (entry.path().extension() != ".mp3") continue;
        fs::copy_file(entry.path(), mp3s + "/" + entry.path().filename().string());
    }
    const std::vector<std::string> convertBuild = {tool, "--game-folder", run.game, "--convert", run.flacs};
    const std::vector<std::string> copyBuild = {tool, "--game-folder", run.game, mp3s};
    Cost warm, copy;
    for (int round = 0; round < 5; ++round) {
        fs::remove_all(run.game + "/res");
        sync();
        KeepBest(copy, Measure(copyBuild));
        fs::remove_all(run.game + "/res");
        sync();
        KeepBest(warm, Measure(convertBuild));
    }
    PrintRatio("2. warm rebuild with --convert (every track in the cache)", "copy build of the MP3s", copy, warm, 1.3,
               0);
    return warm;
}

// Opens the entry name and reads its trailer or, with digest, checks it
// whole. A failed check ends the benchmark.
void CheckEntry(const harvola::platform::Folder& folder, const std::string& name, bool digest) {
    using harvola::platform::File;
    harvola::platform::Result<File> file = folder.OpenFile(name, File::Mode::Read, File::Buffering::Direct);
    char trailer[harvola::kEntryTrailerSize];
    std::string reason;
    const uint64_t size = file ? file->Size() : 0;
    bool whole = false;
    if (file && digest) {
        const std::expected<harvola::EntryContents, std::string> checked = harvola::CheckEntry(*file, name.substr(0, 32));
        whole = checked.has_value();
        if (!checked) reason = checked.error();
    } else if (file) {
        whole = file->ReadAt(size - sizeof trailer, trailer, sizeof trailer);
    }
    if (!whole) {
        std::fprintf(stderr, "the entry %s does not check: %s\n", name.c_str(), reason.c_str());
        std::exit(1);
    }
}

// Every entry of the cache checked, spread over threads as the build
// spreads its tracks over its workers: best of a few rounds, in seconds.
double CheckEntries(const std::string& cache, bool digest, unsigned threads) {
    harvola::platform::Result<harvola::platform::Folder> folder = harvola::platform::Folder::Open(cache);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(cache)) {
        const std::string name = entry.path().filename().string();
        if (harvola::IsEntryName(name)) names.push_back(name);
    }
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                for (size_t i = t; i < names.size(); i += threads) CheckEntry(*folder, names[i], digest);
            });
        }
        for (std::thread& worker : workers) worker.join();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// 3. Measured against the warm rebuild's own figures.
void MeasureDigest(const Folders& run, const Cost& warm) {
    const std::string cache = run.cache + "/harvola/converted";
    double megabytes = 0;
    for (const auto& entry : fs::directory_iterator(cache)) megabytes += double(entry.file_size()) / 1048576.0;
    std::printf("3. checking the %d entries (%.1f MB) in this process, trailer only against the digest too\n", kTracks,
                megabytes);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (const unsigned threads : {1u, cores}) {
        const double without = CheckEntries(cache, false, threads);
        const double with = CheckEntries(cache, true, threads);
        std::printf("  %2u thread%s  trailer only %7.4f s   with the digest %7.4f s   the digest %7.4f s: %4.1f%% of "
                    "the warm rebuild's wall time\n",
                    threads, threads == 1 ? " " : "s", without, with, with - without, 100 * (with - without) / warm.wall);
    }
    std::printf("  (the build checks its entries on its %u workers)\n", cores);
    std::fflush(stdout);
}

// 4. One FLAC made by ffmpeg, copied to kManyTracks names; a cold build fills
// the cache, and its copies are the MP3 library of the copy build.
void MeasureManyTracks(const std::string& tool, const Folders& run) {
    const std::string flacs = run.dir.Join("many"), mp3s = run.dir.Join("many-mp3"), game = run.dir.Join("ZAQ-many");
    fs::create_directories(flacs);
    fs::create_directories(game);
    const std::string first = flacs + "/0000.flac";
    Measure({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
             "sine=frequency=440:sample_rate=44100:duration=1", "-ac", "2", "-sample_fmt", "s16", "-c:a", "flac",
             first});
    for (int i = 1; i < kManyTracks; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/%04d.flac", i);
        fs::copy_file(first, flacs + name);
    }
    const std::vector<std::string> convertBuild = {tool, "--game-folder", game, "--convert", flacs};
    const Cost cold = Measure(convertBuild);
    fs::create_directories(mp3s);
    for (const auto& entry : fs::directory_iterator(game + "/res/Sound/Music")) {
        if (entry.path().extension() == ".mp3") fs::copy_file(entry.path(), mp3s + "/" + entry.path().filename().string());
    }
    const std::vector<std::string> copyBuild = {tool, "--game-folder", game, mp3s};
    Cost warm, copy;
    for (int round = 0; round < 3; ++round) {
        fs::remove_all(game + "/res");
        sync();
        KeepBest(copy, Measure(copyBuild));
        fs::remove_all(game + "/res");
        sync();
        KeepBest(warm, Measure(convertBuild));
    }
    std::printf("4. %d one-second FLACs (cold build %.2f s wall)\n", kManyTracks, cold.wall);
    PrintRatio("   warm rebuild with --convert (every track in the cache)", "copy build of the MP3s", copy, warm, 1.3,
               0);
}

double MegabytesIn(const std::string& folder) {
    double bytes = 0;
    for (const auto& entry : fs::directory_iterator(folder)) bytes += double(entry.file_size());
    return bytes / 1048576.0;
}

}  // namespace

// An argument names another harvola-build to measure, an earlier one say.
int main(int argc, char* argv[]) {
    const std::string tool = argc > 1 ? argv[1] : std::string(HARVOLA_BIN_DIR) + "/harvola-build";
    const Folders run;
    setenv("XDG_CACHE_HOME", run.cache.c_str(), 1);
    MakeFlacLibrary(run.flacs);
    fs::create_directories(run.game);
    std::printf("%d FLAC tracks of %d s, %.1f MB; %u cores\n", kTracks, kSeconds, MegabytesIn(run.flacs),
                std::thread::hardware_concurrency());
    PrintLoad("before");
    MeasureColdBuild(tool, run);
    const Cost warm = MeasureWarmRebuild(tool, run);
    MeasureDigest(run, warm);
    MeasureManyTracks(tool, run);
    PrintLoad("after");
    return 0;
}
