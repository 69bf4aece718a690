#include "media/Id3v2Header.h"

#include <cstring>
#include <utility>

#include "media/ByteOrder.h"

namespace harvola {

namespace {

std::optional<Id3v2Header> Parse(const uint8_t* bytes, const char* marker) {
    if (std::memcmp(bytes, marker, 3) != 0 || bytes[3] == 0xFF || bytes[4] == 0xFF) return std::nullopt;
    // A size byte with its top bit set is no syncsafe size.
    if (((bytes[6] | bytes[7] | bytes[8] | bytes[9]) & 0x80) != 0) return std::nullopt;
    return Id3v2Header{bytes[3], bytes[4], bytes[5], Synchsafe28(bytes + 6)};
}

bool IsIdCharacter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

std::optional<Id3v2Header> Id3v2Header::ParseHeader(const uint8_t* bytes) { return Parse(bytes, "ID3"); }

std::optional<Id3v2Header> Id3v2Header::ParseFooter(const uint8_t* bytes) { return Parse(bytes, "3DI"); }

Id3v2FrameWalk::ReadBytes Id3v2FrameWalk::InMemory(std::span<const uint8_t> tag) {
    return [tag](uint64_t offset, uint8_t* bytes, size_t count) {
        if (offset > tag.size() || count > tag.size() - offset) return false;
        std::memcpy(bytes, tag.data() + offset, count);
        return true;
    };
}

Id3v2FrameWalk::Id3v2FrameWalk(int version, uint64_t start, uint64_t end, ReadBytes read, Sizes sizes)
    : read_(std::move(read)), version_(version), position_(start), end_(end), sizes_(sizes),
      ended_(version < 2 || version > 4) {}

Id3v2FrameWalk::Id3v2FrameWalk(const Id3v2Header& header, std::span<const uint8_t> tag)
    : Id3v2FrameWalk(header.version == 3 || header.version == 4 ? header.version : 0, Id3v2Header::kSize,
                     tag.size(), InMemory(tag)) {
    // The extended header's size counts itself in ID3v2.4 but not in ID3v2.3.
    if (!ended_ && header.HasExtendedHeader() && tag.size() >= Id3v2Header::kSize + 4) {
        const uint8_t* size = tag.data() + Id3v2Header::kSize;
        position_ += version_ == 4 ? Synchsafe28(size) : uint64_t{BigEndian32(size)} + 4;
    }
}

bool Id3v2FrameWalk::IsFrameId(const uint8_t* bytes) const {
    for (size_t i = 0; i < IdSize(); ++i) {
        if (!IsIdCharacter(bytes[i])) return false;
    }
    return true;
}

// Whether the end of the tag, padding or a frame id follows the current
// frame's body when it holds bodySize bytes.
bool Id3v2FrameWalk::FollowedByFrame(uint64_t bodySize) const {
    const uint64_t next = position_ + HeaderSize() + bodySize;
    if (next == end_) return true;
    uint8_t id[4];
    return next <= end_ && end_ - next >= IdSize() && read_(next, id, IdSize()) && (id[0] == 0 || IsFrameId(id));
}

uint64_t Id3v2FrameWalk::BodySize() const {
    const uint8_t* size = header_ + IdSize();
    if (version_ == 2) return BigEndian24(size);
    if (version_ == 3) return BigEndian32(size);
    const uint32_t synchsafe = Synchsafe28(size);
    if (sizes_ == Sizes::Stated) return synchsafe;
    const uint32_t plain = BigEndian32(size);
    if (plain == synchsafe) return synchsafe;
    const bool plainOnly = (plain & 0x80808080u) != 0;  // a byte no syncsafe number holds
    return plainOnly || (!FollowedByFrame(synchsafe) && FollowedByFrame(plain)) ? plain : synchsafe;
}

std::optional<Id3v2Frame> Id3v2FrameWalk::Next() {
    const size_t headerSize = HeaderSize();
    // Padding is zeros, and a frame id never starts with one.
    if (ended_ || position_ > end_ || end_ - position_ < headerSize || !read_(position_, header_, headerSize) ||
        !IsFrameId(header_)) {
        ended_ = true;
        return std::nullopt;
    }
    Id3v2Frame frame;
    frame.id = header_;
    frame.idSize = IdSize();
    frame.bodyOffset = position_ + headerSize;
    frame.bodySize = BodySize();
    if (frame.bodySize > end_ - frame.bodyOffset) {
        ended_ = true;
        return std::nullopt;
    }
    // The second flag byte tells how the body is stored.
    if (version_ != 2) frame.flags = BigEndian16(header_ + 8);
    frame.storedAsIs = version_ == 4 ? (frame.flags & 0x000F) == 0 : (frame.flags & 0x00C0) == 0;
    position_ = frame.bodyOffset + frame.bodySize;
    return frame;
}

}  // namespace harvola
