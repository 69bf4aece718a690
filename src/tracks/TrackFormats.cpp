/*
 * Tells playable from convertible tracks by the file name's extension alone; no file is opened, so
 * the contents play no part.
 */
#include "tracks/TrackFormats.h"

#include <algorithm>
#include <array>

#include "platform/PathText.h"

namespace harvola {

namespace {

bool HasExtension(const std::string& path, const char* extension) {
    return platform::EqualsIgnoreCase(platform::SplitPath(path).extension, extension);
}

}  // namespace

bool IsMp3Name(const std::string& path) { return HasExtension(path, ".mp3"); }

bool IsOggName(const std::string& path) { return HasExtension(path, ".ogg"); }

bool IsGameFormat(const std::string& path) { return IsMp3Name(path) || IsOggName(path); }

bool IsConvertibleFormat(const std::string& path) {
    // Entries carry the dot and are compared whole, ignoring case, so ".AIFF" matches the fourth
    // entry and not the shorter ".aif" before it.
    static constexpr std::array kExtensions = {".flac", ".wav", ".aif", ".aiff", ".m4a", ".aac", ".opus", ".wma"};
    const std::string extension = platform::SplitPath(path).extension;
    return std::any_of(kExtensions.begin(), kExtensions.end(),
                       [&extension](const char* accepted) { return platform::EqualsIgnoreCase(extension, accepted); });
}

}  // namespace harvola
