// Shuffle speed of the track list: 10k, 100k and 1M tracks, against
// std::shuffle of the same paths as a baseline measured in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "log/LineListControl.h"
#include "log/LogSwitches.h"
#include "log/StatusLog.h"
#include "platform/Clock.h"
#include "tracks/TrackList.h"
#include "tracks/TrackRandomizer.h"

using namespace harvola;

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
    std::printf("%10s %12s %14s %8s\n", "tracks", "shuffle s", "std::shuffle s", "ratio");
    for (size_t count : {size_t{10'000}, size_t{100'000}, size_t{1'000'000}}) {
        std::vector<std::string> paths;
        paths.reserve(count);
        for (size_t i = 0; i < count; ++i) paths.push_back("/home/player/Music/Album " + std::to_string(i / 12) +
                                                           "/" + std::to_string(i % 12) + " Track.mp3");
        DiscardedLines box, status;
        LogSwitches switches;  // neither saved nor debug lines
        StatusLog log(switches, status, "unused.log");
        TrackList tracks(box);
        for (const std::string& p : paths) tracks.Append(p);
        platform::SystemClock clock;

        auto start = std::chrono::steady_clock::now();
        RandomizeTracks(tracks, log, switches, clock);
        double ours = Seconds(std::chrono::steady_clock::now() - start);

        // Baseline: the same reordering work without clock or list boxes.
        std::vector<std::string> copy = paths;
        start = std::chrono::steady_clock::now();
        std::shuffle(copy.begin(), copy.end(), std::mt19937(42));
        std::vector<std::string> moved;
        moved.reserve(copy.size());
        for (auto& p : copy) moved.push_back(std::move(p));
        double baseline = Seconds(std::chrono::steady_clock::now() - start);

        std::printf("%10zu %12.4f %14.4f %8.2f\n", count, ours, baseline, ours / baseline);
    }
    return 0;
}
