#pragma once
// Removing a file's tags in place.
#include <string>

namespace harvola {

namespace platform {
class Folder;
}

// Removes every tag (all ID3v2 tags in front, ID3v1, APE, Lyrics3 v1/v2)
// from the file name in folder, leaving exactly its audio bytes: the audio
// goes to a new file that is renamed over the old one, so a failure part
// way leaves the file as it was. A link at name is refused. False when the
// file could not be read or rewritten; a file without tags is not written.
[[nodiscard]] bool StripTags(const platform::Folder& folder, const std::string& name);

// The same for the file at path; a link there keeps leading to the
// stripped file.
[[nodiscard]] bool StripTags(const std::string& path);

}  // namespace harvola
