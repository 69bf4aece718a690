#include "playlist/TrackCopy.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <tuple>

#include "media/AudioRange.h"
#include "media/Mp3GlobalGain.h"
#include "playlist/MusicFolder.h"
#include "media/TagObject.h"
#include "media/TagStrip.h"
#include "playlist/TrackSource.h"
#include "media/WindowedFile.h"
#include "log/StatusLog.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/Folder.h"
#include "platform/PathText.h"

namespace harvola {

namespace {

std::string CopyName(PlaylistType type, int32_t index, const std::string& extension) {
    char number[16];
    std::snprintf(number, sizeof number, "%.5d", index);
    return kCopyBasePrefix + std::string(1, PlaylistLetter(type)) + number + extension;
}

std::string CopyPath(const std::string& musicFolder, PlaylistType type, int32_t index, const std::string& extension) {
    return platform::JoinPath(musicFolder, CopyName(type, index, extension));
}

// Adds steps to the copy's global_gain, fewer where a value would leave 0 to
// 255: such a copy is held back as its peaks would hold it.
int ApplyCopyGain(platform::File& copy, int steps) {
    if (steps == 0) return 0;
    const GlobalGainChange room = ApplyGlobalGain(copy, 0);
    steps = std::clamp(steps, -room.largestLowering, room.largestRaise);
    if (steps == 0) return 0;
    [[maybe_unused]] const GlobalGainChange change = ApplyGlobalGain(copy, steps);  // within the room: no clamp
    return steps;
}

}  // namespace

std::string ConvertedCopyName(PlaylistType type, int32_t index) { return CopyName(type, index, ".mp3"); }

std::string MakeCopyPath(const std::string& musicFolder, PlaylistType type, int32_t index, const TrackInfo& info,
                         StatusLog& log) {
    const std::string destination = CopyPath(musicFolder, type, index, info.extension);
    log.LogLine("# Destination File: " + destination, true);
    // The extension carries its own dot, so ".mp3" becomes "mp3" here. The empty test is needed
    // because substr(1) throws on an empty string.
    std::string extensionWithoutDot = info.extension.empty() ? std::string() : info.extension.substr(1);
    log.LogLine("Copy " + info.baseName + "." + extensionWithoutDot + " to " + destination, false);
    return destination;
}

std::string MakeConvertedPath(const std::string& musicFolder, PlaylistType type, int32_t index, const TrackInfo& info,
                              int kbps, StatusLog& log) {
    const std::string destination = CopyPath(musicFolder, type, index, ".mp3");
    log.LogLine("# Destination File: " + destination, true);
    log.LogLine("Converting " + info.baseName + info.extension + " to MP3 (" + std::to_string(kbps) + " kbit/s)", false);
    return destination;
}

CopyOutcome CopyTrackFile(TrackSource& source, const platform::Folder& folder, const std::string& name,
                          CopyBuffer& buffer, int gainSteps) {
    using platform::File;
    if (!source.file) {
        return std::unexpected(
            CopyFailure{CopyFailure::Kind::SourceUnopened, "cannot open " + source.path + ": " + source.openFailure});
    }
    // Created where nothing, a link included, has the name: whatever had it
    // (what a killed run left, mostly) goes first. Unbuffered, so the copy
    // can be read back with no flush in between.
    platform::Result<File> opened = folder.OpenFile(name, File::Mode::NewReadWrite, File::Buffering::Direct);
    if (!opened && folder.RemoveFile(name)) {
        opened = folder.OpenFile(name, File::Mode::NewReadWrite, File::Buffering::Direct);
    }
    if (!opened) {
        return std::unexpected(CopyFailure{CopyFailure::Kind::NotCreated,
                                           "cannot create " + folder.PathOf(name) + ": " + opened.error().text});
    }
    std::optional<File> out(std::move(*opened));
    std::optional<WindowedFile> copy;
    TrackCopied outcome;
    try {
        const AudioRange range = source.audio ? *source.audio : FindAudioRange(*source.file);
        const uint64_t length = range.end - range.begin;
        if (source.file->File().CopyRangeTo(*out, range.begin, length, buffer.data(), buffer.size()) != length) {
            throw platform::FileError("The file " + source.path + " became shorter while it was read.", source.path);
        }
        outcome.gainSteps = ApplyCopyGain(*out, gainSteps);
        // Checked here, on the open copy: the strip then only opens the copy
        // again when there is something to remove.
        copy.emplace(std::move(*out), length, WindowedFile::Windows{0, 512, 0});
        outcome.tagsLeft = !FindAudioRange(*copy).IsWhole(length);
        copy->File().StartSync(length);
        copy->File().Close();
    } catch (const platform::FileError&) {
        out.reset();
        copy.reset();
        std::ignore = folder.RemoveFile(name);  // a leftover partial goes with the next build
        throw;
    }
    return outcome;
}

bool StripCopyTags(TagObject& tags, const platform::Folder& folder, const std::string& name, const TrackCopied& copy,
                   StatusLog& log) {
    log.LogLine("Removing ID3 tags from copy", false);
    tags.Clear();
    // Linking the copy first would only walk its frames once more.
    return !copy.tagsLeft || StripTags(folder, name);
}

}  // namespace harvola
