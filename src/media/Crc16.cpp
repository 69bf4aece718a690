#include "media/Crc16.h"

#include <array>

namespace harvola {

namespace {

constexpr std::array<uint16_t, 256> MakeTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        unsigned crc = byte << 8;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1;
        table[byte] = static_cast<uint16_t>(crc);
    }
    return table;
}

constexpr std::array<uint16_t, 256> kTable = MakeTable();

}  // namespace

uint16_t Crc16(std::span<const unsigned char> bytes, uint16_t crc) {
    for (const unsigned char byte : bytes) crc = static_cast<uint16_t>((crc << 8) ^ kTable[(crc >> 8) ^ byte]);
    return crc;
}

}  // namespace harvola
