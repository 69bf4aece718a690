#include "build/PlaylistBuild.h"

#include <optional>

#include "build/InspectionAhead.h"
#include "build/MusicFolder.h"
#include "media/CodePage.h"
#include "media/TagObject.h"
#include "build/TrackCopy.h"
#include "build/TrackInspection.h"
#include "log/StatusLog.h"
#include "platform/File.h"
#include "platform/PathText.h"

namespace {

const char* kPlaylistLineEnd = "\r\n";  // the game reads CR LF on every platform

void LogSettings(const BuildOptions& options, StatusLog& log) {
    log.LogLine(std::string("# HRV file: ") + kCopyBasePrefix, true);
    log.LogLine("# Max file size: " + std::to_string(options.maxSizeMb), true);
    log.LogLine("# Use filenames only: " + std::to_string(options.useFileNames ? 1 : 0), true);
    log.LogLine("# Allow VBR: " + std::to_string(options.allowVbr ? 1 : 0), true);
}

}  // namespace

JobResult RunPlaylistBuild(const BuildOptions& options, const std::vector<std::string>& trackPaths,
                           CodePage& codePage, StatusLog& log, const AfterTrack& afterTrack) {
    LogSettings(options, log);

    const std::string musicFolder = MusicFolderPath(options.gameFolder);
    log.LogLine("# ZAQ Path: " + musicFolder, true);
    log.LogLine("Recreating music folder", false);
    CreateFolderChain(musicFolder);

    log.LogLine(options.type == PlaylistType::Gameplay ? "# Cleaning Gameplay music" : "# Cleaning Login scren music",
                true);
    DeleteByPrefix(musicFolder, CopyPrefix(options.type), log);

    const std::string playlistPath = platform::JoinPath(musicFolder, PlaylistFileName(options.type));
    log.LogLine("# M3U file: " + playlistPath, true);
    std::string reason;
    std::optional<platform::File> playlist = platform::File::Open(playlistPath, platform::File::Mode::CreateWrite, &reason);
    if (!playlist) {
        std::string failure = "Cannot create the playlist " + playlistPath + ": " + reason;
        log.LogLine(failure, false);
        return JobResult::Failed(JobError::Kind::FileFailure, failure, playlistPath, true);
    }
    playlist->Write(std::string("#EXTM3U") + kPlaylistLineEnd);

    CopyBuffer buffer;
    InspectionAhead ahead(trackPaths);
    const size_t total = trackPaths.size();
    for (size_t i = 0; i < total; ++i) {
        const auto index = static_cast<int32_t>(i);
        log.LogLine("# Source file: " + trackPaths[i], true);
        log.LogLine("Reading ID3 tags from orginal file", false);
        ExaminedTrack track = ahead.Next();
        TagObject& tags = *track.tags;
        TrackInfo& info = track.info;
        LogExamination(info, log);
        TrackVerdict verdict = CheckTrack(tags, info, options.maxSizeMb, options.allowVbr, log);
        if (verdict == TrackVerdict::Accepted) {
            ReadTagFields(tags, info, log);
            std::string destination = MakeCopyPath(musicFolder, options.type, index, info, log);
            CopyOutcome copy = CopyTrackFile(*track.source, destination, buffer);
            if (copy.copied) {
                std::string entry = FormatExtinf(info, options.useFileNames) + kPlaylistLineEnd +
                                    platform::DisplayName(destination) + kPlaylistLineEnd;
                playlist->Write(codePage.Encode(entry));
                StripCopyTags(tags, destination, copy, log);
            } else {
                // A playlist never lists a file that is not there.
                log.LogLine("File: " + info.baseName + info.extension + " was not copied (" + copy.failure +
                                "), leaving it out.",
                            false);
            }
        }
        ahead.Recycle(std::move(track.tags));
        const bool passedSizeTest = verdict != TrackVerdict::TooLarge && verdict != TrackVerdict::Unreadable;
        if (passedSizeTest && afterTrack) afterTrack(i, total);
    }
    playlist->Close();
    log.LogLine("Finished", false);
    return JobResult::Done();
}
