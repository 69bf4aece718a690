#include "job/TagObject.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfile.h>

#include "job/AudioRange.h"
#include "job/WindowedFile.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"

namespace {

// ---------------------------------------------------------------------------
// Text

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// 0x80-0x9F of Windows-1252; the five holes cannot be decoded.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? char32_t(kWindows1252High[b - 0x80]) : char32_t(b));
    }
    return out;
}

// Bytes in the UTF-8 sequence a lead byte starts; 0 when none starts with it.
size_t Utf8LengthFromLead(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Length of the valid UTF-8 sequence at the front of bytes; 0 when invalid
// or cut short.
size_t Utf8SequenceLength(std::string_view bytes) {
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    const size_t length = Utf8LengthFromLead(lead);
    if (length == 0 || bytes.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((at(i) & 0xC0) != 0x80) return 0;
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if (lead == 0xE0 && at(1) < 0xA0) return 0;
    if (lead == 0xED && at(1) > 0x9F) return 0;
    if (lead == 0xF0 && at(1) < 0x90) return 0;
    if (lead == 0xF4 && at(1) > 0x8F) return 0;
    return length;
}

// The bytes without a multi-byte character cut off at their end, when all
// that comes before is valid UTF-8; nullopt otherwise. ID3v1 fields are cut
// at 30 bytes with no regard for characters.
std::optional<std::string_view> ValidUtf8Prefix(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        size_t length = Utf8SequenceLength(bytes.substr(i));
        if (length == 0) break;
        i += length;
    }
    if (i == bytes.size()) return bytes;
    // A broken sequence is forgiven only when it is a true prefix at the end.
    const size_t wanted = Utf8LengthFromLead(static_cast<unsigned char>(bytes[i]));
    if (wanted <= bytes.size() - i) return std::nullopt;
    for (size_t k = i + 1; k < bytes.size(); ++k) {
        if ((static_cast<unsigned char>(bytes[k]) & 0xC0) != 0x80) return std::nullopt;
    }
    return bytes.substr(0, i);
}

std::string_view UpToNul(const TagLib::ByteVector& data) {
    std::string_view bytes(data.data(), data.size());
    return bytes.substr(0, bytes.find('\0'));
}

// TagLib keeps text as UTF-16 code units in a wstring; unpaired surrogates
// (from broken UTF-16 frames) and anything else out of range become U+FFFD.
std::string ToUtf8(const TagLib::String& text) {
    const std::wstring units = text.toWString();
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        auto c = static_cast<char32_t>(units[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size()) {
            auto low = static_cast<char32_t>(units[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, c);
    }
    return out;
}

TagLib::String FromUtf8(const std::string& text) { return TagLib::String(text, TagLib::String::UTF8); }

// ISO-8859-1 frames are read as Windows-1252, which is what Windows taggers
// actually write into them.
class Windows1252Handler : public TagLib::ID3v2::Latin1StringHandler {
public:
    TagLib::String parse(const TagLib::ByteVector& data) const override {
        return FromUtf8(Windows1252ToUtf8(UpToNul(data)));
    }
};

// ID3v1 has no encoding field: valid UTF-8 is taken as such, anything else
// as Windows-1252. Fields are padded with NULs or spaces.
class Id3v1Handler : public TagLib::ID3v1::StringHandler {
public:
    TagLib::String parse(const TagLib::ByteVector& data) const override {
        std::string_view bytes = UpToNul(data);
        while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
        if (auto utf8 = ValidUtf8Prefix(bytes)) return FromUtf8(std::string(*utf8));
        return FromUtf8(Windows1252ToUtf8(bytes));
    }
};

// Both libraries keep process-wide state: libmpg123 1.31 wants mpg123_init
// before the first handle, and TagLib's string handlers are global.
void InitialiseLibraries() {
    static const bool initialised = [] {
        mpg123_init();
        static const Windows1252Handler latin1Handler;
        static const Id3v1Handler id3v1Handler;
        TagLib::ID3v2::Tag::setLatin1StringHandler(&latin1Handler);
        TagLib::ID3v1::Tag::setStringHandler(&id3v1Handler);
        return true;
    }();
    (void)initialised;
}

// ---------------------------------------------------------------------------
// MPEG stream

// Presents [begin, end) of the file to libmpg123 as the whole stream, so tags
// behind the audio are never parsed as frames. libmpg123 asks for a few
// hundred bytes at a time and seeks now and then, so the stream is read in
// large windows and seeks only move the position. Exceptions must not cross
// the C library, so a read error is kept and reported as -1.
struct RangeReader {
    static constexpr size_t kWindowSize = size_t{1} << 20;
    static constexpr size_t kFirstWindow = size_t{4} << 10;

    RangeReader(WindowedFile& file, uint64_t begin, uint64_t size) : file(file), begin(begin), size(size) {}

    WindowedFile& file;
    uint64_t begin;
    uint64_t size;
    uint64_t position = 0;
    bool failed = false;
    // Left uninitialised: clearing a window per file would cost more than reading it.
    std::unique_ptr<char[]> window;
    size_t windowCapacity = 0;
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
                    if (wanted > self.windowCapacity) {
                        self.window = std::make_unique_for_overwrite<char[]>(wanted);
                        self.windowCapacity = wanted;
                    }
                    self.windowStart = self.position;
                    self.windowLength = self.file.ReadUpTo(self.begin + self.position, self.window.get(), wanted);
                    if (self.windowLength == 0) break;
                }
                size_t offset = static_cast<size_t>(self.position - self.windowStart);
                size_t chunk = std::min(count - done, self.windowLength - offset);
                std::memcpy(static_cast<char*>(buffer) + done, self.window.get() + offset, chunk);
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

// The Xing or Info frame that LAME and most encoders put first holds the
// number of audio frames behind it and the size of the whole stream. When
// that size matches the stream exactly, nothing was cut off or added since
// it was written and the count can be believed; a walk over every frame of
// a large file costs far more than copying it.
struct InfoFrame {
    bool variable = false;  // "Xing" (variable bit rate) rather than "Info"
    uint32_t frames = 0;
    uint32_t bytes = 0;
    uint32_t frameSize = 0;  // of the info frame itself
    int rate = 0;
    double smallestFrame = 0;  // bytes of a frame of this kind at the lowest and highest bit rate
    double largestFrame = 0;

    // The counts must describe frames that could exist: an average frame
    // size between the smallest and largest possible, or, for a constant bit
    // rate, the size of the info frame's own bit rate.
    bool Describes(uint64_t streamSize) const {
        if (frames == 0 || bytes != streamSize || streamSize <= frameSize) return false;
        const double average = double(streamSize - frameSize) / frames;
        return variable ? average >= smallestFrame && average <= largestFrame
                        : average >= frameSize - 1.0 && average <= frameSize + 1.0;
    }
};

uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

std::optional<InfoFrame> ReadInfoFrame(WindowedFile& file, const AudioRange& range) {
    unsigned char b[4 + 2 + 32 + 16];
    if (range.end - range.begin < sizeof b || !file.ReadAt(range.begin, b, sizeof b)) return std::nullopt;
    const uint32_t h = BigEndian32(b);
    const int versionBits = int(h >> 19) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int layerBits = int(h >> 17) & 3;    // 1 layer III
    const int bitrateIndex = int(h >> 12) & 15;
    const int rateIndex = int(h >> 10) & 3;
    if ((h >> 21) != 0x7FF || versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 ||
        rateIndex == 3) {
        return std::nullopt;
    }
    static constexpr int kKbps[2][15] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
                                         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    static constexpr int kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = versionBits == 3;
    InfoFrame frame;
    frame.rate = kRates[rateIndex] >> (mpeg1 ? 0 : versionBits == 2 ? 1 : 2);
    const int bitrate = kKbps[mpeg1 ? 0 : 1][bitrateIndex] * 1000;
    const int factor = mpeg1 ? 144 : 72;
    frame.frameSize = uint32_t(factor * bitrate / frame.rate) + ((h >> 9) & 1);
    frame.smallestFrame = double(factor * kKbps[mpeg1 ? 0 : 1][1] * 1000 / frame.rate);
    frame.largestFrame = double(factor * kKbps[mpeg1 ? 0 : 1][14] * 1000 / frame.rate + 1);
    const bool mono = ((h >> 6) & 3) == 3;
    const bool crc = ((h >> 16) & 1) == 0;
    const size_t at = 4 + (crc ? 2 : 0) + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    if (std::memcmp(b + at, "Xing", 4) == 0) {
        frame.variable = true;
    } else if (std::memcmp(b + at, "Info", 4) != 0) {
        return std::nullopt;
    }
    const uint32_t flags = BigEndian32(b + at + 4);
    if ((flags & 3) != 3) return std::nullopt;  // both the frame count and the stream size
    frame.frames = BigEndian32(b + at + 8);
    frame.bytes = BigEndian32(b + at + 12);
    return frame;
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

// The decoder, set up on first use. Setting one up costs more than reading
// the first frames of a file, so one serves every file.
mpg123_handle* Decoder(Mpg123Handle& decoder) {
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

std::optional<Mp3HeaderInfo> InspectMpeg(WindowedFile& file, const AudioRange& range, Mpg123Handle& decoder) {
    const uint64_t size = range.end - range.begin;
    char magic[4];
    if (size < 4 || !file.ReadAt(range.begin, magic, sizeof magic)) return std::nullopt;
    // Ogg pages are full of byte patterns that pass for frame headers.
    if (std::memcmp(magic, "OggS", 4) == 0) return std::nullopt;

    mpg123_handle* mh = Decoder(decoder);
    if (mh == nullptr) return std::nullopt;
    const std::optional<InfoFrame> infoFrame = ReadInfoFrame(file, range);
    RangeReader reader{file, range.begin, size};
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

// ---------------------------------------------------------------------------
// Tags

// A TagLib file over bytes already read, so tags are parsed from memory and
// the path never goes through TagLib's own file name handling.
class MemoryFile : public TagLib::File {
public:
    explicit MemoryFile(TagLib::IOStream* stream) : TagLib::File(stream) {}
    TagLib::Tag* tag() const override { return nullptr; }
    TagLib::AudioProperties* audioProperties() const override { return nullptr; }
    bool save() override { return false; }
};

TagLib::ByteVector ReadBytes(WindowedFile& file, uint64_t offset, uint64_t count) {
    TagLib::ByteVector bytes(static_cast<unsigned int>(count), '\0');
    if (!file.ReadAt(offset, bytes.data(), bytes.size())) return {};
    return bytes;
}

// Size of the ID3v2 tag at the start of the file, or 0 when there is none.
uint64_t FirstId3v2Size(WindowedFile& file, const AudioRange& range) {
    unsigned char h[10];
    if (range.begin < sizeof h || !file.ReadAt(0, h, sizeof h)) return 0;
    uint64_t size = 10 + (uint64_t(h[6] & 0x7F) << 21 | uint64_t(h[7] & 0x7F) << 14 | uint64_t(h[8] & 0x7F) << 7 |
                          uint64_t(h[9] & 0x7F));
    if (h[3] == 4 && (h[5] & 0x10) != 0) size += 10;
    return std::min(size, range.begin);
}

// The last frame of a kind wins; values of a multi-value frame are joined
// with "/", as ID3v2.3 writers separate them.
std::string LastText(const TagLib::ID3v2::Tag& tag, const char* id) {
    const auto& map = tag.frameListMap();
    auto found = map.find(id);
    if (found == map.end() || found->second.isEmpty()) return {};
    const auto* frame = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(found->second.back());
    if (frame == nullptr) return {};
    std::string text;
    for (const auto& value : frame->fieldList()) {
        if (!text.empty()) text += '/';
        text += ToUtf8(value);
    }
    return text;
}

void FillMissing(std::string& field, const TagLib::String& fallback) {
    if (field.empty()) field = ToUtf8(fallback);
}

// TagLib 1.13 drops the whole text of a UTF-8 frame that holds one invalid
// byte. Each such byte becomes "?" here, in place so no size changes.
void ReplaceBrokenUtf8InTextFrames(TagLib::ByteVector& tag) {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(tag[static_cast<unsigned int>(i)]); };
    if (tag.size() < 10) return;
    const unsigned version = at(3);
    if ((version != 3 && version != 4) || (at(5) & 0x80) != 0) return;  // whole-tag unsynchronisation
    const auto number = [&](size_t i) {
        return version == 4 ? uint32_t(at(i) & 0x7F) << 21 | uint32_t(at(i + 1) & 0x7F) << 14 |
                                  uint32_t(at(i + 2) & 0x7F) << 7 | uint32_t(at(i + 3) & 0x7F)
                            : uint32_t(at(i)) << 24 | uint32_t(at(i + 1)) << 16 | uint32_t(at(i + 2)) << 8 | at(i + 3);
    };
    size_t pos = 10;
    if ((at(5) & 0x40) != 0 && tag.size() >= 14) pos += version == 4 ? number(10) : number(10) + 4;
    while (pos + 10 <= tag.size() && at(pos) != 0) {
        const size_t body = pos + 10;
        const size_t size = number(pos + 4);
        if (size > tag.size() - body) break;
        // Compressed, encrypted or unsynchronised frames are left to TagLib.
        const bool plain = version == 4 ? (at(pos + 9) & 0x0F) == 0 : (at(pos + 9) & 0xC0) == 0;
        if (plain && at(pos) == 'T' && size > 1 && at(body) == 3) {
            std::string_view text(tag.data() + body + 1, size - 1);
            for (size_t i = 0; i < text.size();) {
                size_t length = Utf8SequenceLength(text.substr(i));
                if (length == 0) {
                    tag[static_cast<unsigned int>(body + 1 + i)] = '?';
                    length = 1;
                }
                i += length;
            }
        }
        pos = body + size;
    }
}

TagTexts ReadTexts(WindowedFile& file, const AudioRange& range) {
    const uint64_t fileSize = file.Size();
    TagTexts texts;
    // The first tag in front is the one players read; later ones are left
    // over from taggers that prepended instead of replacing.
    if (uint64_t size = FirstId3v2Size(file, range); size > 0) {
        TagLib::ByteVector bytes = ReadBytes(file, 0, size);
        ReplaceBrokenUtf8InTextFrames(bytes);
        TagLib::ByteVectorStream stream(bytes);
        MemoryFile memory(&stream);
        TagLib::ID3v2::Tag tag(&memory, 0);
        texts.title = LastText(tag, "TIT2");
        texts.subtitle = LastText(tag, "TIT3");
        texts.artist = LastText(tag, "TPE1");
        texts.album = LastText(tag, "TALB");
    }
    // ID3v1 sits at the very end, behind any APE or Lyrics3 tag.
    constexpr uint64_t kId3v1Size = 128;
    if (fileSize >= kId3v1Size && fileSize - kId3v1Size >= range.end) {
        TagLib::ByteVector bytes = ReadBytes(file, fileSize - kId3v1Size, kId3v1Size);
        if (bytes.startsWith("TAG")) {
            TagLib::ByteVectorStream stream(bytes);
            MemoryFile memory(&stream);
            TagLib::ID3v1::Tag tag(&memory, 0);
            FillMissing(texts.title, tag.title());
            FillMissing(texts.artist, tag.artist());
            FillMissing(texts.album, tag.album());
        }
    }
    return texts;
}

// ---------------------------------------------------------------------------
// Strip

void CopyRange(platform::File& from, platform::File& to, const AudioRange& range) {
    const size_t capacity = static_cast<size_t>(std::min<uint64_t>(range.end - range.begin, 1 << 20));
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    from.Seek(range.begin);
    for (uint64_t left = range.end - range.begin; left > 0;) {
        size_t chunk = static_cast<size_t>(std::min<uint64_t>(left, capacity));
        if (from.Read(buffer.get(), chunk) != chunk) {
            throw platform::FileError("The file " + from.Path() + " became shorter while it was read.", from.Path());
        }
        to.Write(buffer.get(), chunk);
        left -= chunk;
    }
}

}  // namespace

struct TagObject::State {
    struct Findings {
        bool linked = false;
        std::optional<Mp3HeaderInfo> mp3;
        TagTexts texts;
    };
    Findings found;
    Mpg123Handle decoder;
};

TagObject::TagObject() : state_(std::make_unique<State>()) { InitialiseLibraries(); }

TagObject::~TagObject() = default;

bool TagObject::Link(const std::string& path) {
    Clear();
    try {
        std::optional<WindowedFile> file = WindowedFile::Open(path);
        return file && Link(*file);
    } catch (const std::exception&) {
        return false;
    }
}

bool TagObject::Link(WindowedFile& file) {
    Clear();
    try {
        const AudioRange range = FindAudioRange(file);
        State::Findings found;
        found.mp3 = InspectMpeg(file, range, state_->decoder);
        found.texts = ReadTexts(file, range);
        found.linked = true;
        state_->found = std::move(found);
        return true;
    } catch (const std::exception&) {
        Clear();
        return false;
    }
}

std::optional<Mp3HeaderInfo> TagObject::GetMp3HeaderInfo() const { return state_->found.mp3; }

TagTexts TagObject::GetTexts() const { return state_->found.texts; }

void TagObject::Clear() { state_->found = {}; }

bool TagObject::IsEmpty() const { return !state_->found.linked; }

bool TagObject::Strip(const std::string& path) {
    std::filesystem::path target = platform::ToFsPath(path);
    std::filesystem::path temporary;
    std::string temporaryText;
    bool madeTemporary = false;
    try {
        // The new file replaces the one a link leads to, not the link.
        if (std::filesystem::is_symlink(target)) target = std::filesystem::canonical(target);
        // The audio goes to a new file that replaces the old one only once it
        // is complete, so a failure part way leaves the original as it was.
        temporary = target;
        temporary += ".strip-tmp";
        temporaryText = platform::FromFsPath(temporary);
        AudioRange range;
        {
            std::optional<WindowedFile> file = WindowedFile::Open(platform::FromFsPath(target));
            if (!file) return false;
            range = FindAudioRange(*file);
            if (range.IsWhole(file->Size())) return true;
            if (range.begin > 0) {
                auto out = platform::File::Open(temporaryText, platform::File::Mode::CreateWrite);
                if (!out) return false;
                madeTemporary = true;
                CopyRange(file->File(), *out, range);
                out->Close();
            }
        }
        std::error_code error;
        if (range.begin == 0) {
            // Only tags behind the audio: cutting them off is all it takes.
            std::filesystem::resize_file(target, range.end, error);
            return !error;
        }
        std::filesystem::permissions(temporary, std::filesystem::status(target).permissions(), error);
        std::filesystem::rename(temporary, target, error);
        if (!error) return true;
    } catch (const std::exception&) {
    }
    std::error_code ignored;
    if (madeTemporary) std::filesystem::remove(temporary, ignored);
    return false;
}
