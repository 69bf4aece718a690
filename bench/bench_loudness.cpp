// harvola-build --even-loudness over N CBR MP3s of 4 minutes (pink noise
// with a tone, each track at its own level, 2 dB apart over 18 dB, made by
// ffmpeg and lame once per run), measured in the same run against what a
// player would do by hand today, as many processes as cores (xargs -P):
//   1. cold (nothing measured yet): the build against copying the files and
//      running `mp3gain -r -k -c -s s -q` on the copies;
//   2. measuring alone: the cold build's time over a plain build of the same
//      files, against `loudgain -k -q` on copies of them;
//   3. warm rebuild (every measurement in the cache) against a plain build.
// Each on 2 pinned cores (taskset, both sides) and on all cores. Then, in
// this process: libebur128 with true peak against FFmpeg's ebur128 filter,
// and what true peak costs the meter over the sample peak.
//
//     bench_loudness [TRACKS [HARVOLA_BUILD]]
#include <ebur128.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "convert/Mp3Samples.h"
#include "convert/TrackLoudness.h"
#include "support/Fixtures.h"
#include "support/Process.h"

namespace fs = std::filesystem;
using harvola::LoudnessResult;

namespace {

constexpr int kSeconds = 240;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Wall seconds of a run; a failed run ends the benchmark.
double Run(const std::vector<std::string>& args) {
    int status = -1;
    const double seconds = fixtures::TimedRun(args, &status);
    if (status != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", args[0].c_str(), status);
        std::exit(1);
    }
    return seconds;
}

double Shell(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"sh", "-c", script, "sh"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv);
}

// One signal, encoded N times at levels 2 dB apart by lame's --scale.
std::vector<std::string> MakeLibrary(const std::string& folder, int tracks, int processes) {
    fs::create_directories(folder);
    const std::string wav = folder + "/signal.wav";
    const std::string d = std::to_string(kSeconds);
    Run({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
         "anoisesrc=d=" + d + ":c=pink:r=44100:a=0.3:s=5", "-f", "lavfi", "-i", "sine=f=330:d=" + d + ":r=44100",
         "-filter_complex", "[0][1]amix=inputs=2:normalize=0,alimiter=limit=0.9:level=0", "-ac", "2", "-c:a",
         "pcm_s16le", wav});
    std::string list;
    std::vector<std::string> paths;
    for (int i = 0; i < tracks; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/%03d.mp3", i);
        paths.push_back(folder + name);
        char scale[16];
        std::snprintf(scale, sizeof scale, "%.3f", std::pow(10.0, -2.0 * (i % 10) / 20));
        list += std::string(scale) + " " + paths.back() + " " + wav + "\n";
    }
    // Each line: scale, the MP3, the signal.
    Shell("printf '%s' \"$1\" | xargs -P " + std::to_string(processes) +
              " -L 1 sh -c 'lame --silent -b 128 --scale \"$0\" \"$2\" \"$1\"'",
          {list});
    fs::remove(wav);
    return paths;
}

struct Folders {
    fixtures::TempDir dir;
    std::string library = dir.Join("library");
    std::string cache = dir.Join("cache");  // XDG_CACHE_HOME of every build
    std::string evenGame = dir.Join("even");
    std::string plainGame = dir.Join("plain");
    std::string copies = dir.Join("copies");
};

