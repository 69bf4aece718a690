/*
 * Reads the Xing or Info header from the first MPEG layer III frame of an audio range and judges
 * whether its totals fit a stream. ReadInfoFrame decodes the frame header, which fixes both the
 * frame size limits and where the marker lies. Describes then uses those values.
 */
#include "media/InfoFrame.h"

#include <cstring>

#include "media/ByteOrder.h"

namespace harvola {

size_t InfoHeaderOffset(bool mpeg1, bool mono, bool crc) {
    const size_t sideInformation = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return (crc ? 2 : 0) + sideInformation;
}

bool InfoFrame::Describes(uint64_t streamSize) const {
    // These checks also keep the subtraction from wrapping and the division from a zero count.
    if (frames == 0 || bytes != streamSize || streamSize <= frameSize) return false;
    // The byte total includes the info frame itself, the frame count does not.
    const double average = double(streamSize - frameSize) / frames;
    return variable ? average >= smallestFrame && average <= largestFrame
                    : average >= frameSize - 1.0 && average <= frameSize + 1.0;
}

std::optional<InfoFrame> ReadInfoFrame(WindowedFile& file, const AudioRange& range) {
    // Frame header, CRC, longest side information, then marker, flags and both totals.
    unsigned char b[4 + 2 + 32 + 16];
    if (range.end - range.begin < sizeof b || !file.ReadAt(range.begin, b, sizeof b)) return std::nullopt;
    const uint32_t h = BigEndian32(b);
    const int versionBits = int(h >> 19) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int layerBits = int(h >> 17) & 3;    // 1 layer III
    const int bitrateIndex = int(h >> 12) & 15;
    const int rateIndex = int(h >> 10) & 3;
    // Also keeps the table lookups in bounds: index 15 and rate 3 have no entry.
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
    // MPEG-1 at 128 kbps and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes, or 418 with the
    // padding bit.
    frame.frameSize = uint32_t(factor * bitrate / frame.rate) + ((h >> 9) & 1);
    frame.smallestFrame = double(factor * kKbps[mpeg1 ? 0 : 1][1] * 1000 / frame.rate);
    frame.largestFrame = double(factor * kKbps[mpeg1 ? 0 : 1][14] * 1000 / frame.rate + 1);
    const bool mono = ((h >> 6) & 3) == 3;
    const bool crc = ((h >> 16) & 1) == 0;
    const size_t at = 4 + InfoHeaderOffset(mpeg1, mono, crc);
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

}  // namespace harvola
