/*
 * Parses the first frame's header, looks for the marker behind its side information and takes the
 * two counts from there. ReadInfoFrame only collects the numbers; whether they fit the stream is
 * for Describes to tell.
 */
#include "media/InfoFrame.h"

#include <cstring>

#include "media/ByteOrder.h"
#include "media/Layer3Header.h"

namespace harvola {

size_t InfoHeaderOffset(bool mpeg1, bool mono, bool crc) {
    return (crc ? 2 : 0) + Layer3SideInfoSize(mpeg1, mono);
}

bool InfoFrame::Describes(uint64_t streamSize) const {
    // Also keeps the division from a zero count and the unsigned subtraction from wrapping.
    if (frames == 0 || bytes != streamSize || streamSize <= frameSize) return false;
    const double average = double(streamSize - frameSize) / frames;
    // At 128 kbit/s and 44100 Hz a frame takes 417 bytes, or 418 padded, so the average lies
    // between.
    return variable ? average >= smallestFrame && average <= largestFrame
                    : average >= frameSize - 1.0 && average <= frameSize + 1.0;
}

std::optional<InfoFrame> ReadInfoFrame(WindowedFile& file, const AudioRange& range) {
    // Header, CRC, largest side information, then marker, flags and both counts: the furthest
    // marker, at 38, ends at 54.
    unsigned char b[4 + 2 + 32 + 16];
    if (range.end - range.begin < sizeof b || !file.ReadAt(range.begin, b, sizeof b)) return std::nullopt;
    const std::optional<Layer3Header> header = ParseLayer3Header(BigEndian32(b));
    if (!header) return std::nullopt;
    InfoFrame frame;
    frame.rate = header->rate;
    frame.frameSize = header->FrameSize();
    frame.smallestFrame = double(header->FrameSizeAt(1, false));
    frame.largestFrame = double(header->FrameSizeAt(14, true));
    const size_t at = 4 + InfoHeaderOffset(header->Mpeg1(), header->Mono(), header->crc);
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
