#pragma once
// The numbered copy of an accepted track in the music folder.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "playlist/PlaylistType.h"
#include "playlist/TrackInfo.h"

namespace harvola {

class StatusLog;
class TagObject;
struct TrackSource;

namespace platform {
class Folder;
}

// A quarter of a megabyte stays in the processor's cache between the read
// and the write; with twice that, copies took half as long again here.
inline constexpr size_t kCopyBufferSize = 262144;

// One buffer for a whole build, reused for every track and block. Left
// uninitialised, so its pages are only touched when a copy cannot stay
// inside the kernel.
class CopyBuffer {
public:
    [[nodiscard]] char* data() { return bytes_.get(); }
    [[nodiscard]] size_t size() const { return kCopyBufferSize; }

private:
    std::unique_ptr<char[]> bytes_ = std::make_unique_for_overwrite<char[]>(kCopyBufferSize);
};

// musicFolder + separator + "HVRFile" + type letter + index ("%.5d") + the
// source's extension; logs the destination and the "Copy ..." line.
[[nodiscard]] std::string MakeCopyPath(const std::string& musicFolder, PlaylistType type, int32_t index, const TrackInfo& info,
                         StatusLog& log);

// The name alone of the copy converted from the track at index.
[[nodiscard]] std::string ConvertedCopyName(PlaylistType type, int32_t index);

// The same name with ".mp3" for the copy converted from the source at kbps;
// logs the destination and the "Converting ..." line.
[[nodiscard]] std::string MakeConvertedPath(const std::string& musicFolder, PlaylistType type, int32_t index, const TrackInfo& info,
                              int kbps, StatusLog& log);

// A copy made.
struct TrackCopied {
    bool tagsLeft = false;   // the copy, read back, still ends or starts with a tag
    int gainSteps = 0;       // global_gain steps added to the copy's frames
};

// Why no copy was made.
struct CopyFailure {
    enum class Kind {
        SourceUnopened,  // the source would not open
        NotCreated,      // the copy could not be made: its file, or a folder in the way
        TagsLeft,        // the copy's tags could not be removed
    };
    Kind kind;
    std::string text;  // for the user: "cannot create ...: ..."
};

using CopyOutcome = std::expected<TrackCopied, CopyFailure>;

// Copies the source's audio, without the tags around it, to the new file
// name in folder in one pass (inside the kernel where the platform can, else
// through buffer), reads the copy's ends back while it is still open, and
// starts writing it to disk. A source or destination that does not open
// gives a failure with the reason. A read or write error part-way, or a
// source that shrinks while it is copied, removes the copy and throws
// platform::FileError. gainSteps, when not 0, are added to every global_gain
// of the copy before it goes to disk, as far as no value leaves 0 to 255.
[[nodiscard]] CopyOutcome CopyTrackFile(TrackSource& source, const platform::Folder& folder, const std::string& name,
                          CopyBuffer& buffer, int gainSteps = 0);

// Logs the strip and removes any tag the copy name in folder was found to
// hold. False when such a tag could not be removed.
[[nodiscard]] bool StripCopyTags(TagObject& tags, const platform::Folder& folder, const std::string& name,
                                 const TrackCopied& copy, StatusLog& log);

}  // namespace harvola
