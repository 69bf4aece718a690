#include "media/StreamProbe.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

#include "media/InfoFrame.h"

namespace harvola {

namespace {

// Presents [begin, end) of the file to libmpg123 as the whole stream, so tags
// behind the audio are never parsed as frames. libmpg123 asks for a few
// hundred bytes at a time and seeks now and then, so the stream is read in
// large windows and seeks only move the position. Exceptions must not cross
// the C library, so a read error is kept, reported to it as -1 and thrown
// again once it has returned.
struct RangeReader {
    static constexpr size_t kWindowSize = size_t{1} << 20;
    static constexpr size_t kFirstWindow = size_t{4} << 10;

    // The buffer outlives the reader: freeing a megabyte per file made the
    // allocator hand its pages back to the system and fault them in again.
    struct Buffer {
        // Left uninitialised: clearing a window per file would cost more than reading it.
        std::unique_ptr<char[]> bytes;
        size_t capacity = 0;
    };

    RangeReader(WindowedFile& file, uint64_t begin, uint64_t size, Buffer& buffer)
        : file(file), begin(begin), size(size), buffer(buffer) {}

    WindowedFile& file;
    uint64_t begin;
    uint64_t size;
    Buffer& buffer;
    uint64_t position = 0;
    // What a read threw. No exception may unwind through mpg123's C frames:
    // it is held here and rethrown once mpg123 has returned.
    std::exception_ptr failure;
    uint64_t windowStart = 0;
    size_t windowLength = 0;

    static mpg123_ssize_t Read(void* handle, void* buffer, size_t count) {
        auto& self = *static_cast<RangeReader*>(handle);
        try {
            size_t done = 0;
            while (done < count && self.position < self.size) {
                if (self.position < self.windowStart || self.position >= self.windowStart + self.windowLength) {
                    // Start small: a matching info frame means only the first
                    // frames are read; a walk grows the window as it goes.
                    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(
                        std::min(kWindowSize, std::max(kFirstWindow, 2 * self.windowLength)), self.size - self.position));
                    if (wanted > self.buffer.capacity) {
                        self.buffer.bytes = std::make_unique_for_overwrite<char[]>(wanted);
                        self.buffer.capacity = wanted;
                    }
                    self.windowStart = self.position;
                    self.windowLength = 0;  // stays so when the read throws
                    self.windowLength = self.file.ReadUpTo(self.begin + self.position, self.buffer.bytes.get(), wanted);
                    if (self.windowLength == 0) break;
                }
                size_t offset = static_cast<size_t>(self.position - self.windowStart);
                size_t chunk = std::min(count - done, self.windowLength - offset);
                std::memcpy(static_cast<char*>(buffer) + done, self.buffer.bytes.get() + offset, chunk);
                done += chunk;
                self.position += chunk;
            }
            return static_cast<mpg123_ssize_t>(done);
        } catch (...) {
            if (!self.failure) self.failure = std::current_exception();  // the first says what went wrong
            return -1;
        }
    }

    void ThrowIfFailed() const {
        if (failure) std::rethrow_exception(failure);
    }

    static off_t Seek(void* handle, off_t offset, int whence) {
        auto& self = *static_cast<RangeReader*>(handle);
        int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(self.position) : int64_t(self.size);
        int64_t target = base + int64_t(offset);
        if (target < 0 || uint64_t(target) > self.size) return -1;
        self.position = uint64_t(target);
        return static_cast<off_t>(target);
    }
};

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using Mpg123Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// A frame that carries a Xing/Info or VBRI header instead of audio. libmpg123
// consumes Xing/Info frames itself but knows nothing of VBRI.
bool IsHeaderFrame(mpg123_handle* handle, const mpg123_frameinfo& info) {
    unsigned long header = 0;
    unsigned char* body = nullptr;
    size_t bodySize = 0;
    if (info.layer != 3 || mpg123_framedata(handle, &header, &body, &bodySize) != MPG123_OK || body == nullptr) {
        return false;
    }
    auto has = [&](size_t offset, const char* marker) {
        return bodySize >= offset + 4 && std::memcmp(body + offset, marker, 4) == 0;
    };
    const size_t at =
        InfoHeaderOffset(info.version == MPG123_1_0, info.mode == MPG123_M_MONO, (info.flags & MPG123_CRC) != 0);
    return has(at, "Xing") || has(at, "Info") || has(32, "VBRI");
}

// libmpg123 resyncs past junk and will sometimes take a few random bytes for
// a frame header. Real streams are frames back to back, so the frames are
// only believed once kConfirmFrames follow one another without a gap and
// with the same version, layer and sample rate; a gap before that starts the
// count afresh. A stream too short for that must end exactly where its last
// frame does.
constexpr int kConfirmFrames = 4;
// Junk allowed before the first frame and between broken frames.
constexpr long kResyncLimit = 4096;

// A frame libmpg123 has just read.
struct Frame {
    mpg123_frameinfo info{};
    int samples = 0;
    int64_t offset = -1;  // from the start of the stream
};

struct FrameTally {
    int run = 0;              // frames in the current unbroken run
    int64_t nextOffset = -1;  // where the next frame of the run should start
    bool confirmed = false;   // the run grew long enough to be believed
    mpg123_frameinfo first{};
    int64_t frames = 0;
    double seconds = 0;
    double bitSeconds = 0;  // bit rate times frame duration, summed
    int firstBitrate = -1;
    bool bitrateVaries = false;

