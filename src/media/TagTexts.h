#pragma once
// The four texts a playlist shows of a track, read from its tags with TagLib.
#include <string>

#include "media/AudioRange.h"
#include "media/WindowedFile.h"

namespace harvola {

// Texts of TIT2, TIT3, TPE1, TALB in UTF-8; the last frame of a kind (its first
// string) wins and
// a field the ID3v2 tag lacks comes from ID3v1.
struct TagTexts {
    std::string title;
    std::string subtitle;
    std::string artist;
    std::string album;
};

// The texts of the first ID3v2 tag in front of range (without one, of an
// ID3v2.4 tag appended right behind it) and of an ID3v1 tag at the very end
// of the file; empty fields where neither has one. Broken tags
// give what can be read of them. Read errors throw platform::FileError.
[[nodiscard]] TagTexts ReadTagTexts(WindowedFile& file, const AudioRange& range);

}  // namespace harvola
