#pragma once
// Measures a build's tracks' loudness on every core, ahead of the build
// loop, as ConversionAhead converts them: every track is known from the
// start, the workers take them in list order and the build takes each
// measurement out in that order, so its lines keep the list's order.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "convert/LoudnessCache.h"
#include "convert/TrackLoudness.h"

namespace harvola {

class LoudnessAhead {
public:
    // Starts up to workers threads measuring paths, each taken from cache
    // when it holds it and kept there when measured (cache may be null).
    // A measurement under way ends as stopped once a stop signal came or
    // cancelled says so. With handedIn, the workers measure only the tracks
    // HandIn gave them, so a track the build leaves out is not measured.
    LoudnessAhead(std::vector<std::string> paths, size_t workers, LoudnessCache* cache,
                  std::function<bool()> cancelled = {}, bool handedIn = false);
    // Stops the measurements under way and waits for the workers.
    ~LoudnessAhead();
    LoudnessAhead(const LoudnessAhead&) = delete;
    LoudnessAhead& operator=(const LoudnessAhead&) = delete;

    // The loudness of the track at index, waiting for it if need be, with
    // whileWaiting called about every 50 ms meanwhile; once per index. With
    // no worker, it is measured here.
    [[nodiscard]] LoudnessResult Take(size_t index, const std::function<void()>& whileWaiting = {});
    // Hands the track at index to the workers, in list order from any one
    // thread; measure false passes it over. Tracks skipped over are passed
    // over too. One passed over is measured by Take, if it is taken after all.
    void HandIn(size_t index, bool measure);
    // The same without taking it out, for a conversion that needs it; from any thread.
    [[nodiscard]] LoudnessResult Peek(size_t index);
    // The measurements made so far, and those taken from the cache.
    [[nodiscard]] size_t Measured();
    [[nodiscard]] size_t FromCache() const { return fromCache_; }
    [[nodiscard]] size_t Workers() const { return workers_.size(); }
    [[nodiscard]] size_t Tracks() const { return paths_.size(); }

    // An MP3 is measured as libmpg123 decodes it, any other format through FFmpeg.
    [[nodiscard]] static LoudnessDecoder DecoderFor(const std::string& path);

private:
    void Work();
    [[nodiscard]] bool StopAsked() const;
    [[nodiscard]] LoudnessResult Measure(size_t index);

    const std::vector<std::string> paths_;
    LoudnessCache* const cache_;
    const std::function<bool()> cancelled_;
    std::mutex mutex_;
    std::condition_variable finished_;
    std::condition_variable handedIn_;
    std::vector<std::optional<LoudnessResult>> results_;
    std::vector<bool> passedOver_;
    const bool gated_;
    size_t handed_ = 0;  // with gated_: the tracks handed in or passed over
    size_t next_ = 0;  // the next index a worker takes
    size_t measured_ = 0;
    std::atomic<size_t> fromCache_ = 0;
    std::atomic<bool> stopping_ = false;
    std::string threadFailure_;
    std::vector<std::thread> workers_;  // last: they start once everything above is ready
};

}  // namespace harvola
