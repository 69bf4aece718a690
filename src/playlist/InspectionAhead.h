#pragma once
// Opens and examines a build's tracks in order on a second thread, a few
// tracks ahead of the one being copied. Examination only reads the sources,
// so work done ahead of a build that stops early is simply dropped; the
// build still logs every line in its own order, on its own thread. When the
// system gives no second thread, each track is examined when it is asked
// for, on the caller's thread.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/TagObject.h"
#include "playlist/TrackInfo.h"
#include "playlist/TrackSource.h"

namespace harvola {

struct ExaminedTrack {
    std::unique_ptr<TrackSource> source;
    std::unique_ptr<TagObject> tags;  // holds what source read; give it back with Recycle
    TrackInfo info;
    // What opening or examining threw, rethrown by Next: on the worker it
    // must cross to the build's thread, and any exception may come (a read
    // failure, no memory, what the examined callback throws).
    std::exception_ptr failure;
};

class InspectionAhead {
public:
    // For a build that converts: told, on the worker, each track's index and
    // findings as soon as they are known, so its conversion can start.
    using Examined = std::function<void(size_t index, const TrackInfo& info)>;

    // paths must outlive this object. With examined set, the formats a build
    // converts whatever they hold are opened but not read (ExamineTrack's
    // readStream).
    explicit InspectionAhead(const std::vector<std::string>& paths, size_t depth = kDefaultDepth,
                             Examined examined = {});
    ~InspectionAhead();  // waits for the track in hand, drops the rest
    InspectionAhead(const InspectionAhead&) = delete;
    InspectionAhead& operator=(const InspectionAhead&) = delete;

    // The next track in order, waiting for it if need be. Call it at most
    // once per path.
    [[nodiscard]] ExaminedTrack Next();
    // Hands a tag object back for a later track: each holds a decoder that
    // costs more to set up than a track takes to examine.
    void Recycle(std::unique_ptr<TagObject> tags);
    // Why no second thread could be started (the system's words), or empty
    // when the tracks are examined ahead on one.
    [[nodiscard]] const std::string& ThreadFailure() const { return threadFailure_; }

    // Enough to keep the worker busy while a track is copied; a worker that
    // has filled the queue rests until half of it is taken, so it is woken a
    // few times per queue rather than once per track.
    static constexpr size_t kDefaultDepth = 16;

private:
    void Work();
    // Opens and examines the track at index, on the calling thread; what it
    // throws is kept in the track.
    [[nodiscard]] ExaminedTrack Examine(size_t index);

    const std::vector<std::string>& paths_;
    const size_t depth_;
    const Examined onExamined_;
    std::mutex mutex_;
    std::condition_variable examined_;  // a track joined the queue
    std::condition_variable room_;      // the queue is down to half
    std::deque<ExaminedTrack> queue_;
    std::vector<std::unique_ptr<TagObject>> spareTags_;
    bool stopping_ = false;
    size_t examinedHere_ = 0;    // tracks examined by Next itself, without a worker
    std::exception_ptr lost_;    // what ended the worker outside a track's examination, for Next's thread
    std::string threadFailure_;
    std::thread worker_;  // last: it starts once everything above is ready
};

}  // namespace harvola
