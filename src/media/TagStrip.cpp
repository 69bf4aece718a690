#include "media/TagStrip.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "media/AudioRange.h"
#include "media/WindowedFile.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"

namespace {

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

}  // namespace

bool StripTags(const std::string& path) {
    std::filesystem::path target = platform::ToFsPath(path);
    std::filesystem::path temporary;
    bool madeTemporary = false;
    try {
        // The new file replaces the one a link leads to, not the link.
        if (std::filesystem::is_symlink(target)) target = std::filesystem::canonical(target);
        // The audio goes to a new file that replaces the old one only once it
        // is complete, so a failure part way leaves the original as it was.
        temporary = target;
        temporary += ".strip-tmp";
        AudioRange range;
        {
            std::optional<WindowedFile> file = WindowedFile::Open(platform::FromFsPath(target));
            if (!file) return false;
            range = FindAudioRange(*file);
            if (range.IsWhole(file->Size())) return true;
            if (range.begin > 0) {
                auto out = platform::File::Open(platform::FromFsPath(temporary), platform::File::Mode::CreateWrite);
                if (!out) return false;
                madeTemporary = true;
                WriteAudio(*file, range, *out);
                out->Close();
            }
        }
        std::error_code error;
        if (range.begin == 0) {
            // Only tags behind the audio: cutting them off is all it takes.
            std::filesystem::resize_file(target, range.end, error);
            return !error;
        }
        std::filesystem::permissions(temporary, std::filesystem::status(target).permissions(), error);
        std::filesystem::rename(temporary, target, error);
        if (!error) return true;
    } catch (const std::exception&) {
    }
    std::error_code ignored;
    if (madeTemporary) std::filesystem::remove(temporary, ignored);
    return false;
}
