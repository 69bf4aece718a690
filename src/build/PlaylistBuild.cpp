/*
 * Builds one playlist in the game's music folder: every track is examined in the order given, and
 * the accepted ones are copied, stripped of tags and listed. A track that is refused or cannot be
 * copied is left out and the build goes on, while a stop request, a refused lock or a
 * platform::FileError ends it. The playlist file stays open under its temporary name through the
 * whole loop, and it takes its final name only after the last copy has taken its own.
 */
#include "build/PlaylistBuild.h"

#include <cerrno>
#include <optional>
#include <set>

#include "build/InspectionAhead.h"
#include "build/MusicFolder.h"
#include "build/PartialFiles.h"
#include "media/CodePage.h"
#include "media/TagObject.h"
#include "build/TrackCopy.h"
#include "build/TrackInspection.h"
#include "log/StatusLog.h"
#include "platform/EntryOps.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/Interruption.h"
#include "platform/PathText.h"

namespace {

const char* kPlaylistLineEnd = "\r\n";  // the game reads CR LF on every platform

void LogSettings(const BuildOptions& options, StatusLog& log) {
    log.LogLine(std::string("# HRV file: ") + kCopyBasePrefix, true);
    log.LogLine("# Max file size: " + std::to_string(options.maxSizeMb), true);
    log.LogLine("# Use filenames only: " + std::to_string(options.useFileNames ? 1 : 0), true);
    log.LogLine("# Allow VBR: " + std::to_string(options.allowVbr ? 1 : 0), true);
}

// A file is put in place by renaming it over the old name, which fails for
// a folder only at the very end: find out before any work is done.
std::optional<std::string> FolderInTheWay(const std::string& path) {
    std::optional<platform::EntryFacts> facts = platform::ExamineEntry(path);
    // Only a folder counts as being in the way; a missing entry or one of another kind gives
    // nullopt and the build goes on.
    if (!facts || facts->kind != platform::EntryFacts::Kind::Folder) return std::nullopt;
    return platform::ErrorText(EISDIR);
}

// Only writes the message and makes the result. The temporary files go when RunPlaylistBuild
// returns and its PartialFiles is destroyed; copies already put in place are no longer on that
// list and stay.
JobResult Interrupted(StatusLog& log) {
    const char* message = "Stopped before the end: the previous playlist and its files are left as they were.";
    log.LogLine(message, false);
    return JobResult::Failed(JobError::Kind::Interrupted, message, {}, true);
}

}  // namespace

