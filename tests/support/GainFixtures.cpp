/*
 * Makes quiet MP3 test inputs with lame and ffmpeg, and reads and edits Layer III frames bit by
 * bit, so that a test can work out the expected bytes of a gain change by itself. BackToBack walks
 * the frame headers and AudioFrames drops a leading info frame from its result. The resulting list
 * goes with the bytes to the functions that count, read or change gains. Those find their fields
 * through GranuleBits and trust the offsets they are given, so the list must describe those very
 * bytes, or be moved with Shifted first. The editing functions work on their own copy and keep its
 * length, so the same list fits the result.
 */
#include "support/GainFixtures.h"

#include <algorithm>
#include <stdexcept>

#include "convert/AudioFixtures.h"
#include "support/Process.h"

namespace gainfixtures {

using harvola::platform::File;

namespace {

const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Reads most significant bit first, as the bit stream is laid out: bit 0 is the 0x80 bit of byte
// 0. Nothing checks the range, so bit + count must stay within bytes.
unsigned Bits(const std::string& bytes, size_t bit, int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i, ++bit) value = value << 1 | ((Bytes(bytes)[bit / 8] >> (7 - bit % 8)) & 1u);
    return value;
}

// The counterpart of Bits, changing just the count bits from bit on. For bit 21 the mask is 0x80
// >> 5 = 0x04 in byte 2. Bits of value above count are dropped.
void SetBits(std::string& bytes, size_t bit, int count, unsigned value) {
    for (int i = count - 1; i >= 0; --i, ++bit) {
        const char mask = static_cast<char>(0x80u >> (bit % 8));
        bytes[bit / 8] = static_cast<char>(((value >> i) & 1u) != 0 ? bytes[bit / 8] | mask : bytes[bit / 8] & ~mask);
    }
}

constexpr size_t kGainBit = 21;  // behind part2_3_length (12 bits) and big_values (9)

}  // namespace

namespace {

// The silence flag is not part of the key, so kind has to differ between the two variants or one
// would get the other's file.
std::string Encoded(const std::string& kind, const std::vector<std::string>& lameArgs, double seconds, bool silence) {
    std::string key = kind + "-" + std::to_string(seconds);
    for (const std::string& arg : lameArgs) key += "_" + arg;
    const std::string made =
        convertfixtures::MadeOnce(key, ".mp3", [&](const fixtures::TempDir& work, const std::string& out) {
            std::string wav = work.Join("quiet-signal.wav");
            convertfixtures::WriteSignalWav(wav, seconds);
            // From here wav names the joined file, which is what lame encodes below.
            if (silence) {
                const std::string signal = wav;
                wav = work.Join("quiet-after-silence.wav");
                convertfixtures::RunTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                          "anullsrc=r=44100:cl=stereo:d=1", "-i", signal, "-filter_complex",
                                          "[0][1]concat=n=2:v=0:a=1", "-c:a", "pcm_s16le", wav});
            }
            std::vector<std::string> run{"lame", "--quiet", "--scale", "0.3"};
            run.insert(run.end(), lameArgs.begin(), lameArgs.end());
            run.insert(run.end(), {wav, out});
            convertfixtures::RunTool(run);
        });
    return fixtures::ReadBytes(made);
}

}  // namespace

std::string QuietMp3(const std::vector<std::string>& lameArgs, double seconds) {
    return Encoded("quiet", lameArgs, seconds, false);
}

std::string QuietMp3AfterSilence(const std::vector<std::string>& lameArgs) {
    return Encoded("quiet-after-silence", lameArgs, 2.0, true);
}

OpenCopy::OpenCopy(const std::string& path, const std::string& bytes) : path_(path) {
    harvola::platform::Result<harvola::platform::File> made = File::Open(path, File::Mode::NewReadWrite);
    if (!made) throw std::runtime_error("cannot make " + path);
    file_.emplace(std::move(*made));
    file_->Write(bytes.data(), bytes.size());
}

std::string CrcComplaints(const fixtures::TempDir& dir, const std::string& path) {
    // The decoded audio is discarded and only errors are logged. A failed run gets its status in
    // front, so it never returns an empty string, which would read as no complaints.
    const fixtures::ProcessOutcome run = fixtures::RunProgram(
        "/usr/bin/ffmpeg", {"-nostdin", "-v", "error", "-err_detect", "crccheck", "-i", path, "-f", "null", "-"},
        dir.Path(), dir.Path(), dir.Path());
    return run.status == 0 ? run.err : "status " + std::to_string(run.status) + ": " + run.err;
}

