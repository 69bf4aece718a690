#include "convert/OggEnd.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/crc.h>
}

namespace harvola {

namespace {

constexpr size_t kPageHeaderBytes = 27;
// A page's header, 255 lacing values and 255 segments of 255 bytes.
constexpr size_t kLargestPage = kPageHeaderBytes + 255 + 255 * 255;
constexpr unsigned char kEndOfStream = 0x04;

// The size of the page at bytes[at], when it is whole inside bytes and its
// checksum matches; 0 when not.
size_t WholePageAt(const std::vector<unsigned char>& bytes, size_t at) {
    if (bytes.size() - at < kPageHeaderBytes || std::memcmp(&bytes[at], "OggS", 4) != 0 || bytes[at + 4] != 0) {
        return 0;
    }
    const size_t lacing = bytes[at + 26];
    if (bytes.size() - at < kPageHeaderBytes + lacing) return 0;
    size_t size = kPageHeaderBytes + lacing;
    for (size_t i = 0; i < lacing; ++i) size += bytes[at + kPageHeaderBytes + i];
    if (bytes.size() - at < size) return 0;
    // The checksum is taken with its own four bytes as zeros. Ogg stores it
    // least significant byte first; FFmpeg's sum for this polynomial comes
    // out with its bytes the other way round.
    const unsigned char* page = &bytes[at];
    const uint32_t stated = static_cast<uint32_t>(page[22]) << 24 | page[23] << 16 | page[24] << 8 | page[25];
    static constexpr unsigned char kZeros[4] = {};
    const AVCRC* table = av_crc_get_table(AV_CRC_32_IEEE);
    uint32_t sum = av_crc(table, 0, page, 22);
    sum = av_crc(table, sum, kZeros, sizeof kZeros);
    sum = av_crc(table, sum, page + 26, size - 26);
    return sum == stated ? size : 0;
}

}  // namespace

std::optional<std::string> OggEndFailure(platform::File& file, uint64_t size) {
    const auto tailBytes = static_cast<size_t>(std::min<uint64_t>(size, kLargestPage + kLargestPage));
    std::vector<unsigned char> tail(tailBytes);
    tail.resize(file.ReadUpTo(size - tailBytes, tail.data(), tailBytes));
    // From the end back: the first whole page is the last one.
    for (size_t at = tail.size(); at-- > 0;) {
        if (tail[at] != 'O' || WholePageAt(tail, at) == 0) continue;
        if ((tail[at + 5] & kEndOfStream) != 0) return std::nullopt;
        break;
    }
    return "the file ends before its Ogg stream does";
}

}  // namespace harvola
