/*
 * Measures tracks on workers that claim indexes in rising order through next_ and store each
 * result in the slot of its index. HandIn moves the limit handed_ that gated workers may not pass,
 * and marks the tracks to leave alone. Take empties a slot and Peek copies it; both measure on
 * their caller's thread when no worker will. One mutex guards the slots, marks and counters, and
 * it is released during a measurement.
 */
#include "playlist/LoudnessAhead.h"

#include <algorithm>
#include <chrono>

#include "convert/Codecs.h"
#include "platform/Interruption.h"
#include "platform/PathText.h"
#include "platform/Threads.h"

namespace harvola {

LoudnessAhead::LoudnessAhead(std::vector<std::string> paths, size_t workers, LoudnessCache* cache,
                             std::function<bool()> cancelled, bool handedIn)
    : paths_(std::move(paths)),
      cache_(cache),
      cancelled_(std::move(cancelled)),
      results_(paths_.size()),
      passedOver_(paths_.size(), false),
      gated_(handedIn) {
    // With the room set aside, push_back need not allocate; if it threw, a running std::thread
    // would be destroyed and end the program.
    workers_.reserve(workers);
    // No more threads than tracks: 8 workers for 3 paths start 3. Zero workers is allowed.
    for (size_t i = 0; i < workers && i < paths_.size(); ++i) {
        platform::Result<std::thread> worker = platform::StartThread([this] { Work(); });
        if (!worker) {  // those started do the work, or Take does it
            threadFailure_ = worker.error().text;
            break;
        }
        workers_.push_back(std::move(*worker));
    }
}

LoudnessAhead::~LoudnessAhead() {
    // Set without the mutex, so a worker about to wait may miss the notify; its wait is timed, so
    // it sees the flag about 50 ms later at most.
    stopping_ = true;
    handedIn_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void LoudnessAhead::HandIn(size_t index, bool measure) {
    {
        std::lock_guard lock(mutex_);
        // Indexes only move forward. With handed_ at 2, HandIn(5, true) passes over 2, 3 and 4 and
        // sets handed_ to 6; a later HandIn(3, true) is ignored.
        if (index >= paths_.size() || index < handed_) return;
        for (size_t skipped = handed_; skipped < index; ++skipped) passedOver_[skipped] = true;
        passedOver_[index] = !measure;
        handed_ = index + 1;
    }
    handedIn_.notify_all();
}

LoudnessDecoder LoudnessAhead::DecoderFor(const std::string& path) {
    std::string extension = platform::DisplayName(path);
    // Only the last extension counts, in lower case: "Song.MP3" gives ".mp3". A name without a dot
    // goes to FFmpeg.
    const size_t dot = extension.rfind('.');
    extension = dot == std::string::npos ? std::string() : extension.substr(dot);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == ".mp3" ? LoudnessDecoder::Mpg123 : LoudnessDecoder::Ffmpeg;
}

bool LoudnessAhead::StopAsked() const {
    return stopping_ || platform::StopRequested() || (cancelled_ && cancelled_());
}

namespace {

bool SameSource(const ConversionKey& a, const ConversionKey& b) {
    return a.realPath == b.realPath && a.size == b.size && a.modifiedNs == b.modifiedNs;
}

}  // namespace

LoudnessResult LoudnessAhead::Measure(size_t index) {
    const std::string& path = paths_[index];
    const std::optional<ConversionKey> key = cache_ ? LoudnessKeyOf(path) : std::nullopt;
    if (key) {
        if (std::optional<TrackLoudness> kept = cache_->Find(*key)) {
            ++fromCache_;
            return *kept;
        }
    }
    LoudnessResult result = ConversionCodecs().measureLoudness(path, DecoderFor(path), [this] { return StopAsked(); },
                                                               PeakMetering::TruePeak);
    // Kept only when the source is still the one the key names.
    const TrackLoudness* measured = std::get_if<TrackLoudness>(&result);
    // A failed or stopped measurement is not cached, so a later build tries it again.
    if (key && measured) {
        const std::optional<ConversionKey> now = LoudnessKeyOf(path);
        if (now && SameSource(*now, *key)) cache_->Keep(*key, *measured);
    }
    {
        std::lock_guard lock(mutex_);
        // Failed attempts count too, cache hits do not.
        ++measured_;
    }
    return result;
}

void LoudnessAhead::Work() {
    for (;;) {
        size_t index = 0;
        {
            std::unique_lock lock(mutex_);
            // The wait is timed because a stop signal or cancelled notifies nobody; StopAsked has
            // to be polled.
            while (gated_ && next_ >= handed_ && next_ < paths_.size() && !StopAsked()) {
                handedIn_.wait_for(lock, std::chrono::milliseconds(50));
            }
            if (next_ >= paths_.size() || StopAsked()) break;
            // Claimed under the mutex, so no two workers measure the same index.
            index = next_++;
            if (passedOver_[index]) continue;
        }
        LoudnessResult result = Measure(index);
        {
            std::lock_guard lock(mutex_);
            results_[index] = std::move(result);
        }
        finished_.notify_all();
    }
    finished_.notify_all();
}

LoudnessResult LoudnessAhead::Take(size_t index, const std::function<void()>& whileWaiting) {
    std::unique_lock lock(mutex_);
    // Without workers, or once they gave up, the track is measured here.
    const auto measureHere = [&] {
        // Claims the index as a worker would, unless it is already claimed or its result is there.
        if (next_ > index || results_[index]) return false;
        next_ = std::max(next_, index + 1);
        return true;
    };
    if (workers_.empty() && measureHere()) {
        lock.unlock();
        return Measure(index);
    }
    // Passed over, yet taken: no worker measures it.
    if (passedOver_[index] && !results_[index]) {
        lock.unlock();
        return Measure(index);
    }
    while (!results_[index]) {
        // After a stop nobody claims this index any more. One already claimed still gets its
        // result, so that is waited for.
        if (StopAsked() && next_ <= index) return LoudnessFailure{LoudnessFailure::Kind::Stopped, {}};
        finished_.wait_for(lock, std::chrono::milliseconds(50));
        if (!results_[index] && whileWaiting) {
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
    }
    LoudnessResult result = std::move(*results_[index]);
    // Leaves the slot empty, which is why an index can be taken only once.
    results_[index].reset();
    return result;
}

LoudnessResult LoudnessAhead::Peek(size_t index) {
    bool passedOver = false;
    {
        std::lock_guard lock(mutex_);
        passedOver = passedOver_[index] && !results_[index];
    }
    if (passedOver) {
        // Measured without the mutex, so another caller may measure the same track meanwhile; the
        // first result stored stays.
        LoudnessResult result = Measure(index);
        std::lock_guard lock(mutex_);
        if (!results_[index]) results_[index] = result;
        return result;
    }
    if (workers_.empty()) {
        LoudnessResult result = Measure(index);
        std::lock_guard lock(mutex_);
        next_ = std::max(next_, index + 1);
        if (!results_[index]) results_[index] = result;
        return result;
    }
    std::unique_lock lock(mutex_);
    while (!results_[index]) {
        if (StopAsked() && next_ <= index) return LoudnessFailure{LoudnessFailure::Kind::Stopped, {}};
        finished_.wait_for(lock, std::chrono::milliseconds(50));
    }
    // Returned as a copy, so a later Take still finds the measurement in its slot.
    return *results_[index];
}

size_t LoudnessAhead::Measured() {
    std::lock_guard lock(mutex_);
    return measured_;
}

}  // namespace harvola
