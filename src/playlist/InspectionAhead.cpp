/*
 * Examines tracks on a worker that fills a bounded queue, which Next empties in the same order.
 * Tag objects circulate: Examine takes a spare one or makes one, and Recycle brings it back. One
 * mutex guards the queue, the spares and the stop flag, but not the examination itself.
 */
#include "playlist/InspectionAhead.h"

#include <utility>

#include "playlist/TrackInspection.h"
#include "platform/Threads.h"
#include "tracks/TrackFormats.h"

namespace harvola {

InspectionAhead::InspectionAhead(const std::vector<std::string>& paths, size_t depth, Examined examined)
    : paths_(paths), depth_(depth < 2 ? 2 : depth), onExamined_(std::move(examined)) {
    if (platform::Result<std::thread> worker = platform::StartThread([this] { Work(); })) {
        worker_ = std::move(*worker);
    } else {
        threadFailure_ = worker.error().text;
    }
}

InspectionAhead::~InspectionAhead() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    room_.notify_one();
    worker_.join();
}

ExaminedTrack InspectionAhead::Next() {
    ExaminedTrack track;
    if (!worker_.joinable()) {
        track = Examine(examinedHere_++);
    } else {
        std::unique_lock lock(mutex_);
        examined_.wait(lock, [this] { return !queue_.empty() || lost_; });
        // Thrown only once the queue is empty, so tracks examined before the worker was lost still
        // come out first.
        if (queue_.empty()) std::rethrow_exception(lost_);
        track = std::move(queue_.front());
        queue_.pop_front();
        // Tracks leave one at a time, so a falling queue meets this size exactly: with depth 16
        // the worker rests at 16 and is woken when 8 remain.
        if (queue_.size() == depth_ / 2) room_.notify_one();
    }
    // Concerns this track alone: it has left the queue, so the next call goes on with the one
    // after it.
    if (track.failure) std::rethrow_exception(track.failure);
    return track;
}

void InspectionAhead::Recycle(std::unique_ptr<TagObject> tags) {
    if (!tags) return;
    tags->Clear();
    std::lock_guard lock(mutex_);
    spareTags_.push_back(std::move(tags));
}

ExaminedTrack InspectionAhead::Examine(size_t index) {
    const std::string& path = paths_[index];
    ExaminedTrack track;
    {
        std::lock_guard lock(mutex_);
        if (!spareTags_.empty()) {
            track.tags = std::move(spareTags_.back());
            spareTags_.pop_back();
        }
    }
    try {
        if (!track.tags) track.tags = std::make_unique<TagObject>();
        track.source = std::make_unique<TrackSource>(path);
        // The stream goes unread only when both hold: a callback is set and the format is
        // convertible.
        track.info = ExamineTrack(*track.tags, *track.source, !(onExamined_ && IsConvertibleFormat(path)));
        if (onExamined_) onExamined_(index, track.info);
    } catch (...) {
        track.failure = std::current_exception();
    }
    return track;
}

void InspectionAhead::Work() {
    // Nothing may leave a thread's body: a failure outside a track (memory
    // for the queue) ends the worker and reaches the build through Next.
    try {
        for (size_t index = 0; index < paths_.size(); ++index) {
            {
                std::unique_lock lock(mutex_);
                if (queue_.size() >= depth_) {
                    room_.wait(lock, [this] { return stopping_ || queue_.size() <= depth_ / 2; });
                }
                if (stopping_) return;
            }
            // Done without the mutex, so Next can take queued tracks meanwhile.
            ExaminedTrack track = Examine(index);
            {
                std::lock_guard lock(mutex_);
                queue_.push_back(std::move(track));
            }
            examined_.notify_one();
        }
    } catch (...) {
        {
            std::lock_guard lock(mutex_);
            lost_ = std::current_exception();
        }
        examined_.notify_one();
    }
}

}  // namespace harvola
