// Measuring the loudness of N CBR MP3s of 4 minutes (pink noise with a tone,
// each at its own level, made by ffmpeg and lame once per run) on all cores,
// against FFmpeg's ebur128 filter with true peak, as many at a time
// (xargs -P). Also: decoding alone, and what true peak costs the meter over
// the sample peak on one track's samples in memory.
//
//     bench_loudness [TRACKS [PROCESSES]]
#include <ebur128.h>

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

void Run(const std::vector<std::string>& args) {
    int status = -1;
    fixtures::TimedRun(args, &status);
    if (status != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", args[0].c_str(), status);
        std::exit(1);
    }
}

// One signal, encoded N times at levels 2 dB apart by lame's --scale.
std::vector<std::string> MakeLibrary(const fixtures::TempDir& dir, int tracks, int processes) {
    const std::string wav = dir.Join("signal.wav");
    const std::string d = std::to_string(kSeconds);
    Run({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
         "anoisesrc=d=" + d + ":c=pink:r=44100:a=0.3:s=5", "-f", "lavfi", "-i", "sine=f=330:d=" + d + ":r=44100",
         "-filter_complex", "[0][1]amix=inputs=2:normalize=0,alimiter=limit=0.9:level=0", "-ac", "2", "-c:a",
         "pcm_s16le", wav});
    std::string list;
    std::vector<std::string> paths;
    for (int i = 0; i < tracks; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%03d.mp3", i);
        paths.push_back(dir.Join(name));
        char scale[16];
        std::snprintf(scale, sizeof scale, "%.3f", std::pow(10.0, -2.0 * (i % 10) / 20));
        list += std::string(scale) + " " + paths.back() + " " + wav + "\n";
    }
    // Each line: scale, the MP3, the signal.
    Run({"sh", "-c",
         "printf '%s' \"$1\" | xargs -P " + std::to_string(processes) +
             " -L 1 sh -c 'lame --silent -b 192 --scale \"$0\" \"$2\" \"$1\"'",
         "sh", list});
    fs::remove(wav);
    return paths;
}

// The tracks shared among threads, a track at a time.
enum class Work { TruePeak, SamplePeak, DecodeOnly };

double MeasureAll(const std::vector<std::string>& paths, int threads, Work work) {
    std::atomic<size_t> next{0};
    std::atomic<int> failures{0};
    const double start = Now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (size_t i = next++; i < paths.size(); i = next++) {
                if (work == Work::DecodeOnly) {
                    const auto run = harvola::DecodeMp3(paths[i], [](int, int, const float*, size_t) { return true; },
                                                        {});
                    if (run.result != harvola::Mp3Samples::Result::End) ++failures;
                } else {
                    const LoudnessResult result = harvola::MeasureTrackLoudness(
                        paths[i], harvola::LoudnessDecoder::Mpg123, {},
                        work == Work::TruePeak ? harvola::PeakMetering::TruePeak : harvola::PeakMetering::SamplePeak);
                    if (!std::holds_alternative<harvola::TrackLoudness>(result)) ++failures;
                }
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

double FfmpegAll(const fixtures::TempDir& dir, int processes) {
    const double start = Now();
    Run({"sh", "-c",
         "cd \"$1\" && ls *.mp3 | xargs -P " + std::to_string(processes) +
             " -I{} ffmpeg -nostdin -nostats -v error -i {} -af ebur128=peak=true:framelog=verbose -f null -",
         "sh", dir.Path()});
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

void TruePeakCost(const std::string& path) {
    std::vector<float> samples;
    const auto run = harvola::DecodeMp3(
        path,
        [&](int, int, const float* s, size_t frames) {
            samples.insert(samples.end(), s, s + 2 * frames);
            return true;
        },
        {});
    if (run.result != harvola::Mp3Samples::Result::End) std::exit(1);
    double integrated = 1e9, sample = 1e9, truePeak = 1e9;
    for (int round = 0; round < 3; ++round) {
        integrated = std::min(integrated, MeterSeconds(samples, EBUR128_MODE_I));
        sample = std::min(sample, MeterSeconds(samples, EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK));
        truePeak = std::min(truePeak, MeterSeconds(samples, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    }
    std::printf("meter alone, one 4-minute track in memory, one core:\n"
                "  integrated %.3f s, with sample peak %.3f s, with true peak %.3f s (true peak / sample peak %.2f)\n",
                integrated, sample, truePeak, truePeak / sample);
}

}  // namespace

int main(int argc, char** argv) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int tracks = argc > 1 ? std::atoi(argv[1]) : 24;
    const int processes = argc > 2 ? std::atoi(argv[2]) : cores;
    fixtures::TempDir dir;
    std::printf("making %d CBR MP3s of %d s ...\n", tracks, kSeconds);
    std::fflush(stdout);
    const std::vector<std::string> paths = MakeLibrary(dir, tracks, processes);
    double ours = 1e9, samplePeak = 1e9, decode = 1e9, ffmpeg = 1e9;
    for (int round = 0; round < 3; ++round) {  // best of three, taking turns: the machine is shared
        ours = std::min(ours, MeasureAll(paths, processes, Work::TruePeak));
        samplePeak = std::min(samplePeak, MeasureAll(paths, processes, Work::SamplePeak));
        decode = std::min(decode, MeasureAll(paths, processes, Work::DecodeOnly));
        ffmpeg = std::min(ffmpeg, FfmpegAll(dir, processes));
    }
    std::printf("%d tracks of %d s, %d at a time (%d cores):\n", tracks, kSeconds, processes, cores);
    std::printf("  ffmpeg -af ebur128=peak=true  %7.2f s\n", ffmpeg);
    std::printf("  MeasureTrackLoudness          %7.2f s   ratio %.2f\n", ours, ours / ffmpeg);
    std::printf("  ... sample peak only          %7.2f s   ratio %.2f\n", samplePeak, samplePeak / ffmpeg);
    std::printf("  of which decoding (libmpg123) %7.2f s   share %.2f\n", decode, decode / ours);
    TruePeakCost(paths.front());
    return 0;
}
