#include "media/Mp3GlobalGain.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

#include "media/ByteOrder.h"
#include "media/Crc16.h"
#include "media/InfoFrame.h"
#include "media/Layer3Header.h"

namespace harvola {

namespace {

// As the stream probe: a run of frames is believed once this many follow one
// another without a gap, with the same version and sample rate.
constexpr int kConfirmFrames = 4;
// MPEG-1 at 320 kbit/s and 32 kHz, padded; MPEG-2.5 at 160 kbit/s and 8 kHz
// comes one byte short of it.
constexpr size_t kLargestFrame = 1441;
constexpr size_t kBlockSize = size_t{1} << 20;
// A block must hold what one look ahead reads, or the walk stops for good.
static_assert(kBlockSize > kConfirmFrames * kLargestFrame + 4);

unsigned ReadBits(const unsigned char* bytes, size_t bit, int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i, ++bit) value = value << 1 | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
    return value;
}

void WriteBits(unsigned char* bytes, size_t bit, int count, unsigned value) {
    for (int i = count - 1; i >= 0; --i, ++bit) {
        const auto mask = static_cast<unsigned char>(0x80u >> (bit % 8));
        bytes[bit / 8] = ((value >> i) & 1u) != 0 ? bytes[bit / 8] | mask : bytes[bit / 8] & ~mask;
    }
}

// Where the granules sit in the side information, in bits.
struct SideInfoLayout {
    size_t first = 0;  // behind main_data_begin, private_bits and (MPEG-1) scfsi
    size_t each = 0;   // bits of one granule of one channel
    int granules = 0;
};

SideInfoLayout LayoutOf(const Layer3Header& header) {
    if (header.Mpeg1()) return {header.Mono() ? 18u : 20u, 59, 2};
    return {header.Mono() ? 9u : 10u, 63, 1};
}

// Within a granule: part2_3_length (12 bits) and big_values (9) come first.
constexpr size_t kGainBit = 21;

bool SameStream(const Layer3Header& a, const Layer3Header& b) {
    return a.versionBits == b.versionBits && a.rate == b.rate;
}

// A Xing, Info or VBRI frame, which holds facts of the stream, not audio.
// LAME puts the marker where it would be without a CRC even into a frame
// that has one.
bool IsInfoFrame(const unsigned char* frame, size_t size, const Layer3Header& header) {
    auto has = [&](size_t offset, const char* marker) {
        return size >= offset + 4 && std::memcmp(frame + offset, marker, 4) == 0;
    };
    auto hasXingOrInfo = [&](size_t offset) { return has(offset, "Xing") || has(offset, "Info"); };
    const size_t at = 4 + InfoHeaderOffset(header.Mpeg1(), header.Mono(), false);
    return hasXingOrInfo(at) || (header.crc && hasXingOrInfo(at + 2)) || has(4 + 32, "VBRI");
}

// The CRC a frame with this side information should carry.
uint16_t FrameCrc(const unsigned char* frame, const unsigned char* sideInfo, size_t sideInfoSize) {
    return Crc16({sideInfo, sideInfoSize}, Crc16({frame + 2, 2}));
}

struct GainTally {
    int steps = 0;
    GlobalGainChange change;
    bool sounding = false;  // a granule that codes sound was seen
    int lowest = 255;
    int highest = 0;
    // The bytes changed in the span being walked.
    size_t changedBegin = SIZE_MAX;
    size_t changedEnd = 0;

