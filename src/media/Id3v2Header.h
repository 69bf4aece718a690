#pragma once
// The layout of an ID3v2 tag: its ten-byte header (or the footer that
// repeats it at the end of an ID3v2.4 tag), its syncsafe sizes and flags,
// and the walk over the frame headers behind it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace harvola {

struct Id3v2Header {
    static constexpr size_t kSize = 10;

    uint8_t version = 0;  // the 3 of ID3v2.3
    uint8_t revision = 0;
    uint8_t flags = 0;
    uint32_t bodySize = 0;  // everything between header and footer

    // The header in front of a tag ("ID3") or the footer behind one ("3DI")
    // in kSize bytes; nullopt when the bytes are not one.
    [[nodiscard]] static std::optional<Id3v2Header> ParseHeader(const uint8_t* bytes);
    [[nodiscard]] static std::optional<Id3v2Header> ParseFooter(const uint8_t* bytes);

    // The whole tag was unsynchronised: frame bytes are not stored as they read.
    [[nodiscard]] bool Unsynchronised() const { return (flags & 0x80) != 0; }
    [[nodiscard]] bool HasExtendedHeader() const { return (flags & 0x40) != 0; }
    // Only ID3v2.4 defines the footer flag; older versions may use the bit otherwise.
    [[nodiscard]] bool HasFooter() const { return version == 4 && (flags & 0x10) != 0; }
    // Header, body and footer.
    [[nodiscard]] uint64_t TagSize() const { return kSize + bodySize + (HasFooter() ? kSize : 0); }
};

// A frame of an ID3v2 tag: an id of capital letters and digits (three in
// ID3v2.2, four since), then its body.
struct Id3v2Frame {
    const uint8_t* id = nullptr;  // idSize bytes, valid until the walk moves on
    size_t idSize = 4;
    uint64_t bodyOffset = 0;  // from the start of the tag
    uint64_t bodySize = 0;
    uint16_t flags = 0;       // the two flag bytes; ID3v2.2 frames have none
    bool storedAsIs = false;  // neither compressed, encrypted, unsynchronised nor length-prefixed

    [[nodiscard]] std::string_view Id() const { return {reinterpret_cast<const char*>(id), idSize}; }
};

// Walks the frames of an ID3v2.2, 2.3 or 2.4 tag one frame header at a time,
// from memory or from a file. The walk ends at the end, at the padding (a
// zero where an id would start), at an id that is no frame id, or at a
// frame whose size runs past the end.
class Id3v2FrameWalk {
public:
    // Fills count bytes from offset, counted from the start of the tag;
    // false when they are not there.
    using ReadBytes = std::function<bool(uint64_t offset, uint8_t* bytes, size_t count)>;
    [[nodiscard]] static ReadBytes InMemory(std::span<const uint8_t> tag);

    enum class Sizes {
        Stated,  // as the version defines them: syncsafe in ID3v2.4, plain before
        // Also as TagLib reads them: an ID3v2.4 size that only makes sense as
        // a plain number (as iTunes wrote them) is read as one.
        AsTagLibReads,
    };

    // The frames in [start, end) of a tag of the given version; other
    // versions yield nothing.
    Id3v2FrameWalk(int version, uint64_t start, uint64_t end, ReadBytes read, Sizes sizes = Sizes::Stated);
    // The frames of an ID3v2.3 or 2.4 tag held whole in memory, header
    // included, behind its extended header; yields nothing for other versions.
    Id3v2FrameWalk(const Id3v2Header& header, std::span<const uint8_t> tag);

    [[nodiscard]] std::optional<Id3v2Frame> Next();
    // Where the next frame would start: once the walk has ended, behind the
    // last frame it yielded.
    [[nodiscard]] uint64_t Position() const { return position_; }

private:
    [[nodiscard]] size_t IdSize() const { return version_ == 2 ? 3 : 4; }
    [[nodiscard]] size_t HeaderSize() const { return version_ == 2 ? 6 : 10; }
    [[nodiscard]] uint64_t BodySize() const;
    [[nodiscard]] bool FollowedByFrame(uint64_t bodySize) const;
    [[nodiscard]] bool IsFrameId(const uint8_t* bytes) const;

    ReadBytes read_;
    int version_ = 0;
    uint64_t position_ = 0;
    uint64_t end_ = 0;
    Sizes sizes_ = Sizes::Stated;
    bool ended_ = false;
    uint8_t header_[10] = {};  // the current frame's header
};

}  // namespace harvola
