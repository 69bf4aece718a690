#pragma once
// A source track opened once, for both its inspection and its copy.
#include <optional>
#include <string>
#include <utility>

#include "media/AudioRange.h"
#include "media/WindowedFile.h"

namespace harvola {

struct TrackSource {
    explicit TrackSource(std::string sourcePath) : path(std::move(sourcePath)) {
        if (platform::Result<WindowedFile> opened = WindowedFile::Open(path)) {
            file.emplace(std::move(*opened));
        } else {
            openFailure = opened.error().text;
        }
    }
    // A file opened already, read as far as its window's size.
    TrackSource(std::string sourcePath, WindowedFile opened) : path(std::move(sourcePath)), file(std::move(opened)) {}

    std::string path;
    std::optional<WindowedFile> file;  // empty when the source would not open
    std::string openFailure;           // the system's reason, when it would not
    // The audio between the tags, as the inspection found it: the copy takes
    // it from here instead of finding it again.
    std::optional<AudioRange> audio;
};

}  // namespace harvola
