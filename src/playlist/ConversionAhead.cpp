/*
 * Keeps a queue of conversion jobs that the workers share, and a map of outcomes by track index
 * for the build to collect from. Submit queues a job or, when none is needed, stores an empty
 * outcome at once; Work or ConvertHere passes jobs to Convert, and Finish stores what came of them
 * and wakes Take. One mutex guards the queue, the map and the counts, and it is not held while a
 * track converts.
 */
#include "playlist/ConversionAhead.h"

#include <chrono>
#include <exception>
#include <new>

#include "platform/Interruption.h"
#include "platform/Processors.h"
#include "platform/Threads.h"

namespace harvola {

ConversionAhead::ConversionAhead(ConversionPlace place, uint64_t maxBytes, size_t workers,
                                 std::function<bool()> cancelled)
    : place_(place), maxBytes_(maxBytes), cancelled_(std::move(cancelled)) {
    workers_.reserve(workers);
    for (size_t i = 0; i < (workers == 0 ? 1 : workers); ++i) {
        platform::Result<std::thread> worker = platform::StartThread([this] { Work(); });
        if (!worker) {  // the system allows no more: those started do the work, or Take does it
            threadFailure_ = worker.error().text;
            break;
        }
        workers_.push_back(std::move(*worker));
    }
}

ConversionAhead::~ConversionAhead() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so a worker that has just found the queue empty cannot miss the
        // notify and leave join waiting. Jobs still queued are dropped.
        stopping_ = true;
    }
    submitted_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

size_t ConversionAhead::DefaultWorkers() {
    return platform::UsableProcessorCount();
}

void ConversionAhead::Submit(size_t index, ConversionFacts facts) {
    const bool converts = MayBeConverted(facts, maxBytes_);
    {
        // Handed in and counted as converting at once: the progress never
        // sees a track that is neither.
        std::lock_guard lock(mutex_);
        ++handedIn_;
        if (converts) {
            // The index stays in the set after its conversion, so the set's size is the total
            // Progress reports, not what still waits.
            converting_.insert(index);
            jobs_.emplace_back(index, std::move(facts));
        }
    }
    if (!converts) {
        Finish(index, TrackConversion{});
        return;
    }
    submitted_.notify_one();
}

bool ConversionAhead::Converts(size_t index) {
    std::lock_guard lock(mutex_);
    return converting_.contains(index);
}

size_t ConversionAhead::HandedIn() {
    std::lock_guard lock(mutex_);
    return handedIn_;
}

ConversionProgress ConversionAhead::Progress() {
    std::lock_guard lock(mutex_);
    return ConversionProgress{conversionsDone_, converting_.size(), {}};
}

TrackConversion ConversionAhead::Take(size_t index, const std::function<void()>& whileWaiting) {
    if (workers_.empty()) ConvertHere(index);
    std::unique_lock lock(mutex_);
    const auto done = [this, index] { return finishedTracks_.contains(index); };
    if (!whileWaiting) finished_.wait(lock, done);
    // After the plain wait above, this ends at its first test. Otherwise the mutex is released
    // around whileWaiting, which may then call Progress.
    while (!finished_.wait_for(lock, std::chrono::milliseconds(50), done)) {
        lock.unlock();
        whileWaiting();
        lock.lock();
    }
    auto found = finishedTracks_.find(index);
    TrackConversion conversion = std::move(found->second);
    // Erased once taken: a second Take of the same index would wait for good.
    finishedTracks_.erase(found);
    return conversion;
}

void ConversionAhead::Finish(size_t index, TrackConversion conversion) {
    {
        std::lock_guard lock(mutex_);
        finishedTracks_.emplace(index, std::move(conversion));
    }
    finished_.notify_all();
}

StopFlag ConversionAhead::Stop() {
    // ConvertTrack gets this on each worker, outside the mutex, so cancelled must bear calls from
    // several threads at once.
    return [this] { return stopping_.load() || platform::StopRequested() || (cancelled_ && cancelled_()); };
}

void ConversionAhead::ConvertHere(size_t index) {
    const StopFlag stop = Stop();
    std::unique_lock lock(mutex_);
    // Earlier jobs are converted on the way and their outcomes kept: with 0, 1 and 2 queued,
    // Take(1) converts 0 and 1 and leaves 2.
    while (!finishedTracks_.contains(index) && !jobs_.empty()) {
        std::pair<size_t, ConversionFacts> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        Convert(std::move(job), stop);
        lock.lock();
    }
}

void ConversionAhead::Work() {
    const StopFlag stop = Stop();
    for (;;) {
        std::pair<size_t, ConversionFacts> job;
        {
            std::unique_lock lock(mutex_);
            submitted_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        Convert(std::move(job), stop);
    }
}

void ConversionAhead::Convert(std::pair<size_t, ConversionFacts> job, const StopFlag& stop) {
    TrackConversion conversion;
    // What is thrown becomes a failed outcome: escaping a worker it would end the program, and
    // Take needs an answer for the index.
    try {
        conversion = ConvertTrack(job.second, maxBytes_, place_, stop);
    } catch (const std::bad_alloc&) {
        conversion.kind = TrackConversion::Kind::Failed;
        conversion.failure = "there is not enough memory for it";
    } catch (const std::exception& error) {
        conversion.kind = TrackConversion::Kind::Failed;
        conversion.failure = error.what();
    } catch (...) {
        conversion.kind = TrackConversion::Kind::Failed;
        conversion.failure = "an unknown error";
    }
    {
        std::lock_guard lock(mutex_);
        // Counted before Finish, so Progress already includes a converted track when Take returns
        // it.
        ++conversionsDone_;
    }
    Finish(job.first, std::move(conversion));
}

}  // namespace harvola
