#pragma once
// The last step of a build: its copies and playlist, all written under
// temporary names, become the ones the game reads; and the next build's
// first step, which finishes that last step when it was cut off.
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/Folder.h"

namespace harvola {

class PartialFiles;
class StatusLog;

// What a finished playlist is called while its copies are renamed into
// place: the next build completes what such a file lists.
inline constexpr const char* kReadySuffix = ".harvola-ready";

// Waits until every copy and the playlist are on disk, then renames the
// copies into place and the playlist last, waiting for the folder's entries
// after each stage. A previous playlist that lists a name a new copy takes
// is removed first (the finished playlist then waits under its ready name),
// so no playlist ever lists a file other than the one it names. Throws
// platform::FileError, saying what became of the previous playlist, when a
// step fails.
void PutBuildInPlace(const platform::Folder& folder, PartialFiles& partials, const std::vector<std::string>& copies,
                     platform::File& playlist, const std::string& playlistName);

// Completes a build that was cut off while its copies were renamed into
// place: every copy its ready playlist lists is put in place, then the
// playlist. A ready playlist whose copies are not all there is removed.
// Only the folder's writer may call it, before removing leftovers.
void CompleteCutOffBuilds(const platform::Folder& folder, StatusLog& log);

}  // namespace harvola
