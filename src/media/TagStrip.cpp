#include "media/TagStrip.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

#include "media/AudioRange.h"
#include "media/WindowedFile.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/Folder.h"
#include "platform/PathText.h"

namespace harvola {

namespace {

constexpr const char* kStripSuffix = ".strip-tmp";

// Copies the audio of source to out, a new and empty file.
void WriteAudio(WindowedFile& source, const AudioRange& range, platform::File& out) {
    const uint64_t length = range.end - range.begin;
    // Used only where the system cannot copy inside the kernel.
    const size_t capacity = static_cast<size_t>(std::min<uint64_t>(length, 1 << 20));
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    if (source.File().CopyRangeTo(out, range.begin, length, buffer.get(), capacity) != length) {
        throw platform::FileError("The file " + source.Path() + " became shorter while it was read.", source.Path());
    }
}

// Writes the audio of name to its temporary name; false when the file has
// no tags (nothing written) or when it cannot be read or written.
bool WriteStripped(const platform::Folder& folder, const std::string& name, bool& hasTags) {
    platform::Result<platform::File> in = folder.OpenFile(name, platform::File::Mode::Read);
    if (!in) return false;
    const uint64_t size = in->Size();
    WindowedFile file(std::move(*in), size);
    const AudioRange range = FindAudioRange(file);
    hasTags = !range.IsWhole(size);
    if (!hasTags) return true;
    platform::Result<platform::File> out = folder.OpenFile(name + kStripSuffix, platform::File::Mode::NewWrite);
    if (!out) return false;
    WriteAudio(file, range, *out);
    out->Close();
    return true;
}

}  // namespace

bool StripTags(const platform::Folder& folder, const std::string& name) {
    const std::string temporary = name + kStripSuffix;
    std::ignore = folder.RemoveFile(temporary);  // a leftover of a run that was cut off, if any
    bool hasTags = false;
    try {
        if (WriteStripped(folder, name, hasTags) && (!hasTags || folder.Rename(temporary, name).has_value())) {
            return true;
        }
    } catch (const platform::FileError&) {
    }
    if (hasTags) std::ignore = folder.RemoveFile(temporary);  // the failure is the result already
    return false;
}

bool StripTags(const std::string& path) {
    // The new file replaces the one a link leads to, not the link.
    const platform::Result<std::string> target = platform::LinkTargetOrSelf(path);
    if (!target) return false;
    const platform::PathParts parts = platform::SplitPath(*target);
    platform::Result<platform::Folder> folder = platform::Folder::Open(parts.folder.empty() ? "." : parts.folder);
    return folder && StripTags(*folder, parts.baseName + parts.extension);
}

}  // namespace harvola
