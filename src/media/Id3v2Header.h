#pragma once
// The layout of an ID3v2 tag: its ten-byte header (or the footer that
// repeats it at the end of an ID3v2.4 tag), its syncsafe sizes and flags,
// and the frame headers behind it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

struct Id3v2Header {
    static constexpr size_t kSize = 10;

    uint8_t version = 0;  // the 3 of ID3v2.3
    uint8_t revision = 0;
    uint8_t flags = 0;
    uint32_t bodySize = 0;  // everything between header and footer

    // The header in front of a tag ("ID3") or the footer behind one ("3DI")
    // in kSize bytes; nullopt when the bytes are not one.
    static std::optional<Id3v2Header> ParseHeader(const uint8_t* bytes);
    static std::optional<Id3v2Header> ParseFooter(const uint8_t* bytes);

    // The whole tag was unsynchronised: frame bytes are not stored as they read.
    bool Unsynchronised() const { return (flags & 0x80) != 0; }
    bool HasExtendedHeader() const { return (flags & 0x40) != 0; }
    // Only ID3v2.4 defines the footer flag; older versions may use the bit otherwise.
    bool HasFooter() const { return version == 4 && (flags & 0x10) != 0; }
    // Header, body and footer.
    uint64_t TagSize() const { return kSize + bodySize + (HasFooter() ? kSize : 0); }
};

// Four bytes of seven bits each, most significant first; the top bits are
// ignored.
uint32_t Id3v2SyncsafeNumber(const uint8_t* bytes);

// A frame of an ID3v2.3 or 2.4 tag: a four-character id, then its body.
struct Id3v2Frame {
    const uint8_t* id = nullptr;  // four bytes
    size_t bodyOffset = 0;        // from the start of the tag
    size_t bodySize = 0;
    bool storedAsIs = false;  // neither compressed, encrypted, unsynchronised nor length-prefixed
};

// Walks the frames of an ID3v2.3 or 2.4 tag held whole in memory, header
// included. Ends at the padding, at the end of the bytes, or at a frame
// whose size runs past them; yields nothing for other versions.
class Id3v2FrameWalk {
public:
    Id3v2FrameWalk(const Id3v2Header& header, std::span<const uint8_t> tag);

    std::optional<Id3v2Frame> Next();

private:
    // A size field: syncsafe in ID3v2.4, a plain 32-bit number in ID3v2.3.
    uint32_t SizeAt(size_t offset) const;

    std::span<const uint8_t> tag_;
    uint8_t version_ = 0;
    size_t position_ = 0;
};