JobResult RunPlaylistBuild(const BuildOptions& options, const std::vector<std::string>& trackPaths,
                           CodePage& codePage, StatusLog& log, const AfterTrack& afterTrack) {
    LogSettings(options, log);

    const std::string musicFolder = MusicFolderPath(options.gameFolder);
    log.LogLine("# ZAQ Path: " + musicFolder, true);
    log.LogLine("Recreating music folder", false);
    CreateFolderChain(musicFolder);
    // Declared before partials and playlist, so it is destroyed after them: on every way out the
    // playlist file object goes first, then the temporary files are removed, and the folder lock
    // goes last.
    std::optional<platform::FolderLock> lock;
    if (std::optional<JobError> refusal = LockMusicFolder(musicFolder, lock)) return {refusal};
    // Must follow the locking: until the lock is held, a temporary file found here could belong to
    // another build that is still running.
    RemoveLeftovers(musicFolder, log);

    // Everything is written under temporary names and put in place when
    // whole; the old copies go only once the new playlist stands, so a build
    // cut short leaves the previous playlist and its files working.
    PartialFiles partials;
    const std::string playlistPath = platform::JoinPath(musicFolder, PlaylistFileName(options.type));
    log.LogLine("# M3U file: " + playlistPath, true);
    std::string reason;
    std::optional<platform::File> playlist;
    // With a folder in the way Begin is not called and playlist stays empty, so both kinds of
    // failure are reported by the one block below.
    if (std::optional<std::string> folder = FolderInTheWay(playlistPath)) {
        reason = *folder;
    } else {
        playlist = platform::File::Open(partials.Begin(playlistPath), platform::File::Mode::NewWrite, &reason);
    }
    if (!playlist) {
        std::string failure = "Cannot create the playlist " + playlistPath + ": " + reason;
        log.LogLine(failure, false);
        return JobResult::Failed(JobError::Kind::FileFailure, failure, playlistPath, true);
    }
    playlist->Write(std::string("#EXTM3U") + kPlaylistLineEnd);

    // Holds the names as the playlist lists them; the cleaning at the end gets them so that it can
    // tell this build's copies from old ones.
    std::set<std::string> copiesMade;
    CopyBuffer buffer;
    InspectionAhead ahead(trackPaths);
    const size_t total = trackPaths.size();
    for (size_t i = 0; i < total; ++i) {
        if (platform::StopRequested()) return Interrupted(log);
        const auto index = static_cast<int32_t>(i);
        log.LogLine("# Source file: " + trackPaths[i], true);
        log.LogLine("Reading ID3 tags from orginal file", false);
        // Next takes no index, so it has to be called exactly once per pass, refused tracks
        // included, to stay in step with trackPaths[i].
        ExaminedTrack track = ahead.Next();
        TagObject& tags = *track.tags;
        TrackInfo& info = track.info;
        LogExamination(info, log);
        TrackVerdict verdict = CheckTrack(tags, info, options.maxSizeMb, options.allowVbr, log);
        if (verdict == TrackVerdict::Accepted) {
            ReadTagFields(tags, info, log);
            const std::string destination = MakeCopyPath(musicFolder, options.type, index, info, log);
            // Registered before the folder check, so that the Abandon below fits both failures: a
            // folder in the way and a copy that went wrong.
            const std::string partialCopy = partials.Begin(destination);
            CopyOutcome copy{false, {}};
            if (std::optional<std::string> folder = FolderInTheWay(destination)) {
                copy.failure = "cannot create " + destination + ": " + *folder;
            } else {
                copy = CopyTrackFile(*track.source, partialCopy, buffer);
            }
            if (copy.copied) {
                StripCopyTags(tags, partialCopy, copy, log);
                // A stop that arrived during the copying ends the build here, before this copy
                // takes its final name.
                if (platform::StopRequested()) return Interrupted(log);
                // The tags are stripped before this and the playlist entry is written after it, so
                // the final name never shows a copy still being changed and the entry never comes
                // before its file. A failure throws and ends the whole build, unlike a failed
                // copy.
                partials.PutInPlace(destination);
                copiesMade.insert(platform::DisplayName(destination));
                std::string entry = FormatExtinf(info, options.useFileNames) + kPlaylistLineEnd +
                                    platform::DisplayName(destination) + kPlaylistLineEnd;
                playlist->Write(codePage.Encode(entry));
            } else {
                partials.Abandon(destination);
                // A playlist never lists a file that is not there.
                log.LogLine("File: " + info.baseName + info.extension + " was not copied (" + copy.failure +
                                "), leaving it out.",
                            false);
            }
        }
        // The local reference tags points into the object handed over here, so it must not be used
        // below this line.
        ahead.Recycle(std::move(track.tags));
        // A track whose copy failed still counts here, since its verdict is Accepted. The index
        // passed on starts at 0: with three tracks the last possible call is afterTrack(2, 3).
        const bool passedSizeTest = verdict != TrackVerdict::TooLarge && verdict != TrackVerdict::Unreadable;
        if (passedSizeTest && afterTrack) afterTrack(i, total);
    }
    // The last point at which a stop is honoured; from here on the build runs to its end.
    if (platform::StopRequested()) return Interrupted(log);
    // The order matters: the contents are synced before the rename so that the final name does not
    // come to stand for unwritten data, the file is closed because Windows may refuse to rename an
    // open one, and the folder is synced last to make the rename itself durable.
    playlist->Sync();
    playlist->Close();
    partials.PutInPlace(playlistPath);
    platform::SyncFolder(musicFolder);

    log.LogLine(options.type == PlaylistType::Gameplay ? "# Cleaning Gameplay music" : "# Cleaning Login scren music",
                true);
    // Runs after the new playlist is in place, because until then the old playlist still needs the
    // old copies.
    DeleteByPrefix(musicFolder, CopyPrefix(options.type), log, copiesMade);
    log.LogLine("Finished", false);
    return JobResult::Done();
}
