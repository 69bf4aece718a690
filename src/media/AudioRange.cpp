#include "media/AudioRange.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "media/ByteOrder.h"
#include "media/Id3v2Header.h"

namespace harvola {

namespace {

constexpr uint64_t kId3v2HeaderSize = Id3v2Header::kSize;
constexpr uint64_t kId3v1Size = 128;
constexpr uint64_t kId3v1EnhancedSize = 227;  // "TAG+" block in front of ID3v1
constexpr uint64_t kApeFooterSize = 32;
constexpr uint64_t kLyrics3v2TrailerSize = 15;  // 6-digit size + "LYRICS200"
// Lyrics3 v1 holds at most 5100 bytes of lyrics between its markers.
constexpr uint64_t kLyrics3v1MaxSize = 11 + 5100 + 9;

bool StartsWith(const uint8_t* bytes, std::string_view text) {
    return std::memcmp(bytes, text.data(), text.size()) == 0;
}

// Peels one tag off the end of [begin, end); returns its start, or end when
// the bytes before end are not a tag that fits in the range.
class TailReader {
public:
    TailReader(WindowedFile& file, uint64_t begin) : file_(file), begin_(begin) {}

    uint64_t PeelOne(uint64_t end) {
        // Longer markers first: an APE item or lyrics text may hold "TAG"
        // 128 bytes before the end, while ID3v1 never ends like the others.
        for (auto peel : {&TailReader::Ape, &TailReader::Lyrics3v2, &TailReader::Lyrics3v1,
                          &TailReader::Id3v2Footer, &TailReader::Id3v1}) {
            uint64_t start = (this->*peel)(end);
            if (start < end) return start;
        }
        return end;
    }

private:
    bool Fits(uint64_t size, uint64_t end) const { return end - begin_ >= size; }

    bool ReadAt(uint64_t offset, void* buffer, size_t count) { return file_.ReadAt(offset, buffer, count); }

    uint64_t Id3v1(uint64_t end) {
        uint8_t tag[4];
        if (!Fits(kId3v1Size, end) || !ReadAt(end - kId3v1Size, tag, 3) || !StartsWith(tag, "TAG")) return end;
        uint64_t start = end - kId3v1Size;
        if (Fits(kId3v1Size + kId3v1EnhancedSize, end) && ReadAt(start - kId3v1EnhancedSize, tag, 4) &&
            StartsWith(tag, "TAG+")) {
            start -= kId3v1EnhancedSize;
        }
        return start;
    }

    uint64_t Ape(uint64_t end) {
        std::array<uint8_t, kApeFooterSize> footer{};
        if (!Fits(kApeFooterSize, end) || !ReadAt(end - kApeFooterSize, footer.data(), footer.size()) ||
            !StartsWith(footer.data(), "APETAGEX")) {
            return end;
        }
        // The size covers items and footer; a header, when flagged, lies in front.
        uint64_t size = LittleEndian32(&footer[12]);
        uint32_t flags = LittleEndian32(&footer[20]);
        if (size < kApeFooterSize || !Fits(size, end)) return end;
        uint64_t start = end - size;
        if ((flags & 0x80000000u) != 0 && Fits(size + kApeFooterSize, end)) {
            uint8_t header[8];
            if (ReadAt(start - kApeFooterSize, header, sizeof header) && StartsWith(header, "APETAGEX")) {
                start -= kApeFooterSize;
            }
        }
        return start;
    }

    uint64_t Lyrics3v2(uint64_t end) {
        uint8_t trailer[kLyrics3v2TrailerSize];
        if (!Fits(kLyrics3v2TrailerSize, end) || !ReadAt(end - kLyrics3v2TrailerSize, trailer, sizeof trailer) ||
            !StartsWith(trailer + 6, "LYRICS200")) {
            return end;
        }
        // The size counts from "LYRICSBEGIN" up to the size digits.
        uint64_t size = 0;
        for (int i = 0; i < 6; ++i) {
            if (trailer[i] < '0' || trailer[i] > '9') return end;
            size = size * 10 + (trailer[i] - '0');
        }
        if (!Fits(size + kLyrics3v2TrailerSize, end)) return end;
        uint64_t start = end - kLyrics3v2TrailerSize - size;
        uint8_t begin[11];
        if (size < sizeof begin || !ReadAt(start, begin, sizeof begin) || !StartsWith(begin, "LYRICSBEGIN")) {
            return end;
        }
        return start;
    }

