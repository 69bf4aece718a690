/*
 * Decodes the MPEG audio of one file and hands it to a sink as interleaved floats, a frame at a
 * time. DecodeMp3 finds the audio range and the stated length, sets up a decoder, then lets
 * FeedRange push blocks of bytes into it. After each block, Run drains the frames that became
 * whole. One Mp3Samples result travels through these calls, and a false return means its result is
 * already set.
 */
#include "convert/Mp3Samples.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "convert/StreamLimits.h"
#include "media/AudioRange.h"
#include "media/InfoFrame.h"
#include "media/WindowedFile.h"
#include "platform/FileError.h"

namespace harvola {

namespace {

constexpr size_t kReadSize = size_t{256} << 10;
// Junk allowed before the first frame and between broken frames, as for the
// length of a track.
constexpr long kResyncLimit = 4096;

struct HandleFree {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using Handle = std::unique_ptr<mpg123_handle, HandleFree>;

// A feeding decoder that puts out float samples at every MPEG rate, mono
// or stereo as the stream is.
Handle OpenDecoder(std::string* failure) {
    // A function-local static is initialised once even when several threads arrive together.
    static const bool initialised = [] {
        mpg123_init();  // libmpg123 1.31 wants it once, before the first handle
        return true;
    }();
    (void)initialised;
    int error = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &error));
    mpg123_handle* mh = handle.get();
    // Clearing the formats has to come before adding float, or the default encodings would stay
    // allowed. The parameters are set before the feed opens.
    if (mh == nullptr || mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0) != MPG123_OK ||
        mpg123_param(mh, MPG123_RESYNC_LIMIT, kResyncLimit, 0) != MPG123_OK || mpg123_format_none(mh) != MPG123_OK ||
        mpg123_format2(mh, 0, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK ||
        mpg123_open_feed(mh) != MPG123_OK) {
        *failure = std::string("cannot set up the MP3 decoder: ") +
                   (mh != nullptr ? mpg123_strerror(mh) : mpg123_plain_strerror(error));
        return nullptr;
    }
    return handle;
}

// The length the info frame in front states; a file cut short holds fewer
// bytes than it says the stream has.
double StatedSeconds(const std::optional<InfoFrame>& info) {
    // A result of 0 turns off the length check in DecodeMp3.
    if (!info || info->rate <= 0) return 0;
    // MPEG-1 rates start at 32000 Hz and carry 1152 samples a frame, lower rates 576: 10000 frames
    // at 44100 Hz give about 261.2 s.
    const int samplesPerFrame = info->rate >= 32000 ? 1152 : 576;
    return double(info->frames) * samplesPerFrame / info->rate;
}

// Holds references to the sink and the stop function and doesn't own the handle, so all three must
// outlive it.
class Run {
public:
    Run(mpg123_handle* mh, const Mp3Sink& sink, const std::function<bool()>& stopRequested)
        : mh_(mh), sink_(sink), stopRequested_(stopRequested) {}

    // Decodes what the last feed made whole; false ends the run.
    bool DecodeFed(Mp3Samples* out) {
        for (;;) {
            if (stopRequested_ && stopRequested_()) {
                out->result = Mp3Samples::Result::Stopped;
                return false;
            }
            off_t frameNumber = 0;
            unsigned char* audio = nullptr;
            size_t bytes = 0;
            const int status = mpg123_decode_frame(mh_, &frameNumber, &audio, &bytes);
            // The fed bytes are used up, which is no failure: FeedRange goes on with its next
            // block.
            if (status == MPG123_NEED_MORE) return true;
            // The format must be taken before the sample arithmetic below, since rate_ and
            // channels_ start at 0 and both are divisors.
            if (status == MPG123_NEW_FORMAT && !TakeFormat(out)) return false;
            if (status != MPG123_OK && status != MPG123_NEW_FORMAT) return Fail(out, mpg123_strerror(mh_));
            if (bytes == 0) continue;
            // Samples per channel: 9216 bytes of stereo floats are 9216 / (4 * 2) = 1152.
            const size_t frames = bytes / (sizeof(float) * size_t(channels_));
            // Summed frame by frame at the current rate, so a change of rate mid-way still adds
            // up.
            out->seconds += double(frames) / rate_;
            ++decodedFrames_;
            if (out->seconds > kLongestSeconds) return Fail(out, "the audio lasts longer than a day");
            // The samples lie in the decoder's own buffer, which later decoding overwrites; a sink
            // must copy what it wants to keep.
            if (!sink_(rate_, channels_, reinterpret_cast<const float*>(audio), frames)) {
                out->result = Mp3Samples::Result::SinkStopped;
                return false;
            }
        }
    }

