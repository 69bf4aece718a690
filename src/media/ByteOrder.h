#pragma once
// Numbers stored in a fixed run of bytes, as the tag and frame formats lay
// them out. Each reader takes bytes of any one-byte type (char from a
// string, uint8_t from a buffer).
#include <cstdint>

namespace harvola {

template <typename T>
concept OneByte = sizeof(T) == 1;

// Most significant byte first.
[[nodiscard]] constexpr uint16_t BigEndian16(const OneByte auto* p) {
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) << 8 | static_cast<uint8_t>(p[1]));
}

[[nodiscard]] constexpr uint32_t BigEndian24(const OneByte auto* p) {
    return uint32_t(static_cast<uint8_t>(p[0])) << 16 | uint32_t{BigEndian16(p + 1)};
}

[[nodiscard]] constexpr uint32_t BigEndian32(const OneByte auto* p) {
    return uint32_t(static_cast<uint8_t>(p[0])) << 24 | BigEndian24(p + 1);
}

// Least significant byte first.
[[nodiscard]] constexpr uint32_t LittleEndian32(const OneByte auto* p) {
    return uint32_t(static_cast<uint8_t>(p[0])) | uint32_t(static_cast<uint8_t>(p[1])) << 8 |
           uint32_t(static_cast<uint8_t>(p[2])) << 16 | uint32_t(static_cast<uint8_t>(p[3])) << 24;
}

// ID3v2's synchsafe number: four bytes of seven bits each, most significant
// first, so that no size holds the 0xFF of an MPEG sync word. The top bit of
// each byte is ignored.
[[nodiscard]] constexpr uint32_t Synchsafe28(const OneByte auto* p) {
    return uint32_t(static_cast<uint8_t>(p[0]) & 0x7F) << 21 | uint32_t(static_cast<uint8_t>(p[1]) & 0x7F) << 14 |
           uint32_t(static_cast<uint8_t>(p[2]) & 0x7F) << 7 | uint32_t(static_cast<uint8_t>(p[3]) & 0x7F);
}

}  // namespace harvola