std::optional<FrameAt> FrameHeaderAt(const std::string& bytes, size_t at) {
    static constexpr int kKbps[2][16] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
                                         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
    // Indexed by the version bits. Row 1 is the reserved version: its zeros make the rate check
    // below refuse it.
    static constexpr int kRates[4][4] = {
        {11025, 12000, 8000, 0}, {}, {22050, 24000, 16000, 0}, {44100, 48000, 32000, 0}};
    if (at + 4 > bytes.size()) return std::nullopt;
    const unsigned char* h = Bytes(bytes) + at;
    FrameAt frame;
    frame.offset = at;
    frame.versionBits = (h[1] >> 3) & 3;
    // Both indexes stay inside the tables whatever the bytes hold, so the lookups can come before
    // the header is checked.
    const int kbps = kKbps[frame.Mpeg1() ? 0 : 1][h[2] >> 4];
    const int rate = kRates[frame.versionBits][(h[2] >> 2) & 3];
    // Sync, layer III, a stated bit rate and a sample rate.
    if (h[0] != 0xFF || (h[1] & 0xE6) != 0xE2 || kbps == 0 || rate == 0) return std::nullopt;
    // Whole-number division comes before the padding byte is added: MPEG-1 at 128 kbit/s and 44100
    // Hz gives 18432000 / 44100 = 417, or 418 with padding.
    frame.size = size_t((frame.Mpeg1() ? 144000 : 72000) * kbps / rate + ((h[2] >> 1) & 1));
    frame.mode = h[3] >> 6;
    // The header bit is inverted: 0 means that a CRC follows.
    frame.crc = (h[1] & 1) == 0;
    return frame;
}

// Does not search for a sync, so from must be exactly at a header. An accepted frame has a size
// above 0, so the walk moves on each time and ends.
std::vector<FrameAt> BackToBack(const std::string& bytes, size_t from) {
    std::vector<FrameAt> frames;
    while (std::optional<FrameAt> frame = FrameHeaderAt(bytes, from)) {
        if (frame->offset + frame->size > bytes.size()) break;
        frames.push_back(*frame);
        from += frame->size;
    }
    return frames;
}

std::vector<FrameAt> AudioFrames(const std::string& bytes) {
    std::vector<FrameAt> frames = BackToBack(bytes);
    if (frames.empty()) return frames;
    // The info tag sits behind the side information, at most 4 + 2 + 32 = 38 bytes in, so 48 bytes
    // cover it.
    const std::string head = bytes.substr(frames[0].offset, 48);
    if (head.find("Info") != std::string::npos || head.find("Xing") != std::string::npos) frames.erase(frames.begin());
    return frames;
}

std::vector<FrameAt> Shifted(std::vector<FrameAt> frames, size_t shift) {
    for (FrameAt& frame : frames) frame.offset += shift;
    return frames;
}

// Side information behind the header (and CRC); in it main_data_begin and
// private_bits (and the scfsi bits of MPEG-1), then 59 bits a granule and
// channel in MPEG-1, 63 in MPEG-2 and 2.5.
std::vector<size_t> GranuleBits(const FrameAt& frame) {
    const size_t side = (frame.offset + (frame.crc ? 6 : 4)) * 8;
    const size_t first = frame.Mpeg1() ? (frame.Channels() == 1 ? 18 : 20) : (frame.Channels() == 1 ? 9 : 10);
    const int granules = frame.Mpeg1() ? 2 : 1;
    std::vector<size_t> bits;
    // Channels vary fastest within a granule. An MPEG-1 stereo frame at offset 0 without CRC gives
    // 32 + 20 = 52, then 111, 170 and 229.
    for (int unit = 0; unit < granules * frame.Channels(); ++unit) {
        bits.push_back(side + first + size_t(unit) * (frame.Mpeg1() ? 59 : 63));
    }
    return bits;
}

int64_t SoundingFrames(const std::string& bytes, const std::vector<FrameAt>& frames) {
    return std::count_if(frames.begin(), frames.end(), [&](const FrameAt& frame) {
        const std::vector<size_t> granules = GranuleBits(frame);
        return std::any_of(granules.begin(), granules.end(), [&](size_t at) { return Bits(bytes, at, 12) != 0; });
    });
}

std::vector<int> Gains(const std::string& bytes, const std::vector<FrameAt>& frames) {
    std::vector<int> gains;
    for (const FrameAt& frame : frames) {
        for (size_t at : GranuleBits(frame)) {
            // Silent granules are left out, so an index into the result is not a granule number.
            if (Bits(bytes, at, 12) != 0) gains.push_back(int(Bits(bytes, at + kGainBit, 8)));
        }
    }
    return gains;
}

std::string WithGain(std::string bytes, const std::vector<FrameAt>& frames, int steps) {
    for (const FrameAt& frame : frames) {
        for (size_t at : GranuleBits(frame)) {
            if (Bits(bytes, at, 12) == 0) continue;
            const int gain = int(Bits(bytes, at + kGainBit, 8));
            // Clamping keeps the sum from wrapping in its 8 bits: 254 + 3 becomes 255, not 1.
            SetBits(bytes, at + kGainBit, 8, unsigned(std::clamp(gain + steps, 0, 255)));
        }
    }
    return bytes;
}

std::string WithSilentGains(std::string bytes, const std::vector<FrameAt>& frames, int value, int* count) {
    *count = 0;
    for (const FrameAt& frame : frames) {
        for (size_t at : GranuleBits(frame)) {
            if (Bits(bytes, at, 12) != 0) continue;
            // Just the low 8 bits of value are stored, so it should lie within 0 to 255.
            SetBits(bytes, at + kGainBit, 8, unsigned(value));
            ++*count;
        }
    }
    return bytes;
}

std::string WithoutCrcs(std::string bytes, const std::vector<FrameAt>& frames) {
    for (const FrameAt& frame : frames) {
        // The CRC is the two bytes right behind the 4-byte header. Zeroing both sides lets copies
        // be compared apart from their CRCs.
        if (frame.crc) bytes.replace(frame.offset + 4, 2, 2, '\0');
    }
    return bytes;
}

}  // namespace gainfixtures
