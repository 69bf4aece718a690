/*
 * Unpacks the bit fields of a Layer III header and works out frame sizes from them.
 * ParseLayer3Header turns away the indexes that lie outside the tables or give no size, so
 * FrameSizeAt uses its result without checking again.
 */
#include "media/Layer3Header.h"

namespace harvola {

namespace {

constexpr int kKbps[2][15] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
                              {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
constexpr int kRates[3] = {44100, 48000, 32000};

}  // namespace

uint32_t Layer3Header::FrameSizeAt(int index, bool padded) const {
    const int bitrate = kKbps[Mpeg1() ? 0 : 1][index] * 1000;
    const int factor = Mpeg1() ? 144 : 72;  // bytes per bit per second of 1152 or 576 samples
    // The division drops the fraction: 144 * 128000 / 44100 gives 417, and padding makes it 418.
    return uint32_t(factor * bitrate / rate) + (padded ? 1 : 0);
}

std::optional<Layer3Header> ParseLayer3Header(uint32_t h) {
    const int versionBits = int(h >> 19) & 3;
    const int layerBits = int(h >> 17) & 3;  // 1 layer III
    const int bitrateIndex = int(h >> 12) & 15;
    const int rateIndex = int(h >> 10) & 3;
    if ((h >> 21) != 0x7FF || versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 ||
        rateIndex == 3) {
        return std::nullopt;
    }
    Layer3Header header;
    header.versionBits = versionBits;
    header.bitrateIndex = bitrateIndex;
    // 44100 becomes 22050 for MPEG-2 and 11025 for MPEG-2.5.
    header.rate = kRates[rateIndex] >> (versionBits == 3 ? 0 : versionBits == 2 ? 1 : 2);
    header.padding = ((h >> 9) & 1) != 0;
    header.mode = int(h >> 6) & 3;
    // The bit is inverted: 0 means a CRC is present.
    header.crc = ((h >> 16) & 1) == 0;
    return header;
}

}  // namespace harvola