    void Restart() { *this = FrameTally{}; }
    void Take(mpg123_handle* mh, const Frame& frame);

private:
    bool Confirm(mpg123_handle* mh, const Frame& frame);
};

// Until the stream is confirmed, a frame that does not continue the run
// starts it afresh. False for a header frame, which holds no audio.
bool FrameTally::Confirm(mpg123_handle* mh, const Frame& frame) {
    const mpg123_frameinfo& info = frame.info;
    const bool continues = run > 0 && frame.offset == nextOffset && info.version == first.version &&
                           info.layer == first.layer && info.rate == first.rate;
    if (!continues) {
        Restart();
        first = info;
        // Only the first frame of a stream may be a header frame.
        if (IsHeaderFrame(mh, info)) {
            run = 1;
            nextOffset = frame.offset + info.framesize;
            return false;
        }
    }
    ++run;
    nextOffset = frame.offset + info.framesize;
    confirmed = run >= kConfirmFrames;
    return true;
}

void FrameTally::Take(mpg123_handle* mh, const Frame& frame) {
    if (!confirmed && !Confirm(mh, frame)) return;
    const mpg123_frameinfo& info = frame.info;
    const double frameSeconds = double(frame.samples) / double(info.rate);
    // Free-format frames state no bit rate; their size tells it.
    const double bitrate =
        info.bitrate > 0 ? info.bitrate * 1000.0 : info.framesize * 8.0 * double(info.rate) / frame.samples;
    if (firstBitrate < 0) firstBitrate = info.bitrate;
    if (info.bitrate != firstBitrate) bitrateVaries = true;
    ++frames;
    seconds += frameSeconds;
    bitSeconds += bitrate * frameSeconds;
}

// The LAME tag tells the encoder delay and padding; without it the frames
// are all there is to go by.
double WithoutEncoderDelay(mpg123_handle* mh, double seconds, long rate) {
    long delay = -1;
    long padding = -1;
    double unused = 0;
    if (mpg123_getstate(mh, MPG123_ENC_DELAY, &delay, &unused) == MPG123_OK &&
        mpg123_getstate(mh, MPG123_ENC_PADDING, &padding, &unused) == MPG123_OK && delay >= 0 && padding >= 0) {
        double trimmed = double(delay + padding) / double(rate);
        if (trimmed < seconds) seconds -= trimmed;
    }
    return seconds;
}

// The decoder, set up on first use.
mpg123_handle* SetUpDecoder(Mpg123Handle& decoder) {
    if (decoder) return decoder.get();
    int error = MPG123_OK;
    decoder.reset(mpg123_new(nullptr, &error));
    mpg123_handle* mh = decoder.get();
    if (mh == nullptr) return nullptr;
    // TagLib reads the tags; libmpg123 would first allocate whatever size an
    // ID3v2 header in the stream claims (up to 256 MiB), however short the file.
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0);
    // Gapless mode makes libmpg123 swallow leading frames that hold encoder
    // delay; every frame is counted here and the delay taken off afterwards.
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(mh, MPG123_RESYNC_LIMIT, kResyncLimit, 0);
    // The same reader serves every file: handing it over resets the decoder,
    // which costs as much as opening a file, so it is done once.
    if (mpg123_replace_reader_handle(mh, &RangeReader::Read, &RangeReader::Seek, nullptr) != MPG123_OK) {
        decoder.reset();
        return nullptr;
    }
    return mh;
}

// Whether range may hold an MPEG stream: Ogg pages are full of byte patterns
// that pass for frame headers.
bool MayHoldMpegAudio(WindowedFile& file, const AudioRange& range) {
    char magic[4];
    if (range.end - range.begin < 4 || !file.ReadAt(range.begin, magic, sizeof magic)) return false;
    return std::memcmp(magic, "OggS", 4) != 0;
}

// Opens reader's range as the stream; false when libmpg123 will not take it.
bool OpenFeed(mpg123_handle* mh, RangeReader& reader) { return mpg123_open_handle(mh, &reader) == MPG123_OK; }

