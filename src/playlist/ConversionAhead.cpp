#include "playlist/ConversionAhead.h"

#include <chrono>
#include <exception>

#include "platform/Interruption.h"

namespace harvola {

ConversionAhead::ConversionAhead(ConversionPlace place, uint64_t maxBytes, size_t workers,
                                 std::function<bool()> cancelled)
    : place_(place), maxBytes_(maxBytes), cancelled_(std::move(cancelled)) {
    workers_.reserve(workers);
    for (size_t i = 0; i < (workers == 0 ? 1 : workers); ++i) workers_.emplace_back([this] { Work(); });
}

ConversionAhead::~ConversionAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    submitted_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

size_t ConversionAhead::DefaultWorkers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

void ConversionAhead::Submit(size_t index, ConversionFacts facts) {
    {
        std::lock_guard lock(mutex_);
        ++handedIn_;
    }
    if (!MayBeConverted(facts, maxBytes_)) {
        Finish(index, TrackConversion{});
        return;
    }
    {
        std::lock_guard lock(mutex_);
        converting_.insert(index);
        jobs_.emplace_back(index, std::move(facts));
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
    std::unique_lock lock(mutex_);
    const auto done = [this, index] { return finishedTracks_.contains(index); };
    if (!whileWaiting) finished_.wait(lock, done);
    while (!finished_.wait_for(lock, std::chrono::milliseconds(50), done)) {
        lock.unlock();
        whileWaiting();
        lock.lock();
    }
    auto found = finishedTracks_.find(index);
    TrackConversion conversion = std::move(found->second);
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

void ConversionAhead::Work() {
    const StopFlag stop = [this] {
        return stopping_.load() || platform::StopRequested() || (cancelled_ && cancelled_());
    };
    for (;;) {
        std::pair<size_t, ConversionFacts> job;
        {
            std::unique_lock lock(mutex_);
            submitted_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        TrackConversion conversion;
        try {
            conversion = ConvertTrack(job.second, maxBytes_, place_, stop);
        } catch (const std::exception& error) {
            conversion.kind = TrackConversion::Kind::Failed;
            conversion.failure = error.what();
        } catch (...) {
            conversion.kind = TrackConversion::Kind::Failed;
            conversion.failure = "an unknown error";
        }
        {
            std::lock_guard lock(mutex_);
            ++conversionsDone_;
        }
        Finish(job.first, std::move(conversion));
    }
}

}  // namespace harvola
