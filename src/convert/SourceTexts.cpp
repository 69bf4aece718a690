#include "convert/SourceTexts.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <taglib/fileref.h>
#include <taglib/mpegfile.h>
#include <taglib/tiostream.h>
#include <taglib/tpropertymap.h>

#include "media/AudioRange.h"
#include "media/TagTexts.h"
#include "media/TextDecoding.h"
#include "media/WindowedFile.h"
#include "platform/FileError.h"

namespace harvola {

namespace {

// TagLib reads the file through the platform layer's handle, so the path
// never goes through TagLib's own file name handling. Read only; a failed
// read ends the file for TagLib, which then finds what it read so far.
class ReadOnlyStream : public TagLib::IOStream {
public:
    ReadOnlyStream(platform::File& file, uint64_t size, const std::string& path)
        : file_(file), size_(static_cast<long>(std::min<uint64_t>(size, kLongest))), path_(path) {}

    // TagLib takes the format from the name's extension, plain ASCII in
    // the UTF-8 path on every system, and from the content.
    TagLib::FileName name() const override { return path_.c_str(); }
    TagLib::ByteVector readBlock(unsigned long length) override {
        if (failed_ || position_ >= size_) return {};
        const auto wanted = static_cast<unsigned int>(
            std::min<unsigned long>(length, static_cast<unsigned long>(size_ - position_)));
        TagLib::ByteVector bytes(wanted, '\0');
        try {
            const size_t got = file_.ReadUpTo(static_cast<uint64_t>(position_), bytes.data(), wanted);
            bytes.resize(static_cast<unsigned int>(got));
        } catch (const platform::FileError&) {
            failed_ = true;
            return {};
        }
        position_ += static_cast<long>(bytes.size());
        return bytes;
    }
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return true; }
    void seek(long offset, Position from) override {
        const long base = from == Beginning ? 0 : from == Current ? position_ : size_;
        position_ = std::max(0L, base + offset);
    }
    long tell() const override { return position_; }
    long length() override { return size_; }
    void truncate(long) override {}

private:
    // TagLib counts in long, 32 bits on Windows.
    static constexpr uint64_t kLongest = static_cast<uint64_t>(std::numeric_limits<long>::max());
    platform::File& file_;
    long size_;
    long position_ = 0;
    bool failed_ = false;
    std::string path_;
};

std::string FirstValue(const TagLib::PropertyMap& properties, const char* key) {
    const auto found = properties.find(key);
    if (found == properties.end() || found->second.isEmpty()) return {};
    return DecodeTagLibText(found->second.front());
}

}  // namespace

TrackTexts ReadSourceTexts(const std::string& path) {
    InstallTagTextDecoders();  // ID3v2 tags inside WAV and AIFF files
    platform::Result<WindowedFile> file = WindowedFile::Open(path);
    if (!file) return {};
    ReadOnlyStream stream(file->File(), file->Size(), path);
    TagLib::FileRef reference(&stream, false);
    if (reference.isNull()) return {};
    if (dynamic_cast<TagLib::MPEG::File*>(reference.file()) != nullptr) {
        try {
            return ReadTagTexts(*file, FindAudioRange(*file));
        } catch (const platform::FileError&) {
            return {};
        }
    }
    const TagLib::PropertyMap properties = reference.file()->properties();
    return {FirstValue(properties, "TITLE"), FirstValue(properties, "SUBTITLE"), FirstValue(properties, "ARTIST"),
            FirstValue(properties, "ALBUM")};
}

}  // namespace harvola