    uint64_t Lyrics3v1(uint64_t end) {
        uint8_t marker[9];
        if (!Fits(20, end) || !ReadAt(end - 9, marker, sizeof marker) || !StartsWith(marker, "LYRICSEND")) {
            return end;
        }
        // No size field: the tag starts at the last "LYRICSBEGIN" in reach.
        uint64_t span = std::min(kLyrics3v1MaxSize, end - begin_);
        std::vector<uint8_t> window(span);
        if (!ReadAt(end - span, window.data(), window.size())) return end;
        std::string_view text(reinterpret_cast<const char*>(window.data()), window.size() - 9);
        size_t found = text.rfind("LYRICSBEGIN");
        if (found == std::string_view::npos) return end;
        return end - span + found;
    }

    // An ID3v2.4 tag appended behind the audio ends with a "3DI" footer.
    uint64_t Id3v2Footer(uint64_t end) {
        uint8_t footer[kId3v2HeaderSize];
        if (!Fits(2 * kId3v2HeaderSize, end) || !ReadAt(end - kId3v2HeaderSize, footer, sizeof footer)) return end;
        const std::optional<Id3v2Header> tag = Id3v2Header::ParseFooter(footer);
        if (!tag || !Fits(tag->TagSize(), end)) return end;
        const uint64_t start = end - tag->TagSize();
        uint8_t header[kId3v2HeaderSize];
        if (!ReadAt(start, header, sizeof header)) return end;
        // The header in front must describe the same tag.
        const std::optional<Id3v2Header> front = Id3v2Header::ParseHeader(header);
        if (!front || front->TagSize() != tag->TagSize()) return end;
        return start;
    }

    WindowedFile& file_;
    uint64_t begin_;
};

// Where the frames (and the zero padding after them) of an ID3v2.3 or 2.4
// tag at begin end, counted from begin, when the bytes stop at end; 0 when
// the tag cannot be walked (other versions, unsynchronisation, an extended
// header), holds no frame or leaves nothing behind.
uint64_t FramesEnd(WindowedFile& file, uint64_t begin, uint64_t end, const Id3v2Header& tag) {
    if ((tag.version != 3 && tag.version != 4) || tag.Unsynchronised() || tag.HasExtendedHeader()) return 0;
    const uint64_t size = end - begin;
    const auto read = [&file, begin](uint64_t offset, uint8_t* bytes, size_t count) {
        return file.ReadAt(begin + offset, bytes, count);
    };
    Id3v2FrameWalk walk(tag.version, kId3v2HeaderSize, size, read);
    while (walk.Next()) {
    }
    uint64_t pos = walk.Position();
    if (pos == kId3v2HeaderSize) return 0;
    uint8_t byte = 0;
    while (pos < size && file.ReadAt(begin + pos, &byte, 1) && byte == 0) ++pos;
    return pos == size ? 0 : pos;
}

// One pass over the bytes of range as if they were the whole file: the tags
// in front, then those behind. Reads nothing outside range.
AudioRange PeelTags(WindowedFile& file, AudioRange range) {
    const uint64_t end = range.end;

    // Tags in front may follow one another; each step moves forward by at
    // least a header, so the loop ends.
    uint8_t header[kId3v2HeaderSize];
    while (end - range.begin >= kId3v2HeaderSize && file.ReadAt(range.begin, header, sizeof header)) {
        const std::optional<Id3v2Header> tag = Id3v2Header::ParseHeader(header);
        if (!tag) break;
        if (tag->TagSize() > end - range.begin) {
            // A tag that claims more than the file holds ends where its
            // frames do; without frames it is taken as audio. Another tag
            // may follow those frames.
            const uint64_t framesEnd = FramesEnd(file, range.begin, end, *tag);
            if (framesEnd == 0) break;
            range.begin += framesEnd;
            continue;
        }
        range.begin += tag->TagSize();
    }

    // Each peeled tag is at least ten bytes long and must fit above begin.
    TailReader tail(file, range.begin);
    while (range.end > range.begin) {
        uint64_t start = tail.PeelOne(range.end);
        if (start >= range.end) break;
        range.end = start;
    }
    return range;
}

}  // namespace

AudioRange FindAudioRange(WindowedFile& file) {
    // A pass reads a tag cut short by the end of what it looks at, so a tag
    // behind can hide one in front (its frames run into it) and a tag that
    // claims more than the file holds can hide the next one. What a pass
    // leaves is what a copy holds: pass over it again until nothing comes
    // off, so the range of a copy is the whole of it. Each further pass
    // shrinks the range, so the loop ends.
    AudioRange range{0, file.Size()};
    for (;;) {
        const AudioRange inner = PeelTags(file, range);
        if (inner.begin == range.begin && inner.end == range.end) return range;
        range = inner;
    }
}

}  // namespace harvola
