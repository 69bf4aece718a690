/*
 * Names, writes and cleans the copy of one track. The path is made first, then the audio range is
 * copied there, and only a finished copy has its remaining tags stripped.
 */
#include "job/TrackCopy.h"

#include <cstdio>
#include <optional>

#include "job/AudioRange.h"
#include "job/MusicFolder.h"
#include "job/TagObject.h"
#include "log/StatusLog.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"

std::string MakeCopyPath(const std::string& musicFolder, PlaylistType type, int32_t index, const TrackInfo& info,
                         StatusLog& log) {
    char number[16];
    // The precision pads with zeros to five digits and never cuts: 7 gives 00007 and 123456 stays
    // whole. Sixteen characters hold any 32-bit value with its sign and terminator.
    std::snprintf(number, sizeof number, "%.5d", index);
    std::string destination = musicFolder;
    destination += platform::kSeparator;
    destination += "HVRFile";
    destination += PlaylistLetter(type);
    destination += number;
    destination += info.extension;
    log.LogLine("# Destination File: " + destination, true);
    // The extension carries its dot, which is dropped here because the log line adds its own. The
    // empty test is needed since substr(1) throws on an empty string.
    std::string extensionWithoutDot = info.extension.empty() ? std::string() : info.extension.substr(1);
    log.LogLine("Copy " + info.baseName + "." + extensionWithoutDot + " to " + destination, false);
    return destination;
}

CopyOutcome CopyTrackFile(const std::string& source, const std::string& destination, CopyBuffer& buffer) {
    using platform::File;
    std::string reason;
    // The source is opened first, so an unreadable one leaves no empty file at the destination.
    std::optional<File> in = File::Open(source, File::Mode::Read, &reason, File::Buffering::Direct);
    if (!in) return {false, "cannot open " + source + ": " + reason};
    std::optional<File> out = File::Open(destination, File::Mode::CreateWrite, &reason, File::Buffering::Direct);
    if (!out) return {false, "cannot create " + destination + ": " + reason};
    try {
        AudioRange range = FindAudioRange(*in, in->Size());
        // The third argument is a length: a range from 10 to 900 copies 890 bytes starting at
        // offset 10.
        in->CopyRangeTo(*out, range.begin, range.end - range.begin, buffer.data(), buffer.size());
        // Closed inside the try, so that an error reported on closing also removes the copy.
        out->Close();
    } catch (const platform::FileError&) {
        // The file has to be closed before it is deleted, as Windows refuses to delete a file that
        // is still open this way.
        out.reset();
        platform::DeleteFileAt(destination);
        throw;
    }
    return {true, {}};
}

void StripCopyTags(TagObject& tags, const std::string& destination, StatusLog& log) {
    log.LogLine("Removing ID3 tags from copy", false);
    // The strip works on the file itself; linking the copy first would only
    // walk its frames once more.
    TagObject::Strip(destination);
    // Only empties the object in memory; the file was stripped through its path.
    tags.Clear();
}
