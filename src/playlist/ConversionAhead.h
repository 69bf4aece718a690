#pragma once
// Converts a build's tracks on worker threads, one per usable core unless
// open files or the system allow fewer, ahead of the build loop, as
// InspectionAhead examines them ahead of it: each track is handed in once
// its examination is known and taken out, in order, by the build, which
// logs, lists and puts in place every track itself. A copy goes into the
// cache, or under its temporary name into the music folder when the cache
// cannot be used. A track that needs no conversion is answered at once,
// without a worker; with no worker at all, Take converts on its caller's
// thread.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "convert/ConversionCache.h"
#include "playlist/BuildProgress.h"
#include "playlist/TrackConversion.h"

namespace harvola {

class ConversionAhead {
public:
    // Starts workers threads (at least one; fewer when the system refuses
    // them) converting into place with the size limit maxBytes. What place
    // names must outlive this object. A conversion under way ends as stopped
    // once a stop signal came or cancelled says so.
    ConversionAhead(ConversionPlace place, uint64_t maxBytes, size_t workers,
                    std::function<bool()> cancelled = {});
    // Stops the conversions under way (they leave nothing behind) and waits
    // for the workers.
    ~ConversionAhead();
    ConversionAhead(const ConversionAhead&) = delete;
    ConversionAhead& operator=(const ConversionAhead&) = delete;

    // Hands in the track at index, once; from any thread.
    void Submit(size_t index, ConversionFacts facts);
    // What became of the track at index, waiting for it if need be, with
    // whileWaiting called about every 50 ms meanwhile; once per submitted
    // index.
    [[nodiscard]] TrackConversion Take(size_t index, const std::function<void()>& whileWaiting = {});
    // Whether the track at index, handed in, went to the workers.
    [[nodiscard]] bool Converts(size_t index);
    // The conversions finished and those handed to the workers, so far.
    [[nodiscard]] ConversionProgress Progress();
    // How many tracks were handed in so far.
    [[nodiscard]] size_t HandedIn();

    // One worker per core.
    [[nodiscard]] static size_t DefaultWorkers();
    // The workers the system let it start: fewer than asked for when it
    // refused threads, and none when Take converts on its caller's thread.
    [[nodiscard]] size_t Workers() const { return workers_.size(); }
    // Why the system refused a worker (its words), or empty.
    [[nodiscard]] const std::string& ThreadFailure() const { return threadFailure_; }

private:
    void Work();
    // Converts the waiting tracks, in order, on the calling thread until
    // the one at index is done.
    void ConvertHere(size_t index);
    void Convert(std::pair<size_t, ConversionFacts> job, const StopFlag& stop);
    [[nodiscard]] StopFlag Stop();
    void Finish(size_t index, TrackConversion conversion);

    const ConversionPlace place_;
    const uint64_t maxBytes_;
    const std::function<bool()> cancelled_;
    std::mutex mutex_;
    std::condition_variable submitted_;  // a job joined the queue, or the workers are to stop
    std::condition_variable finished_;   // a track's conversion is known
    std::deque<std::pair<size_t, ConversionFacts>> jobs_;  // in index order
    std::map<size_t, TrackConversion> finishedTracks_;
    std::set<size_t> converting_;  // the indexes handed to the workers
    size_t conversionsDone_ = 0;
    size_t handedIn_ = 0;
    std::atomic<bool> stopping_ = false;
    std::string threadFailure_;
    std::vector<std::thread> workers_;  // last: they start once everything above is ready
};

}  // namespace harvola
