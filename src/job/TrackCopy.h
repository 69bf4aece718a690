#pragma once
// The numbered copy of an accepted track in the music folder.
#include <cstdint>
#include <string>
#include <vector>

#include "job/JobSettings.h"
#include "job/TrackInfo.h"

class StatusLog;
class TagObject;

inline constexpr size_t kCopyBufferSize = 524288;

// One buffer for a whole build, reused for every track and block.
using CopyBuffer = std::vector<char>;

// musicFolder + separator + "HVRFile" + type letter + index ("%.5d") + the
// source's extension; logs the destination and the "Copy ..." line.
std::string MakeCopyPath(const std::string& musicFolder, PlaylistType type, int32_t index, const TrackInfo& info,
                         StatusLog& log);

struct CopyOutcome {
    bool copied = false;
    std::string failure;  // why no copy was made, when copied is false
};

// Copies the source's audio, without the tags around it, to destination in
// one pass (inside the kernel where the platform can, else through buffer). A source or destination that does not open gives
// copied == false and the reason. A read or write error part-way removes the
// partial copy and throws platform::FileError.
CopyOutcome CopyTrackFile(const std::string& source, const std::string& destination, CopyBuffer& buffer);

// Logs the strip and removes any tag left in the copy.
void StripCopyTags(TagObject& tags, const std::string& destination, StatusLog& log);
