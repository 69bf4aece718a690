/*
 * Builds audio files that claim or hold what a real recording would not, for tests of how such
 * files are read. Most makers start from a well-formed file, got through Signal, MadeOnce or
 * MakeSource, and read it into memory. They find the field to change with ChunkAt, a search or a
 * fixed offset, overwrite it in place so that the file keeps its length, and let Placed write the
 * result into the caller's directory. CutTo and FlipBitAt instead rework a file already on disk.
 */
#include "convert/HostileFiles.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "convert/AudioFixtures.h"

namespace convertfixtures {

namespace fs = std::filesystem;

namespace {

// The offset of the first chunk named id in a RIFF or IFF file, behind its
// 12-byte file header.
size_t ChunkAt(const std::string& bytes, const char* id, bool bigEndian) {
    // Each chunk is a 4-byte id, a 4-byte size and a body. The result points at the id, so callers
    // add 8 to reach the body.
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = 0;
        for (int i = 0; i < 4; ++i) {
            // The most significant byte is taken first in either order: i walks up from 0 for
            // AIFF, 3 - i walks down from 3 for WAV.
            const auto byte = static_cast<unsigned char>(bytes[at + 4 + size_t(bigEndian ? i : 3 - i)]);
            size = size << 8 | byte;
        }
        if (bytes.compare(at, 4, id) == 0) return at;
        // A body of odd size is followed by a pad byte its size leaves out: a size of 5 moves on
        // by 14, a size of 18 by 26.
        at += 8 + size + (size & 1);
    }
    throw std::runtime_error(std::string("no ") + id + " chunk");
}

// Overwrites count bytes that must already exist; bits of value above them are dropped.
void PutBig(std::string& bytes, size_t at, uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i, value >>= 8) bytes[at + size_t(i)] = static_cast<char>(value & 0xFF);
}

void PutLittle(std::string& bytes, size_t at, uint64_t value, int count) {
    for (int i = 0; i < count; ++i, value >>= 8) bytes[at + size_t(i)] = static_cast<char>(value & 0xFF);
}

// IEEE 754 80-bit extended, as AIFF keeps its sample rate.
void PutExtended(std::string& bytes, size_t at, double value) {
    int exponent = 0;
    const double mantissa = std::frexp(value, &exponent);  // value = mantissa * 2^exponent, mantissa in [0.5, 1)
    // The format counts its mantissa from 1 to 2, so the exponent is one less than frexp's, plus
    // the bias: 44100 gives 16, stored as 16398. No sign is written, so value must be positive.
    PutBig(bytes, at, uint64_t(exponent - 1 + 16383), 2);
    // The top bit is stored here, not implied as in a double; 44100 becomes 0xAC44 followed by
    // zeros.
    PutBig(bytes, at + 2, uint64_t(std::ldexp(mantissa, 64)), 8);
}

std::string Signal(const std::string& key, const std::string& extension, double seconds,
                   const std::vector<std::string>& encoder) {
    return MadeOnce(key, extension, [&](const fixtures::TempDir& work, const std::string& out) {
        // The suffix keeps the encoder's input apart from its output, which may be a .wav too.
        const std::string wav = work.Join(fs::path(out).stem().string() + "-signal.wav");
        WriteSignalWav(wav, seconds);
        std::vector<std::string> run = encoder;
        for (std::string& arg : run) {
            if (arg == "IN") arg = wav;
            if (arg == "OUT") arg = out;
        }
        RunTool(run);
    });
}

std::string Placed(const fixtures::TempDir& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir.Join(name);
    fs::create_directories(fs::path(path).parent_path());
    fixtures::WriteBytes(path, bytes);
    return path;
}

}  // namespace

