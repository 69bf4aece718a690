#pragma once
// Converts a build's tracks on every core, ahead of the build loop, as
// InspectionAhead examines them ahead of it: each track is handed in once
// its examination is known and taken out, in order, by the build, which
// still logs and copies every track itself. A track that needs no
// conversion is answered at once, without a worker.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "convert/ConversionCache.h"
#include "playlist/TrackConversion.h"

namespace harvola {

class ConversionAhead {
public:
    // Starts workers threads converting into cache with the size limit
    // maxBytes. cache must outlive this object.
    ConversionAhead(ConversionCache& cache, uint64_t maxBytes, size_t workers);
    // Stops the conversions under way (they leave nothing behind) and waits
    // for the workers.
    ~ConversionAhead();
    ConversionAhead(const ConversionAhead&) = delete;
    ConversionAhead& operator=(const ConversionAhead&) = delete;

    // Hands in the track at index, once; from any thread.
    void Submit(size_t index, ConversionFacts facts);
    // What became of the track at index, waiting for it if need be; once
    // per submitted index.
    TrackConversion Take(size_t index);

    // One worker per core.
    static size_t DefaultWorkers();

private:
    void Work();
    void Finish(size_t index, TrackConversion conversion);

    ConversionCache& cache_;
    const uint64_t maxBytes_;
    std::mutex mutex_;
    std::condition_variable submitted_;  // a job joined the queue, or the workers are to stop
    std::condition_variable finished_;   // a track's conversion is known
    std::deque<std::pair<size_t, ConversionFacts>> jobs_;  // in index order
    std::map<size_t, TrackConversion> finishedTracks_;
    std::atomic<bool> stopping_ = false;
    std::vector<std::thread> workers_;  // last: they start once everything above is ready
};

}  // namespace harvola
