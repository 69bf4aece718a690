#include "media/TagTexts.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfile.h>

#include "media/Id3v2Header.h"
#include "media/PlainId3v2.h"
#include "media/TextDecoding.h"

namespace harvola {

namespace {

// A TagLib file over bytes already read, so tags are parsed from memory and
// the path never goes through TagLib's own file name handling.
class MemoryFile : public TagLib::File {
public:
    explicit MemoryFile(TagLib::IOStream* stream) : TagLib::File(stream) {}
    TagLib::Tag* tag() const override { return nullptr; }
    TagLib::AudioProperties* audioProperties() const override { return nullptr; }
    bool save() override { return false; }
};

TagLib::ByteVector ReadBytes(WindowedFile& file, uint64_t offset, uint64_t count) {
    TagLib::ByteVector bytes(static_cast<unsigned int>(count), '\0');
    if (!file.ReadAt(offset, bytes.data(), bytes.size())) return {};
    return bytes;
}

// Size of the ID3v2 tag at the start of the file, or 0 when there is none.
uint64_t FirstId3v2Size(WindowedFile& file, const AudioRange& range) {
    uint8_t header[Id3v2Header::kSize];
    if (range.begin < sizeof header || !file.ReadAt(0, header, sizeof header)) return 0;
    const std::optional<Id3v2Header> tag = Id3v2Header::ParseHeader(header);
    return tag ? std::min(tag->TagSize(), range.begin) : 0;
}

// An ID3v2.4 tag appended behind the audio, found through its footer:
// offset and size, or size 0 when there is none.
std::pair<uint64_t, uint64_t> AppendedId3v2(WindowedFile& file, const AudioRange& range) {
    uint8_t bytes[Id3v2Header::kSize];
    if (file.Size() - range.end < 2 * Id3v2Header::kSize || !file.ReadAt(range.end, bytes, sizeof bytes)) return {0, 0};
    const std::optional<Id3v2Header> header = Id3v2Header::ParseHeader(bytes);
    if (!header || !header->HasFooter() || header->TagSize() > file.Size() - range.end) return {0, 0};
    return {range.end, header->TagSize()};
}

// The last frame of a kind wins; of the NUL-separated strings of an ID3v2.4
// frame the first is the text.
std::string LastText(const TagLib::ID3v2::Tag& tag, const char* id) {
    const auto& map = tag.frameListMap();
    auto found = map.find(id);
    if (found == map.end() || found->second.isEmpty()) return {};
    const auto* frame = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(found->second.back());
    if (frame == nullptr || frame->fieldList().isEmpty()) return {};
    return DecodeTagLibText(frame->fieldList().front());
}

void FillMissing(std::string& field, const TagLib::String& fallback) {
    if (field.empty()) field = DecodeTagLibText(fallback);
}

// TagLib 1.13 drops the whole text of a UTF-8 frame that holds one invalid
// byte. Each such byte becomes "?" here, before TagLib parses the tag.
// Frames TagLib must first unpack (compressed, encrypted, unsynchronised)
// are left to it.
void MaskBrokenUtf8InTextFrames(TagLib::ByteVector& tag) {
    constexpr uint8_t kUtf8Encoding = 3;
    if (tag.size() < Id3v2Header::kSize) return;
    std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(tag.data()), tag.size());
    const std::optional<Id3v2Header> header = Id3v2Header::ParseHeader(bytes.data());
    if (!header || header->Unsynchronised()) return;
    Id3v2FrameWalk walk(*header, bytes);
    while (std::optional<Id3v2Frame> frame = walk.Next()) {
        const std::span<uint8_t> body = bytes.subspan(frame->bodyOffset, frame->bodySize);
        if (frame->storedAsIs && frame->id[0] == 'T' && body.size() > 1 && body[0] == kUtf8Encoding) {
            MaskBrokenUtf8(std::span<char>(reinterpret_cast<char*>(body.data()) + 1, body.size() - 1));
        }
    }
}

}  // namespace

TrackTexts ReadTagTexts(WindowedFile& file, const AudioRange& range) {
    InstallTagTextDecoders();
    const uint64_t fileSize = file.Size();
    TrackTexts texts;
    // The first tag in front is the one players read; later ones are left
    // over from taggers that prepended instead of replacing. Without one, an
    // ID3v2.4 tag appended behind the audio takes its place.
    std::pair<uint64_t, uint64_t> tagAt{0, FirstId3v2Size(file, range)};
    if (tagAt.second == 0) tagAt = AppendedId3v2(file, range);
    const TagLib::ByteVector raw = tagAt.second > 0 ? ReadBytes(file, tagAt.first, tagAt.second) : TagLib::ByteVector();
    // TagLib misreads several layouts; it gets them rewritten plainly, with
    // only the frames read here (cover art would be copied for nothing).
    const auto wanted = [](std::string_view id) {
        return id == "TIT2" || id == "TIT3" || id == "TPE1" || id == "TALB";
    };
    if (const std::optional<std::string> plain = PlainId3v2(std::string_view(raw.data(), raw.size()), wanted)) {
        TagLib::ByteVector bytes(plain->data(), static_cast<unsigned int>(plain->size()));
        MaskBrokenUtf8InTextFrames(bytes);
        TagLib::ByteVectorStream stream(bytes);
        MemoryFile memory(&stream);
        TagLib::ID3v2::Tag tag(&memory, 0);
        texts.title = LastText(tag, "TIT2");
        texts.subtitle = LastText(tag, "TIT3");
        texts.artist = LastText(tag, "TPE1");
        texts.album = LastText(tag, "TALB");
    }
    // ID3v1 sits at the very end, behind any APE or Lyrics3 tag.
    constexpr uint64_t kId3v1Size = 128;
    if (fileSize >= kId3v1Size && fileSize - kId3v1Size >= range.end) {
        TagLib::ByteVector bytes = ReadBytes(file, fileSize - kId3v1Size, kId3v1Size);
        if (bytes.startsWith("TAG")) {
            TagLib::ByteVectorStream stream(bytes);
            MemoryFile memory(&stream);
            TagLib::ID3v1::Tag tag(&memory, 0);
            FillMissing(texts.title, tag.title());
            FillMissing(texts.artist, tag.artist());
            FillMissing(texts.album, tag.album());
        }
    }
    return texts;
}

}  // namespace harvola