void Fresh(const std::string& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

struct Figures {
    double cold = 1e9, plain = 1e9, mp3gain = 1e9, loudgain = 1e9, warm = 1e9;
};

// One round of every side; pin is empty or taskset's prefix.
void Round(const Folders& run, const std::string& tool, const std::vector<std::string>& pin, int processes,
           Figures& best) {
    const auto with = [&](std::vector<std::string> args) {
        args.insert(args.begin(), pin.begin(), pin.end());
        return args;
    };
    const std::vector<std::string> even = with({tool, "--even-loudness", "--game-folder", run.evenGame, run.library});
    const std::vector<std::string> plain = with({tool, "--game-folder", run.plainGame, run.library});
    const std::string xargs = "xargs -P " + std::to_string(processes) + " -n 1 ";
    const std::string taskset = pin.empty() ? std::string() : "taskset -c 0,1 ";

    fs::remove_all(run.cache);
    Fresh(run.evenGame);
    sync();
    best.cold = std::min(best.cold, Run(even));
    Fresh(run.plainGame);
    sync();
    best.plain = std::min(best.plain, Run(plain));

    Fresh(run.copies);
    sync();
    best.mp3gain = std::min(best.mp3gain, Shell(taskset + "cp \"$1\"/*.mp3 \"$2\" && cd \"$2\" && ls *.mp3 | " +
                                                    taskset + xargs + "mp3gain -r -k -c -s s -q",
                                                {run.library, run.copies}));
    // loudgain writes tags: on copies, made before the clock starts.
    Fresh(run.copies);
    Shell("cp \"$1\"/*.mp3 \"$2\"", {run.library, run.copies});
    sync();
    best.loudgain = std::min(best.loudgain,
                             Shell("cd \"$1\" && ls *.mp3 | " + taskset + xargs + "loudgain -k -q", {run.copies}));

    fs::remove_all(run.evenGame + "/res");
    sync();
    best.warm = std::min(best.warm, Run(even));
    fs::remove_all(run.plainGame + "/res");
    sync();
    best.plain = std::min(best.plain, Run(plain));
}

void PrintRatio(const char* label, const char* baseline, double base, double ours, double target) {
    std::printf("  %-36s %-28s %7.2f s   harvola-build %7.2f s   ratio %5.2f (target <= %.2f)\n", label, baseline, base,
                ours, ours / base, target);
}

void Compare(const Folders& run, const std::string& tool, bool pinned, int cores, int rounds) {
    const int processes = pinned ? 2 : cores;
    const std::vector<std::string> pin =
        pinned ? std::vector<std::string>{"taskset", "-c", "0,1"} : std::vector<std::string>{};
    Figures best;
    for (int round = 0; round < rounds; ++round) Round(run, tool, pin, processes, best);
    std::printf("%s, %d processes for the baselines (best of %d):\n",
                pinned ? "2 pinned cores (taskset -c 0,1)" : ("all " + std::to_string(cores) + " cores").c_str(),
                processes, rounds);
    PrintRatio("1. cold --even-loudness", "cp + mp3gain -r -k -c -s s", best.mp3gain, best.cold, 0.5);
    PrintRatio("2. measuring alone (cold - plain)", "loudgain -k -q", best.loudgain, best.cold - best.plain, 0.7);
    PrintRatio("3. warm rebuild --even-loudness", "plain build", best.plain, best.warm, 1.2);
    std::fflush(stdout);
}

// In this process: the tracks shared among threads, a track at a time.
double MeasureAll(const std::vector<std::string>& paths, int threads, harvola::PeakMetering peaks) {
    std::atomic<size_t> next{0};
    std::atomic<int> failures{0};
    const double start = Now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (size_t i = next++; i < paths.size(); i = next++) {
                const LoudnessResult result =
                    harvola::MeasureTrackLoudness(paths[i], harvola::LoudnessDecoder::Mpg123, {}, peaks);
                if (!std::holds_alternative<harvola::TrackLoudness>(result)) ++failures;
            }
        });
    }
    for (std::thread& thread : pool) thread.join();
    if (failures > 0) {
        std::fprintf(stderr, "%d tracks failed\n", failures.load());
        std::exit(1);
    }
    return Now() - start;
}

// Seconds libebur128 takes over samples in memory in mode.
double MeterSeconds(const std::vector<float>& samples, int mode) {
    ebur128_state* state = ebur128_init(2, 44100, mode);
    const double start = Now();
    const size_t block = 4096;
    for (size_t at = 0; at < samples.size() / 2; at += block) {
        if (ebur128_add_frames_float(state, samples.data() + 2 * at, std::min(block, samples.size() / 2 - at)) != 0) {
            std::exit(1);
        }
    }
    double lufs = 0;
    ebur128_loudness_global(state, &lufs);
    const double seconds = Now() - start;
    ebur128_destroy(&state);
    return seconds;
}

void MeterFigures(const Folders& run, const std::vector<std::string>& paths, int cores) {
    const double ours = MeasureAll(paths, cores, harvola::PeakMetering::TruePeak);
    const double samplePeak = MeasureAll(paths, cores, harvola::PeakMetering::SamplePeak);
    const double ffmpeg =
        Shell("cd \"$1\" && ls *.mp3 | xargs -P " + std::to_string(cores) +
                  " -I{} ffmpeg -nostdin -nostats -v error -i {} -af ebur128=peak=true:framelog=verbose -f null -",
              {run.library});
    std::printf("the meter in this process, all %d cores:\n", cores);
    std::printf("  ffmpeg -af ebur128=peak=true  %7.2f s\n", ffmpeg);
    std::printf("  MeasureTrackLoudness          %7.2f s   ratio %.2f\n", ours, ours / ffmpeg);
    std::printf("  ... sample peak only          %7.2f s   ratio %.2f\n", samplePeak, samplePeak / ffmpeg);
    std::vector<float> samples;
    const auto decoded = harvola::DecodeMp3(
        paths.front(),
        [&](int, int, const float* s, size_t frames) {
            samples.insert(samples.end(), s, s + 2 * frames);
            return true;
        },
        {});
    if (decoded.result != harvola::Mp3Samples::Result::End) std::exit(1);
    const double sample = MeterSeconds(samples, EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK);
    const double truePeak = MeterSeconds(samples, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    std::printf("  one track in memory, one core: with sample peak %.3f s, with true peak %.3f s (%.2f times)\n",
                sample, truePeak, truePeak / sample);
}

void PrintLoad(const char* when) { std::printf("load average %s: %s", when, fixtures::ReadBytes("/proc/loadavg").c_str()); }

}  // namespace

int main(int argc, char** argv) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int tracks = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::string tool = argc > 2 ? argv[2] : std::string(HARVOLA_BIN_DIR) + "/harvola-build";
    Folders run;
    setenv("XDG_CACHE_HOME", run.cache.c_str(), 1);
    std::printf("making %d CBR MP3s of %d s ...\n", tracks, kSeconds);
    std::fflush(stdout);
    const std::vector<std::string> paths = MakeLibrary(run.library, tracks, cores);
    PrintLoad("before");
    Compare(run, tool, true, cores, 1);
    Compare(run, tool, false, cores, 2);
    MeterFigures(run, paths, cores);
    PrintLoad("after");
    return 0;
}
