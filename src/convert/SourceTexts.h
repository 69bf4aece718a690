#pragma once
// The four playlist texts of a source in any format TagLib reads.
#include <string>

#include "media/TrackTexts.h"

namespace harvola {

// TITLE, SUBTITLE, ARTIST and ALBUM of TagLib's property map, the first
// value of each. An MPEG file is read as the build reads an MP3 (the last
// ID3v2 frame of a kind, ID3v1 for what it lacks), so a converted MP3 gets
// the title it would get when copied. A file that cannot be opened or read
// gives empty texts, as a file without tags does.
[[nodiscard]] TrackTexts ReadSourceTexts(const std::string& path);

}  // namespace harvola
