#include "media/Id3v2Header.h"

#include <cstring>

namespace {

std::optional<Id3v2Header> Parse(const uint8_t* bytes, const char* marker) {
    if (std::memcmp(bytes, marker, 3) != 0 || bytes[3] == 0xFF || bytes[4] == 0xFF) return std::nullopt;
    // A size byte with its top bit set is no syncsafe size.
    if (((bytes[6] | bytes[7] | bytes[8] | bytes[9]) & 0x80) != 0) return std::nullopt;
    return Id3v2Header{bytes[3], bytes[4], bytes[5], Id3v2SyncsafeNumber(bytes + 6)};
}

constexpr size_t kFrameHeaderSize = 10;

}  // namespace

std::optional<Id3v2Header> Id3v2Header::ParseHeader(const uint8_t* bytes) { return Parse(bytes, "ID3"); }

std::optional<Id3v2Header> Id3v2Header::ParseFooter(const uint8_t* bytes) { return Parse(bytes, "3DI"); }

uint32_t Id3v2SyncsafeNumber(const uint8_t* bytes) {
    return uint32_t(bytes[0] & 0x7F) << 21 | uint32_t(bytes[1] & 0x7F) << 14 | uint32_t(bytes[2] & 0x7F) << 7 |
           uint32_t(bytes[3] & 0x7F);
}

Id3v2FrameWalk::Id3v2FrameWalk(const Id3v2Header& header, std::span<const uint8_t> tag)
    : tag_(tag), version_(header.version) {
    if ((version_ != 3 && version_ != 4) || tag.size() < Id3v2Header::kSize) {
        position_ = tag.size();
        return;
    }
    position_ = Id3v2Header::kSize;
    // The extended header's size counts itself in ID3v2.4 but not in ID3v2.3.
    if (header.HasExtendedHeader() && tag.size() >= Id3v2Header::kSize + 4) {
        position_ += version_ == 4 ? SizeAt(Id3v2Header::kSize) : SizeAt(Id3v2Header::kSize) + size_t{4};
    }
}

uint32_t Id3v2FrameWalk::SizeAt(size_t offset) const {
    const uint8_t* b = tag_.data() + offset;
    if (version_ == 4) return Id3v2SyncsafeNumber(b);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

std::optional<Id3v2Frame> Id3v2FrameWalk::Next() {
    // Padding is zeros; a frame id never starts with one.
    if (position_ > tag_.size() || tag_.size() - position_ < kFrameHeaderSize || tag_[position_] == 0) {
        return std::nullopt;
    }
    Id3v2Frame frame;
    frame.id = tag_.data() + position_;
    frame.bodyOffset = position_ + kFrameHeaderSize;
    frame.bodySize = SizeAt(position_ + 4);
    if (frame.bodySize > tag_.size() - frame.bodyOffset) {
        position_ = tag_.size();
        return std::nullopt;
    }
    // The second flag byte tells how the body is stored.
    const uint8_t format = tag_[position_ + 9];
    frame.storedAsIs = version_ == 4 ? (format & 0x0F) == 0 : (format & 0xC0) == 0;
    position_ = frame.bodyOffset + frame.bodySize;
    return frame;
}