std::string FloatWavWith(const fixtures::TempDir& dir, const std::string& name, const std::vector<float>& bad,
                         double seconds) {
    // The length is part of the key, so that signals of 1 s and 2 s are kept apart, as float-1000
    // and float-2000.
    const std::string made =
        Signal("float-" + std::to_string(std::lround(seconds * 1000)), ".wav", seconds,
               {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", "IN", "-c:a", "pcm_f32le", "-f", "wav", "OUT"});
    std::string bytes = fixtures::ReadBytes(made);
    const size_t data = ChunkAt(bytes, "data", false) + 8;
    for (size_t i = 0; i < bad.size(); ++i) {
        // The default 2 s hold 88200 frames, so 15 bad samples fit, the last at frame 83790.
        const size_t frame = 22050 + i * 4410;
        for (size_t channel = 0; channel < 2; ++channel) {
            const size_t at = data + (frame * 2 + channel) * 4;
            if (at + 4 > bytes.size()) throw std::runtime_error("the float WAV is too short for its bad samples");
            std::memcpy(&bytes[at], &bad[i], 4);
        }
    }
    return Placed(dir, name, bytes);
}

std::string AiffClaiming(const fixtures::TempDir& dir, const std::string& name, double sampleRate,
                         std::optional<uint32_t> frames) {
    const std::string made = Signal("aiff-claims", ".aiff", 1.0,
                                    {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", "IN", "-f", "aiff", "OUT"});
    std::string bytes = fixtures::ReadBytes(made);
    // COMM: channels (2 bytes), frames (4), bits (2), rate (10).
    const size_t comm = ChunkAt(bytes, "COMM", true) + 8;
    // Without frames the encoder's own count stays.
    if (frames) PutBig(bytes, comm + 2, *frames, 4);
    PutExtended(bytes, comm + 8, sampleRate);
    return Placed(dir, name, bytes);
}

// Frames take 4 bytes and 4096 bytes of slack are allowed, rounded down: 176454 bytes give 45137
// frames.
uint32_t MostPcmFrames(uint64_t size) { return static_cast<uint32_t>((size + 4096) / 4); }

std::string FlacClaiming(const fixtures::TempDir& dir, const std::string& name, uint64_t totalSamples,
                         double seconds) {
    const std::string made =
        Signal("flac-claims-" + std::to_string(std::lround(seconds * 1000)), ".flac", seconds,
               {"flac", "--silent", "-f", "-o", "OUT", "IN"});
    std::string bytes = fixtures::ReadBytes(made);
    // STREAMINFO comes first: behind "fLaC", its block header and 10 bytes
    // of block and frame sizes, 64 bits end in the 36 of the sample count.
    uint64_t packed = 0;
    for (int i = 0; i < 8; ++i) packed = packed << 8 | static_cast<unsigned char>(bytes[18 + size_t(i)]);
    // The upper 28 bits, which hold rate, channels and sample size, stay as encoded; a count wider
    // than 36 bits is trimmed so that it cannot spill into them.
    packed = (packed & ~((uint64_t{1} << 36) - 1)) | (totalSamples & ((uint64_t{1} << 36) - 1));
    PutBig(bytes, 18, packed, 8);
    return Placed(dir, name, bytes);
}

std::string WavClaimingChannels(const fixtures::TempDir& dir, const std::string& name, int channels) {
    const std::string made = MadeOnce("wav-claims", ".wav", [](const fixtures::TempDir&, const std::string& out) {
        WriteSignalWav(out, 1.0);
    });
    std::string bytes = fixtures::ReadBytes(made);
    // fmt: format (2 bytes), channels (2), rate (4), byte rate (4), block size (2), bits (2).
    const size_t fmt = ChunkAt(bytes, "fmt ", false) + 8;
    PutLittle(bytes, fmt + 2, uint64_t(channels), 2);
    // 32 channels give 2822400 bytes a second and blocks of 64 bytes, while the data chunk keeps
    // its stereo samples.
    PutLittle(bytes, fmt + 8, uint64_t(44100 * channels * 2), 4);
    PutLittle(bytes, fmt + 12, uint64_t(channels * 2), 2);
    return Placed(dir, name, bytes);
}

std::string M4aClaimingChunks(const fixtures::TempDir& dir, const std::string& name, uint32_t entries) {
    // The source gets a directory of its own, so it cannot collide with name in dir.
    fixtures::TempDir work;
    std::string bytes = fixtures::ReadBytes(MakeSource(work, SourceKind::Aac, "a.m4a", 1.0));
    // stco: its type, version and flags (4 bytes), the entry count.
    const size_t stco = bytes.find("stco");
    if (stco == std::string::npos) throw std::runtime_error("no stco box");
    PutBig(bytes, stco + 8, entries, 4);
    return Placed(dir, name, bytes);
}

std::string SdpText(const fixtures::TempDir& dir, const std::string& name) {
    return Placed(dir, name,
                  "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=Radio\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\n"
                  "m=audio 5004 RTP/AVP 96\r\na=rtpmap:96 MPEG4-GENERIC/44100/2\r\n"
                  "a=fmtp:96 streamtype=5; profile-level-id=15; mode=AAC-hbr; config=1210; SizeLength=13\r\n");
}

void CutTo(const std::string& path, double fraction) {
    const std::string bytes = fixtures::ReadBytes(path);
    // The length is rounded down; 0 leaves an empty file, 1 the whole one.
    fixtures::WriteBytes(path, bytes.substr(0, static_cast<size_t>(static_cast<double>(bytes.size()) * fraction)));
}

void FlipBitAt(const std::string& path, double fraction) {
    std::string bytes = fixtures::ReadBytes(path);
    // fraction must stay below 1 and the file must hold a byte, since 1 would point just past the
    // end. In 1000 bytes, 0.5 picks byte 500.
    const auto at = static_cast<size_t>(static_cast<double>(bytes.size()) * fraction);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x08);
    fixtures::WriteBytes(path, bytes);
}

}  // namespace convertfixtures