    bool DecodedAny() const { return decodedFrames_ > 0; }

private:
    bool TakeFormat(Mp3Samples* out) {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(mh_, &rate, &channels, &encoding) != MPG123_OK) return Fail(out, mpg123_strerror(mh_));
        if (encoding != MPG123_ENC_FLOAT_32 || rate <= 0 || channels < 1 || channels > 2) {
            return Fail(out, "the MP3 decoder gives an unexpected sample format");
        }
        rate_ = int(rate);
        channels_ = channels;
        return true;
    }

    static bool Fail(Mp3Samples* out, std::string why) {
        out->result = Mp3Samples::Result::Failed;
        out->failure = std::move(why);
        return false;
    }

    mpg123_handle* mh_;
    const Mp3Sink& sink_;
    const std::function<bool()>& stopRequested_;
    int rate_ = 0;
    int channels_ = 0;
    long decodedFrames_ = 0;
};

// Feeds the audio range to the decoder a read at a time.
Mp3Samples FeedRange(WindowedFile& file, const AudioRange& range, mpg123_handle* mh, const Mp3Sink& sink,
                     const std::function<bool()>& stopRequested) {
    Mp3Samples out;
    Run run(mh, sink, stopRequested);
    std::vector<unsigned char> buffer(kReadSize);
    for (uint64_t at = range.begin; at < range.end;) {
        // The last read is cut at the range's end, so that a tag behind the audio isn't fed.
        const size_t wanted = size_t(std::min<uint64_t>(kReadSize, range.end - at));
        const size_t got = file.File().ReadUpTo(at, buffer.data(), wanted);
        if (got == 0) break;  // the file shrank; the length check below tells
        at += got;
        if (mpg123_feed(mh, buffer.data(), got) != MPG123_OK) {
            out.result = Mp3Samples::Result::Failed;
            out.failure = mpg123_strerror(mh);
            return out;
        }
        if (!run.DecodeFed(&out)) return out;
    }
    // Also reached with an empty range, where the loop doesn't run at all.
    if (!run.DecodedAny()) {
        out.result = Mp3Samples::Result::Failed;
        out.failure = "no MPEG audio frames";
    }
    return out;
}

}  // namespace

Mp3Samples DecodeMp3(const std::string& path, const Mp3Sink& sink, const std::function<bool()>& stopRequested) {
    Mp3Samples out;
    // The default result is End, so Failed is set first for the early returns, which add just the
    // text.
    out.result = Mp3Samples::Result::Failed;
    try {
        platform::Result<WindowedFile> file = WindowedFile::Open(path);
        if (!file) {
            out.failure = file.error().text;
            return out;
        }
        const AudioRange range = FindAudioRange(*file);
        const double stated = StatedSeconds(ReadInfoFrame(*file, range));
        Handle decoder = OpenDecoder(&out.failure);
        if (!decoder) return out;
        out = FeedRange(*file, range, decoder.get(), sink, stopRequested);
        // As for a conversion: a hundredth and half a second are rounding.
        if (out.result == Mp3Samples::Result::End && stated > 0 && out.seconds + 0.5 + stated / 100 < stated) {
            // With 200 s stated, the allowance is 0.5 + 2 = 2.5 s: 197.4 s fails and 198 s passes.
            char text[96];
            std::snprintf(text, sizeof text, "the audio ends after %.1f s of the %.1f s its file states",
                          out.seconds, stated);
            out.result = Mp3Samples::Result::Failed;
            out.failure = text;
        }
    } catch (const platform::FileError& error) {
        // A throw inside FeedRange skips the assignment to out, so seconds stays 0 here.
        out.result = Mp3Samples::Result::Failed;
        out.failure = error.Reason().empty() ? error.what() : error.Reason();
    }
    return out;
}

}  // namespace harvola
