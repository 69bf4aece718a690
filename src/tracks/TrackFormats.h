#pragma once
// Which files are tracks, by their extension (any letter case): the formats
// the game plays, and those a build can convert to MP3 for it.
#include <string>

namespace harvola {

// ".mp3" and ".ogg": copied as they are.
[[nodiscard]] bool IsGameFormat(const std::string& path);
// ".flac", ".wav", ".aif", ".aiff", ".m4a", ".aac", ".opus", ".wma": the game
// reads none of them, so a build only takes them when it converts.
[[nodiscard]] bool IsConvertibleFormat(const std::string& path);
[[nodiscard]] bool IsMp3Name(const std::string& path);
[[nodiscard]] bool IsOggName(const std::string& path);

}  // namespace harvola