    // Adds the steps to the global_gain of one granule of one channel; true when it changed.
    bool Change(unsigned char* sideInfo, size_t at);
    void Take(unsigned char* frame, size_t offset, const Layer3Header& header);
    GlobalGainChange Result() const;
};

bool GainTally::Change(unsigned char* sideInfo, size_t at) {
    // Nothing coded: every value of the granule is zero, whatever its gain.
    if (ReadBits(sideInfo, at, 12) == 0) return false;
    const int gain = int(ReadBits(sideInfo, at + kGainBit, 8));
    sounding = true;
    lowest = std::min(lowest, gain);
    highest = std::max(highest, gain);
    const int wanted = gain + steps;
    const int kept = std::clamp(wanted, 0, 255);
    if (kept != wanted) change.clamped = true;
    if (kept == gain) return false;
    WriteBits(sideInfo, at + kGainBit, 8, unsigned(kept));
    return true;
}

void GainTally::Take(unsigned char* frame, size_t offset, const Layer3Header& header) {
    ++change.frames;
    unsigned char* sideInfo = frame + header.SideInfoOffset();
    const size_t sideInfoSize = Layer3SideInfoSize(header.Mpeg1(), header.Mono());
    std::array<unsigned char, 32> before{};
    std::memcpy(before.data(), sideInfo, sideInfoSize);
    const SideInfoLayout layout = LayoutOf(header);
    bool changed = false;
    for (int unit = 0; unit < layout.granules * header.Channels(); ++unit) {
        changed |= Change(sideInfo, layout.first + size_t(unit) * layout.each);
    }
    if (!changed) return;
    ++change.changedFrames;
    if (header.crc) {
        // The CRC is linear: the new one differs from the stored one as much
        // as the new content's from the old content's. A right CRC stays
        // right; a wrong one stays wrong, so a checking decoder still drops
        // that frame, and taking the steps off gives its bytes back.
        const uint16_t stored = BigEndian16(frame + 4);
        const auto updated = static_cast<uint16_t>(stored ^ FrameCrc(frame, before.data(), sideInfoSize) ^
                                                   FrameCrc(frame, sideInfo, sideInfoSize));
        frame[4] = static_cast<unsigned char>(updated >> 8);
        frame[5] = static_cast<unsigned char>(updated & 0xFF);
    }
    changedBegin = std::min(changedBegin, offset);
    changedEnd = std::max(changedEnd, offset + header.SideInfoOffset() + sideInfoSize);
}

GlobalGainChange GainTally::Result() const {
    GlobalGainChange result = change;
    result.largestRaise = sounding ? 255 - highest : 0;
    result.largestLowering = sounding ? lowest : 0;
    return result;
}

enum class Verdict { Yes, No, NeedMore };

// Whether a run of frames starts at `at`: kConfirmFrames frames back to back
// with the version and sample rate of the first, or, in a stream too short
// for that (nothing believed before), fewer that end where the stream does.
// whole: bytes hold the rest of the stream.
Verdict StartsRun(std::span<const unsigned char> bytes, size_t at, bool whole, bool believedBefore) {
    std::optional<Layer3Header> first;
    for (int count = 0; count < kConfirmFrames; ++count) {
        if (at == bytes.size() && whole) return first && !believedBefore ? Verdict::Yes : Verdict::No;
        if (bytes.size() - at < 4) return whole ? Verdict::No : Verdict::NeedMore;
        const std::optional<Layer3Header> header = ParseLayer3Header(BigEndian32(bytes.data() + at));
        if (!header || (first && !SameStream(*first, *header))) return Verdict::No;
        if (bytes.size() - at < header->FrameSize()) return whole ? Verdict::No : Verdict::NeedMore;
        if (!first) first = header;
        at += header->FrameSize();
    }
    return Verdict::Yes;
}

// Whether the header of another frame of the stream (whole or cut short)
// starts at `next`, or the stream ends there. A frame followed by anything
// else may be one cut short, or junk that starts like a frame.
Verdict FrameFollows(std::span<const unsigned char> bytes, size_t next, bool whole, const Layer3Header& stream) {
    if (bytes.size() - next < 4) {
        if (!whole) return Verdict::NeedMore;
        return next == bytes.size() ? Verdict::Yes : Verdict::No;
    }
    const std::optional<Layer3Header> header = ParseLayer3Header(BigEndian32(bytes.data() + next));
    return header && SameStream(stream, *header) ? Verdict::Yes : Verdict::No;
}

struct GainWalk {
    GainTally tally;
    std::optional<Layer3Header> run;  // the believed run that the next frame may continue
    bool believed = false;            // some run was
};

// Changes the frames of bytes from `at` on; returns where it stopped: the end
// of bytes, or, unless they hold the rest of the stream (whole), the first
// byte it cannot judge before more follow. Bytes before that are final.
size_t Walk(std::span<unsigned char> bytes, size_t at, bool whole, GainWalk& walk) {
    while (bytes.size() - at >= 4) {
        const std::optional<Layer3Header> header = ParseLayer3Header(BigEndian32(bytes.data() + at));
        const bool fits = header && bytes.size() - at >= header->FrameSize();
        if (header && !fits && !whole) return at;
        // Junk, another stream or a frame cut short ends the run.
        if (walk.run && !(fits && SameStream(*walk.run, *header))) walk.run.reset();
        Verdict verdict = walk.run ? Verdict::Yes : StartsRun(bytes, at, whole, walk.believed);
        const size_t next = at + (header ? header->FrameSize() : 0);
        if (verdict == Verdict::Yes) verdict = FrameFollows(bytes, next, whole, *header);
        if (verdict == Verdict::NeedMore) return at;
        if (verdict == Verdict::No) {
            walk.run.reset();
            ++at;
            continue;
        }
        if (!walk.run) {
            walk.run = header;
            walk.believed = true;
            if (IsInfoFrame(bytes.data() + at, header->FrameSize(), *header)) {
                at = next;
                continue;
            }
        }
        walk.tally.Take(bytes.data() + at, at, *header);
        at = next;
    }
    return whole ? bytes.size() : at;
}

int WithinRange(int steps) { return std::clamp(steps, -255, 255); }  // more clamps every value all the same

}  // namespace

GlobalGainChange ApplyGlobalGain(std::span<unsigned char> stream, int steps) {
    GainWalk walk;
    walk.tally.steps = WithinRange(steps);
    Walk(stream, 0, true, walk);  // with the whole stream it walks to the end
    return walk.tally.Result();
}

GlobalGainChange ApplyGlobalGain(platform::File& file, int steps) {
    // Size() also writes out what the file's stream still buffers, which the
    // reads below would not see.
    const uint64_t size = file.Size();
    auto buffer = std::make_unique_for_overwrite<unsigned char[]>(kBlockSize);
    GainWalk walk;
    walk.tally.steps = WithinRange(steps);
    uint64_t start = 0;  // where the buffer's bytes are in the file
    size_t held = 0;
    for (;;) {
        const size_t wanted = kBlockSize - held;
        const size_t got = file.ReadUpTo(start + held, buffer.get() + held, wanted);
        held += got;
        const bool whole = got < wanted || start + held >= size;
        walk.tally.changedBegin = SIZE_MAX;
        walk.tally.changedEnd = 0;
        const size_t done = Walk({buffer.get(), held}, 0, whole, walk);
        if (walk.tally.changedBegin < walk.tally.changedEnd) {
            file.WriteAt(start + walk.tally.changedBegin, buffer.get() + walk.tally.changedBegin,
                         walk.tally.changedEnd - walk.tally.changedBegin);
        }
        if (whole) break;
        // The bytes not judged yet go first, and the next block behind them.
        std::memmove(buffer.get(), buffer.get() + done, held - done);
        start += done;
        held -= done;
    }
    return walk.tally.Result();
}

}  // namespace harvola
