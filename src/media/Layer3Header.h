#pragma once
// The four header bytes of an MPEG-1, MPEG-2 or MPEG-2.5 Layer III frame:
// what the info frame reader and the gain change both go by to tell a frame
// and its size.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace harvola {

struct Layer3Header {
    int versionBits = 0;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int bitrateIndex = 0;
    int rate = 0;  // samples per second
    bool padding = false;
    int mode = 0;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    bool crc = false;  // a CRC-16 follows the header

    [[nodiscard]] bool Mpeg1() const { return versionBits == 3; }
    [[nodiscard]] bool Mono() const { return mode == 3; }
    [[nodiscard]] int Channels() const { return Mono() ? 1 : 2; }
    // Bytes of a frame of this kind at another bit rate index (1 to 14).
    [[nodiscard]] uint32_t FrameSizeAt(int index, bool padded) const;
    [[nodiscard]] uint32_t FrameSize() const { return FrameSizeAt(bitrateIndex, padding); }
    // Where the side information starts, behind the header and its CRC.
    [[nodiscard]] size_t SideInfoOffset() const { return crc ? 6 : 4; }
};

// Bytes of side information in a Layer III frame.
[[nodiscard]] constexpr size_t Layer3SideInfoSize(bool mpeg1, bool mono) { return mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17); }

// header (the first four bytes, most significant first) as a Layer III
// frame's; nullopt for any other layer, a reserved version, sample rate or
// bit rate, and free format, whose frames state no size.
[[nodiscard]] std::optional<Layer3Header> ParseLayer3Header(uint32_t header);

}  // namespace harvola
