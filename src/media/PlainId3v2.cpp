#include "media/PlainId3v2.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "media/ByteOrder.h"
#include "media/Id3v2Header.h"

namespace harvola {

namespace {

constexpr size_t kHeaderSize = Id3v2Header::kSize;  // the frame header is as long

// Header flags.
constexpr uint8_t kUnsynchronised = 0x80;
constexpr uint8_t kExtendedHeader = 0x40;  // compression in ID3v2.2
constexpr uint8_t kFooter = 0x10;

// Frame flags of ID3v2.3 and of ID3v2.4.
constexpr uint16_t k23Compressed = 0x0080, k23Encrypted = 0x0040, k23Grouped = 0x0020;
constexpr uint16_t k24Grouped = 0x0040, k24Compressed = 0x0008, k24Encrypted = 0x0004, k24Unsynchronised = 0x0002,
                   k24DataLength = 0x0001;

uint8_t At(std::string_view bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

void PutBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xFF);
}

void PutSynchsafe(std::string& out, uint32_t value) {
    for (int shift = 21; shift >= 0; shift -= 7) out += char((value >> shift) & 0x7F);
}

// Undoes unsynchronisation: every 0xFF 0x00 loses its zero.
std::string Resynchronise(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        out += bytes[i];
        if (At(bytes, i) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == '\0') ++i;
    }
    return out;
}

// A text frame whose encoding byte is none of the four cannot be read.
bool HasUnknownEncoding(std::string_view id, std::string_view data) {
    return id[0] == 'T' && !data.empty() && At(data, 0) > 3;
}

struct PlainFrame {
    std::string data;
    uint16_t flags = 0;
};

// A frame's data and flags as TagLib reads them right, or nullopt when the
// frame is to be dropped (encrypted, empty, or text in no known encoding).
// Grouping goes; ID3v2.4 unsynchronisation is undone.
std::optional<PlainFrame> MakePlain(std::string_view id, std::string data, uint16_t flags, int version,
                                    bool tagUnsynchronised) {
    bool encrypted = false;
    size_t extra = 0;  // bytes of the data that stay in front of the body
    if (version == 3) {
        encrypted = (flags & k23Encrypted) != 0;
        if ((flags & k23Compressed) != 0) extra = 4;
        if (encrypted) ++extra;
        if ((flags & k23Grouped) != 0) {
            if (data.size() <= extra) return std::nullopt;
            data.erase(extra, 1);
        }
        flags &= k23Compressed;
    } else {
        if (tagUnsynchronised || (flags & k24Unsynchronised) != 0) data = Resynchronise(data);
        encrypted = (flags & k24Encrypted) != 0;
        if ((flags & k24Grouped) != 0) {
            if (data.empty()) return std::nullopt;
            data.erase(0, 1);
        }
        if ((flags & k24DataLength) != 0) extra = 4;
        flags &= k24Compressed | k24DataLength;
    }
    const bool compressed = (flags & (k23Compressed | k24Compressed)) != 0;
    if (encrypted || data.size() <= extra) return std::nullopt;
    if (!compressed && HasUnknownEncoding(id, std::string_view(data).substr(extra))) return std::nullopt;
    return PlainFrame{std::move(data), flags};
}

// The frames of an ID3v2.3 or 2.4 body (extended header already skipped),
// rewritten without what TagLib misreads. Sizes are read as TagLib reads
// them, so the frames found are those TagLib would find.
// Frames that keep rejects are skipped before their data is copied.
void AppendPlainFrames(std::string& out, std::string_view body, int version, bool tagUnsynchronised,
                       const FrameFilter& keep) {
    Id3v2FrameWalk walk(version, 0, body.size(), Id3v2FrameWalk::InMemory(AsBytes(body)),
                        Id3v2FrameWalk::Sizes::AsTagLibReads);
    while (const std::optional<Id3v2Frame> frame = walk.Next()) {
        const std::string_view id = frame->Id();
        if (keep && !keep(id)) continue;
        const std::optional<PlainFrame> plain = MakePlain(
            id, std::string(body.substr(frame->bodyOffset, frame->bodySize)), frame->flags, version, tagUnsynchronised);
        if (!plain) continue;
        out += id;
        if (version == 4) {
            PutSynchsafe(out, uint32_t(plain->data.size()));
        } else {
            PutBigEndian(out, uint32_t(plain->data.size()));
        }
        out += char(plain->flags >> 8);
        out += char(plain->flags & 0xFF);
        out += plain->data;
    }
}

}  // namespace

std::optional<std::string> PlainId3v2(std::string_view tag, const FrameFilter& keep) {
    if (tag.size() < kHeaderSize || tag.substr(0, 3) != "ID3") return std::nullopt;
    const int version = At(tag, 3);
    const uint8_t flags = At(tag, 5);
    const size_t stated = Synchsafe28(tag.data() + 6);
    std::string_view rest = tag.substr(kHeaderSize);
    if (rest.size() > stated) rest = rest.substr(0, stated);

    // ID3v2.2 defined a compression flag but never a scheme: such a tag is
    // to be ignored whole.
    if (version == 2) {
        if ((flags & kExtendedHeader) != 0) return std::nullopt;
        std::string out(tag.substr(0, 6));
        PutSynchsafe(out, uint32_t(rest.size()));
        return out + std::string(rest);
    }
    if (version != 3 && version != 4) return std::nullopt;

    // ID3v2.3 unsynchronises the whole tag, extended header included;
    // ID3v2.4 unsynchronises frame by frame.
    std::string resynchronised;
    std::string_view body = rest;
    if (version == 3 && (flags & kUnsynchronised) != 0) body = resynchronised = Resynchronise(rest);
    if ((flags & kExtendedHeader) != 0 && body.size() >= 4) {
        // ID3v2.3: plain size without its own four bytes; ID3v2.4: synchsafe,
        // counting itself.
        const size_t extended = version == 3 ? size_t(BigEndian32(body.data())) + 4 : size_t(Synchsafe28(body.data()));
        body.remove_prefix(std::min(extended, body.size()));
    }

    std::string out = "ID3";
    out += char(version);
    out += '\0';
    out += '\0';  // no flags left
    out.append(4, '\0');  // the size, once the frames are known
    AppendPlainFrames(out, body, version, version == 4 && (flags & kUnsynchronised) != 0, keep);
    std::string size;
    PutSynchsafe(size, uint32_t(out.size() - kHeaderSize));
    out.replace(6, 4, size);
    return out;
}

}  // namespace harvola
