/*
 * Turns the chosen track list into a playlist file plus numbered copies in the game's music
 * folder. RunPlaylistBuild prepares the folder and opens the playlist, then takes the tracks one
 * by one through inspection, verdict, copy, playlist entry and tag strip. Tag object and track
 * info travel together through these steps, and the status log records them. A track that is
 * turned down or cannot be copied is left out while the build goes on, whereas a playlist that
 * cannot be created ends it.
 */
#include "job/PlaylistBuild.h"

#include <optional>

#include "job/InspectionAhead.h"
#include "job/MusicFolder.h"
#include "job/TagObject.h"
#include "job/TrackCopy.h"
#include "job/TrackInspection.h"
#include "log/StatusLog.h"
#include "platform/File.h"
#include "platform/PathText.h"

namespace {

const char* kPlaylistLineEnd = "\r\n";  // the game reads CR LF on every platform

// Every line here is logged as debug-only, so the settings show up only while debug mode is on.
// The two switches are printed as their stored integers, not as words.
void LogSettings(const JobSettings& settings, StatusLog& log) {
    log.LogLine(std::string("# HRV file: ") + kCopyBasePrefix, true);
    log.LogLine("# Max file size: " + std::to_string(settings.m_nMaxSizeMb), true);
    log.LogLine("# Use filenames only: " + std::to_string(settings.m_bUseFileNames), true);
    log.LogLine("# Allow VBR: " + std::to_string(settings.m_bAllowVbr), true);
}

}  // namespace

BuildResult RunPlaylistBuild(const BuildRequest& request, StatusLog& log) {
    const JobSettings& settings = request.settings;
    LogSettings(settings, log);

    const std::string musicFolder = MusicFolderPath(settings.m_strGameFolder);
    log.LogLine("# ZAQ Path: " + musicFolder, true);
    log.LogLine("Recreating music folder", false);
    CreateFolderChain(musicFolder);

    log.LogLine(request.type == PlaylistType::Gameplay ? "# Cleaning Gameplay music" : "# Cleaning Login scren music",
                true);
    // Cleaning has to come before the first copy. Copies are numbered by list position, so after a
    // build of five tracks a new one of three would overwrite 00000 to 00002 and leave 00003 and
    // 00004 behind.
    DeleteByPrefix(musicFolder, CopyPrefix(request.type), log);

    const std::string playlistPath = musicFolder + platform::kSeparator + PlaylistFileName(request.type);
    log.LogLine("# M3U file: " + playlistPath, true);
    std::string reason;
    std::optional<platform::File> playlist = platform::File::Open(playlistPath, platform::File::Mode::CreateWrite, &reason);
    if (!playlist) {
        std::string failure = "Cannot create the playlist " + playlistPath + ": " + reason;
        log.LogLine(failure, false);
        // The old copies of this type have already been cleaned away at this point; only the new
        // playlist is missing.
        return {false, failure};
    }
    playlist->Write(std::string("#EXTM3U") + kPlaylistLineEnd);

    CopyBuffer buffer;
    InspectionAhead ahead(request.trackPaths);
    const size_t total = request.trackPaths.size();
    for (size_t i = 0; i < total; ++i) {
        // The number in the copy's name is the position in the track list, not a count of copies.
        // If the second of three tracks is rejected, the copies are numbered 00000 and 00002.
        const auto index = static_cast<int32_t>(i);
        log.LogLine("# Source file: " + request.trackPaths[i], true);
        log.LogLine("Reading ID3 tags from orginal file", false);
        // Taken exactly once per pass, rejected tracks included, to keep the examined track in
        // step with trackPaths[i].
        ExaminedTrack track = ahead.Next();
        TagObject& tags = *track.tags;
        TrackInfo& info = track.info;
        LogExamination(info, log);
        TrackVerdict verdict = CheckTrack(tags, info, settings.m_nMaxSizeMb, settings.m_bAllowVbr, log);
        if (verdict == TrackVerdict::Accepted) {
            ReadTagFields(tags, info, log);
            std::string destination = MakeCopyPath(musicFolder, request.type, index, info, log);
            CopyOutcome copy = CopyTrackFile(*track.source, destination, buffer);
            if (copy.copied) {
                std::string entry = FormatExtinf(info, settings.m_bUseFileNames) + kPlaylistLineEnd +
                                    platform::DisplayName(destination) + kPlaylistLineEnd;
                // The entry is written only once its copy exists, and goes through the code page
                // as a whole because title and file name may hold non-ASCII characters.
                playlist->Write(request.codePage.Encode(entry));
                StripCopyTags(tags, destination, copy, log);
            } else {
                // A playlist never lists a file that is not there.
                log.LogLine("File: " + info.baseName + info.extension + " was not copied (" + copy.failure +
                                "), leaving it out.",
                            false);
            }
        }
        // Hands the tag object back for reuse, so the reference tags must not be used below this
        // line.
        ahead.Recycle(std::move(track.tags));
        // The test looks at the verdict alone, so an accepted track whose copy could not be made
        // still reaches the callback.
        const bool passedSizeTest = verdict != TrackVerdict::TooLarge && verdict != TrackVerdict::Unreadable;
        if (passedSizeTest && request.afterTrack) request.afterTrack(i, total);
    }
    playlist->Close();
    log.LogLine("Finished", false);
    return {true, {}};
}
