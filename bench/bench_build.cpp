// harvola-build against a plain `cp` of the same tagged files, and against
// `cp` followed by `sync` (a build waits until its copies are on disk, so that
// is the fair baseline), all timed in the same run on a warm page cache, best
// of nine (a shared virtual machine is noisy); prints the ratios. Every
// figure is taken twice, pinned to two of the processors this process may
// use and on all of them, each against its own baselines. Four libraries: 200 tracks of about 5 MB and
// 1,000 small tracks with small and with large tags, and without the Info
// frame that spares walking their frames. A fifth library, 200 tracks of
// about 5 MB with 60 KB of cover art, also prints the CPU time (user +
// system) of both children beside the wall time, against targets.
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildCost.h"
#include "support/Fixtures.h"
#include "support/Process.h"

namespace fs = std::filesystem;

namespace {

// The processors the runs are kept to; children inherit the mask.
struct Cores {
    const char* label;
    cpu_set_t set;
};

// Two of the processors this process may use, then all of them, as the
// mask stood when the benchmark started.
const std::vector<Cores>& CoreSets() {
    static const std::vector<Cores> sets = [] {
        cpu_set_t all;
        CPU_ZERO(&all);
        if (sched_getaffinity(0, sizeof all, &all) != 0) return std::vector<Cores>{};
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &two);
                ++taken;
            }
        }
        return std::vector<Cores>{{"on two cores", two}, {"on all cores", all}};
    }();
    return sets;
}

void KeepTo(const Cores& cores) {
    if (sched_setaffinity(0, sizeof cores.set, &cores.set) != 0) {
        std::perror("sched_setaffinity");
        std::exit(1);
    }
}

using bench::Cost;
using bench::Measure;

// A picture frame holding bytes of something shaped like a JPEG, as a tagger
// writes cover art.
std::string CoverArtFrame(size_t bytes) {
    std::string picture = "\xFF\xD8\xFF\xE0";
    picture.reserve(bytes);
    uint32_t state = 12345;
    while (picture.size() + 2 < bytes) {
        state = state * 1103515245u + 12345u;
        picture.push_back(static_cast<char>(state >> 16));
    }
    picture += "\xFF\xD9";
    std::string body;
    body += '\0';  // Latin-1 description
    body += std::string("image/jpeg") + '\0';
    body += '\x03';  // front cover
    body += '\0';    // empty description
    body += picture;
    return fixtures::Id3v2Frame("APIC", body, 3);
}

struct Library {
    const char* label;
    size_t count;
    size_t targetBytes;
    size_t tagRoom;      // padding in the tag
    size_t coverBytes;   // 0: no picture frame
    bool showCpu;
    bool infoFrame = true;  // without one, every frame of the stream is walked
    bool durableTargets = false;  // print the targets against cp + sync
};

void PrintRatios(const char* label, const char* baseline, const Cost& base, const Cost& build, double wallTarget,
                 double cpuTarget) {
    std::printf("%-26s   wall %-9s %7.3f s   harvola-build %7.3f s   ratio %5.2f", label, baseline, base.wall,
                build.wall, build.wall / base.wall);
    if (wallTarget > 0) std::printf(" (target <= %.2f)", wallTarget);
    std::printf("\n%-26s   CPU  %-9s %7.3f s   harvola-build %7.3f s   ratio %5.2f", "", baseline, base.cpu, build.cpu,
                build.cpu / base.cpu);
    if (cpuTarget > 0) std::printf(" (target <= %.2f)", cpuTarget);
    std::printf("\n");
}

