#pragma once
// The CRC-16 that protects an MPEG audio frame: polynomial 0x8005, most
// significant bit first, started at 0xFFFF, nothing reflected or inverted.
#include <cstdint>
#include <span>

namespace harvola {

inline constexpr uint16_t kCrc16Start = 0xFFFF;

// crc carried on over bytes: a frame's CRC runs over two runs of its bytes.
[[nodiscard]] uint16_t Crc16(std::span<const unsigned char> bytes, uint16_t crc = kCrc16Start);

}  // namespace harvola
