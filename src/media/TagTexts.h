#pragma once
// The four texts a playlist shows of a track, read from its tags with TagLib.
#include "media/AudioRange.h"
#include "media/TrackTexts.h"
#include "media/WindowedFile.h"

namespace harvola {

// TIT2, TIT3, TPE1 and TALB of the first ID3v2 tag in front of range
// (without one, of an ID3v2.4 tag appended right behind it), the last frame
// of a kind (its first string) winning, and for a field the ID3v2 tag lacks,
// that of an ID3v1 tag at the very end of the file; empty fields where
// neither has one. Broken tags give what can be read of them. Read errors
// throw platform::FileError.
[[nodiscard]] TrackTexts ReadTagTexts(WindowedFile& file, const AudioRange& range);

}  // namespace harvola