// The best of nine rounds of cp, the build and cp + sync, in that order.
std::array<Cost, 3> BestOfNine(const std::vector<std::string>& cp, const std::vector<std::string>& cpSync,
                               const std::string& copies, const std::string& game, const std::string& source,
                               const std::string& tool) {
    std::array<Cost, 3> best;
    for (int round = 0; round < 9; ++round) {
        // Both start from an empty destination with nothing left to write
        // back: removing the last round's copies and flushing what earlier
        // runs wrote are part of neither measurement.
        fs::remove_all(copies);
        fs::create_directories(copies);
        sync();
        Cost copy = Measure(cp);
        fs::remove_all(game + "/res");
        sync();
        Cost build = Measure({tool, "--game-folder", game, "--max-size-mb", "512", source});
        fs::remove_all(copies);
        fs::create_directories(copies);
        sync();
        Cost durableCopy = Measure(cpSync);
        for (auto [slot, cost] : {std::pair{0, copy}, std::pair{1, build}, std::pair{2, durableCopy}}) {
            best[slot].wall = std::min(best[slot].wall, cost.wall);
            best[slot].cpu = std::min(best[slot].cpu, cost.cpu);
        }
    }
    return best;
}

void Measure(const Library& library, const std::string& tool) {
    fixtures::TempDir dir;
    // One real encoder output of the wanted size (128 kbit/s is 16,000 bytes a
    // second), with the Info frame LAME writes, copied under every track's name.
    const double seconds = static_cast<double>(library.targetBytes) / 16000.0;
    std::vector<std::string> encoding = {"-b", "128"};
    if (!library.infoFrame) encoding.push_back("-t");
    std::string audio = fixtures::ReadBytes(fixtures::EncodeMp3(dir, "seed.mp3", seconds, encoding));
    const std::string source = dir.Join("library");
    fs::create_directories(source);
    std::vector<std::string> files;
    for (size_t i = 0; i < library.count; ++i) {
        std::string path = source + "/" + std::to_string(1000 + i) + " Track.mp3";
        fixtures::WriteBytes(path, audio);
        std::vector<std::string> frames = {
            fixtures::Id3v2Frame("TIT2",
                                 fixtures::TextFrameBody("Title " + std::to_string(i), fixtures::TextEncoding::Latin1),
                                 3),
            fixtures::Id3v2Frame("TPE1", fixtures::TextFrameBody("Artist", fixtures::TextEncoding::Latin1), 3)};
        if (library.coverBytes > 0) frames.push_back(CoverArtFrame(library.coverBytes));
        // A tag with tagRoom bytes of padding: 64 KiB is what cover art would take.
        fixtures::PrependBytes(path, fixtures::Id3v2TagFromFrames(frames, 3, library.tagRoom));
        fixtures::AddId3v1(path, {"Title", "", "Artist", "Album"});
        files.push_back(path);
    }
    const std::string game = dir.Join("ZAQ");
    const std::string copies = dir.Join("copies");
    fs::create_directories(game);
    std::vector<std::string> cp = {"cp"};
    cp.insert(cp.end(), files.begin(), files.end());
    cp.push_back(copies);
    std::vector<std::string> cpSync = {"sh", "-c", "cp \"$@\" && sync", "sh"};
    cpSync.insert(cpSync.end(), cp.begin() + 1, cp.end());

    for (const Cores& cores : CoreSets()) {
        KeepTo(cores);
        const std::array<Cost, 3> best = BestOfNine(cp, cpSync, copies, game, source, tool);
        const double megabytes = static_cast<double>(library.count * fs::file_size(files[0])) / 1048576.0;
        std::printf("%-26s %6zu tracks %8.1f MB, %s\n", library.label, library.count, megabytes, cores.label);
        PrintRatios("", "cp", best[0], best[1], library.showCpu ? 1.30 : 0, library.showCpu ? 1.50 : 0);
        PrintRatios("", "cp + sync", best[2], best[1], library.durableTargets ? 1.15 : 0,
                    library.durableTargets ? 1.50 : 0);
        std::fflush(stdout);
    }
}

struct UserTime {
    double wall = 1e9;
    double user = 1e9;
};

double UserSecondsOfChildren() {
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
}