// The next frame; nullopt where the stream ends (reachedEnd is then set) or
// where libmpg123 reads no further.
std::optional<Frame> NextFrame(mpg123_handle* mh, bool& reachedEnd) {
    const int result = mpg123_framebyframe_next(mh);
    if (result == MPG123_DONE) reachedEnd = true;
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT) return std::nullopt;
    Frame frame;
    frame.samples = mpg123_spf(mh);
    frame.offset = mpg123_framepos(mh);
    if (mpg123_info(mh, &frame.info) != MPG123_OK || frame.info.rate <= 0 || frame.samples <= 0 ||
        frame.info.framesize <= 0 || frame.offset < 0) {
        return std::nullopt;
    }
    return frame;
}

// What the info frame tells, when it describes the stream of size bytes
// exactly and frame is the first one behind it.
std::optional<Mp3HeaderInfo> ToldByInfoFrame(mpg123_handle* mh, const InfoFrame& infoFrame, const Frame& frame,
                                             uint64_t size) {
    if (!infoFrame.Describes(size) || frame.offset != int64_t(infoFrame.frameSize) ||
        frame.info.rate != infoFrame.rate) {
        return std::nullopt;
    }
    const double untrimmed = double(infoFrame.frames) * frame.samples / frame.info.rate;
    Mp3HeaderInfo result;
    result.time = static_cast<int32_t>(std::lround(WithoutEncoderDelay(mh, untrimmed, frame.info.rate)));
    if (infoFrame.variable) {
        result.vbrBitrate = static_cast<int32_t>(std::lround((size - infoFrame.frameSize) * 8.0 / untrimmed));
    }
    return result;
}

struct StreamWalk {
    std::optional<Mp3HeaderInfo> toldByInfoFrame;  // set when it could be believed; the walk then stopped
    FrameTally tally;
    bool reachedEnd = false;
};

// Walks the stream frame by frame, unless the info frame tells its length
// and bit rate first.
StreamWalk WalkFrames(mpg123_handle* mh, const std::optional<InfoFrame>& infoFrame, uint64_t size) {
    StreamWalk walk;
    while (const std::optional<Frame> frame = NextFrame(mh, walk.reachedEnd)) {
        if (walk.tally.frames == 0 && walk.tally.run == 0 && infoFrame) {
            walk.toldByInfoFrame = ToldByInfoFrame(mh, *infoFrame, *frame, size);
            if (walk.toldByInfoFrame) break;
        }
        walk.tally.Take(mh, *frame);
    }
    return walk;
}

// The length and average bit rate of the frames walked; nullopt when they
// are not believed to be a stream of size bytes.
std::optional<Mp3HeaderInfo> AverageOf(mpg123_handle* mh, const StreamWalk& walk, uint64_t size) {
    const FrameTally& tally = walk.tally;
    const bool shortButWhole = walk.reachedEnd && tally.run > 0 && uint64_t(tally.nextOffset) == size;
    if (tally.frames == 0 || !(tally.confirmed || shortButWhole)) return std::nullopt;
    const double seconds = WithoutEncoderDelay(mh, tally.seconds, tally.first.rate);
    Mp3HeaderInfo result;
    result.time = static_cast<int32_t>(std::lround(seconds));
    if (tally.bitrateVaries) result.vbrBitrate = static_cast<int32_t>(std::lround(tally.bitSeconds / tally.seconds));
    return result;
}

}  // namespace

struct StreamProbe::Decoder {
    Mpg123Handle handle;
    RangeReader::Buffer readBuffer;
};

StreamProbe::StreamProbe() : decoder_(std::make_unique<Decoder>()) {
    // libmpg123 1.31 wants mpg123_init, process-wide, before the first handle.
    static const bool initialised = [] {
        mpg123_init();
        return true;
    }();
    (void)initialised;
}

StreamProbe::~StreamProbe() = default;

std::optional<Mp3HeaderInfo> StreamProbe::Inspect(WindowedFile& file, const AudioRange& range) {
    if (!MayHoldMpegAudio(file, range)) return std::nullopt;
    mpg123_handle* mh = SetUpDecoder(decoder_->handle);
    if (mh == nullptr) return std::nullopt;
    const uint64_t size = range.end - range.begin;
    const std::optional<InfoFrame> infoFrame = ReadInfoFrame(file, range);
    RangeReader reader{file, range.begin, size, decoder_->readBuffer};
    // Opening closes the last file's stream first, which resets everything
    // libmpg123 learnt of it; closing it here too cost as much again. The
    // reader, which lives no longer than this call, is left behind in the
    // handle, never to be called: closing calls no cleanup on it.
    if (!OpenFeed(mh, reader)) return std::nullopt;
    const StreamWalk walk = WalkFrames(mh, infoFrame, size);
    // The info frame's answer needs only the first frames; a read that failed
    // further on is left to the copy, which reads those bytes again.
    if (walk.toldByInfoFrame) return walk.toldByInfoFrame;
    reader.ThrowIfFailed();
    return AverageOf(mh, walk, size);
}

}  // namespace harvola
