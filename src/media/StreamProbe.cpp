#include "media/StreamProbe.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

#include "media/InfoFrame.h"
#include "platform/FileError.h"

namespace {

// Presents [begin, end) of the file to libmpg123 as the whole stream, so tags
// behind the audio are never parsed as frames. libmpg123 asks for a few
// hundred bytes at a time and seeks now and then, so the stream is read in
// large windows and seeks only move the position. Exceptions must not cross
// the C library, so a read error is kept and reported as -1.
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
    bool failed = false;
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
        } catch (const std::exception&) {
            self.failed = true;
            return -1;
        }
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
    bool mono = info.mode == MPG123_M_MONO;
    size_t sideInfo = info.version == MPG123_1_0 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    if ((info.flags & MPG123_CRC) != 0) sideInfo += 2;
    return has(sideInfo, "Xing") || has(sideInfo, "Info") || has(32, "VBRI");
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

struct FrameTally {
    int run = 0;              // frames in the current unbroken run
    int64_t nextOffset = -1;  // where the next frame of the run should start
    mpg123_frameinfo first{};
    int64_t frames = 0;
    double seconds = 0;
    double bitSeconds = 0;  // bit rate times frame duration, summed
    int firstBitrate = -1;
    bool bitrateVaries = false;

    void Restart() { *this = FrameTally{}; }
};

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
    return mh;
}

// Closing resets everything libmpg123 learnt of the stream, and lets go of
// the reader, which lives no longer than one inspection.
struct StreamCloser {
    mpg123_handle* mh;
    ~StreamCloser() { mpg123_close(mh); }
};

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
    const uint64_t size = range.end - range.begin;
    char magic[4];
    if (size < 4 || !file.ReadAt(range.begin, magic, sizeof magic)) return std::nullopt;
    // Ogg pages are full of byte patterns that pass for frame headers.
    if (std::memcmp(magic, "OggS", 4) == 0) return std::nullopt;

    mpg123_handle* mh = SetUpDecoder(decoder_->handle);
    if (mh == nullptr) return std::nullopt;
    const std::optional<InfoFrame> infoFrame = ReadInfoFrame(file, range);
    RangeReader reader{file, range.begin, size, decoder_->readBuffer};
    StreamCloser closer{mh};
    if (mpg123_replace_reader_handle(mh, &RangeReader::Read, &RangeReader::Seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, &reader) != MPG123_OK) {
        return std::nullopt;
    }

    FrameTally tally;
    bool confirmed = false;
    bool reachedEnd = false;
    for (;;) {
        int result = mpg123_framebyframe_next(mh);
        if (result == MPG123_DONE) reachedEnd = true;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;

        mpg123_frameinfo info{};
        const int samples = mpg123_spf(mh);
        const int64_t offset = mpg123_framepos(mh);
        if (mpg123_info(mh, &info) != MPG123_OK || info.rate <= 0 || samples <= 0 || info.framesize <= 0 ||
            offset < 0) {
            break;
        }
        if (tally.frames == 0 && tally.run == 0 && infoFrame && infoFrame->Describes(size) &&
            offset == int64_t(infoFrame->frameSize) && info.rate == infoFrame->rate) {
            const double untrimmed = double(infoFrame->frames) * samples / info.rate;
            Mp3HeaderInfo result;
            result.time = static_cast<int32_t>(std::lround(WithoutEncoderDelay(mh, untrimmed, info.rate)));
            if (infoFrame->variable) {
                result.vbrBitrate = static_cast<int32_t>(std::lround((size - infoFrame->frameSize) * 8.0 / untrimmed));
            }
            return result;
        }
        if (!confirmed) {
            bool continues = tally.run > 0 && offset == tally.nextOffset && info.version == tally.first.version &&
                             info.layer == tally.first.layer && info.rate == tally.first.rate;
            if (!continues) {
                tally.Restart();
                tally.first = info;
                // Only the first frame of a stream may be a header frame.
                if (IsHeaderFrame(mh, info)) {
                    tally.run = 1;
                    tally.nextOffset = offset + info.framesize;
                    continue;
                }
            }
            ++tally.run;
            tally.nextOffset = offset + info.framesize;
            confirmed = tally.run >= kConfirmFrames;
        }

        const double frameSeconds = double(samples) / double(info.rate);
        // Free-format frames state no bit rate; their size tells it.
        const double bitrate =
            info.bitrate > 0 ? info.bitrate * 1000.0 : info.framesize * 8.0 * double(info.rate) / samples;
        if (tally.firstBitrate < 0) tally.firstBitrate = info.bitrate;
        if (info.bitrate != tally.firstBitrate) tally.bitrateVaries = true;
        ++tally.frames;
        tally.seconds += frameSeconds;
        tally.bitSeconds += bitrate * frameSeconds;
    }

    if (reader.failed) throw platform::FileError("An error occurred while reading " + file.Path() + ".", file.Path());
    const bool shortButWhole = reachedEnd && tally.run > 0 && uint64_t(tally.nextOffset) == size;
    if (tally.frames == 0 || !(confirmed || shortButWhole)) return std::nullopt;

    const double seconds = WithoutEncoderDelay(mh, tally.seconds, tally.first.rate);

    Mp3HeaderInfo result;
    result.time = static_cast<int32_t>(std::lround(seconds));
    if (tally.bitrateVaries) result.vbrBitrate = static_cast<int32_t>(std::lround(tally.bitSeconds / tally.seconds));
    return result;
}