// count tiny tracks (a tenth of a second each) against `cp -r` + `sync` of
// the same folder, best of three, on each set of cores; returns the build's
// user time on each, which must grow linearly with the count.
std::vector<double> MeasureTiny(size_t count, const std::string& tool) {
    fixtures::TempDir dir;
    const std::string audio = fixtures::ReadBytes(fixtures::EncodeMp3(dir, "seed.mp3", 0.1, {"-b", "128"}));
    const std::string source = dir.Join("library");
    fs::create_directories(source);
    for (size_t i = 0; i < count; ++i) fixtures::WriteBytes(source + "/" + std::to_string(100000 + i) + ".mp3", audio);
    const std::string game = dir.Join("ZAQ");
    const std::string copies = dir.Join("copies");
    fs::create_directories(game);
    std::vector<double> users;
    for (const Cores& cores : CoreSets()) {
        KeepTo(cores);
        UserTime copy;
        UserTime build;
        for (int round = 0; round < 3; ++round) {
            fs::remove_all(copies);
            sync();
            double before = UserSecondsOfChildren();
            int status = -1;
            const double copyWall =
                fixtures::TimedRun({"sh", "-c", "cp -r \"$0\" \"$1\" && sync", source, copies}, &status);
            copy = {std::min(copy.wall, copyWall), std::min(copy.user, UserSecondsOfChildren() - before)};
            fs::remove_all(game + "/res");
            sync();
            before = UserSecondsOfChildren();
            const double buildWall = fixtures::TimedRun({tool, "--game-folder", game, source}, &status);
            if (status != 0) {
                std::fprintf(stderr, "%s failed\n", tool.c_str());
                std::exit(1);
            }
            build = {std::min(build.wall, buildWall), std::min(build.user, UserSecondsOfChildren() - before)};
        }
        std::printf("%-26s %6zu tracks, %s\n", "tiny tracks", count, cores.label);
        std::printf("%-26s   wall cp -r + sync %7.3f s   harvola-build %7.3f s   ratio %5.2f (target <= 2.00)\n", "",
                    copy.wall, build.wall, build.wall / copy.wall);
        std::printf("%-26s   user harvola-build %7.3f s\n", "", build.user);
        std::fflush(stdout);
        users.push_back(build.user);
    }
    return users;
}

}  // namespace

// An argument names another harvola-build to measure, an earlier one say;
// a second one, "tiny", measures the tiny-track libraries alone, "files"
// the others alone.
int main(int argc, char* argv[]) {
    const std::string tool = argc > 1 ? argv[1] : std::string(HARVOLA_BIN_DIR) + "/harvola-build";
    const std::string only = argc > 2 ? argv[2] : "";
    if (only != "tiny") {
        Measure({"5 MB, 64 KiB tags", 200, 5 * 1048576, 64 * 1024, 0, false}, tool);
        Measure({"200 KB, 64 KiB tags", 1000, 200 * 1024, 64 * 1024, 0, false}, tool);
        Measure({"200 KB, 1 KiB tags", 1000, 200 * 1024, 1024, 0, false, true, true}, tool);
        Measure({"200 KB, no Info frame", 1000, 200 * 1024, 1024, 0, false, false}, tool);
        Measure({"5 MB, 60 KB cover art", 200, 5 * 1048576, 1024, 60 * 1000, true, true, true}, tool);
    }
    if (only == "files") return 0;
    const std::vector<double> user10k = MeasureTiny(10000, tool);
    MeasureTiny(20000, tool);
    const std::vector<double> user50k = MeasureTiny(50000, tool);
    const std::vector<Cores>& sets = CoreSets();
    for (size_t i = 0; i < sets.size() && i < user10k.size() && i < user50k.size(); ++i) {
        std::printf("tiny tracks, %s: user time of 50,000 against 10,000: %.2f (target <= 5.50)\n", sets[i].label,
                    user50k[i] / user10k[i]);
    }
    return 0;
}
