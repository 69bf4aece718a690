#include "playlist/PlaylistBuild.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>

#include "playlist/BuildCommit.h"
#include "playlist/InspectionAhead.h"
#include "playlist/MusicFolder.h"
#include "playlist/PartialFiles.h"
#include "playlist/TrackCopy.h"
#include "playlist/TrackInspection.h"
#include "log/StatusLog.h"
#include "media/CodePage.h"
#include "media/TagObject.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/Folder.h"
#include "platform/Interruption.h"
#include "platform/PathText.h"

namespace harvola {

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
std::optional<std::string> FolderInTheWay(const platform::Folder& folder, const std::string& name) {
    std::optional<platform::EntryFacts> facts = folder.Examine(name);
    if (!facts || facts->kind != platform::EntryFacts::Kind::Folder) return std::nullopt;
    return platform::ErrorText(EISDIR);
}

JobResult Interrupted(StatusLog& log) {
    const char* message = "Stopped before the end: the previous playlist and its files are left as they were.";
    log.LogLine(message, false);
    return JobResult::Failed(JobError::Kind::Interrupted, message, {}, true);
}

JobResult LoggedFailure(JobError::Kind kind, const std::string& message, const std::string& path, StatusLog& log) {
    log.LogLine(message, false);
    return JobResult::Failed(kind, message, path, true);
}

// Opens (and makes) the music folder, becomes its one writer, and removes
// what an interrupted run left there.
JobResult PrepareMusicFolder(const BuildOptions& options, StatusLog& log, std::optional<platform::Folder>& folder,
                             std::optional<platform::FolderLock>& lock) {
    log.LogLine("# ZAQ Path: " + MusicFolderPath(options.gameFolder), true);
    log.LogLine("Recreating music folder", false);
    MusicFolderOpening opening = OpenMusicFolder(options.gameFolder, platform::Folder::Links::Follow, true);
    if (!opening.folder) {
        return LoggedFailure(JobError::Kind::FileFailure,
                             "Cannot open the music folder " + opening.path + ": " + opening.reason, opening.path, log);
    }
    folder = std::move(opening.folder);
    if (std::optional<JobError> refusal = LockMusicFolder(*folder, lock)) return {refusal};
    CompleteCutOffBuilds(*folder, log);
    RemoveLeftovers(*folder, log);
    return JobResult::Done();
}

std::optional<platform::File> OpenPlaylist(const platform::Folder& folder, PartialFiles& partials,
                                           const std::string& name, std::string& failure) {
    std::string reason;
    std::optional<platform::File> playlist;
    if (std::optional<std::string> inTheWay = FolderInTheWay(folder, name)) {
        reason = *inTheWay;
    } else {
        playlist = folder.OpenFile(partials.Begin(name), platform::File::Mode::NewWrite, &reason);
    }
    if (!playlist) failure = "Cannot create the playlist " + folder.PathOf(name) + ": " + reason;
    return playlist;
}

enum class TrackOutcome { Listed, LeftOutByRule, Failed };

struct TrackResult {
    TrackOutcome outcome;
    bool passedSizeTest;  // the window pauses and repaints after such a track
};

// Everything one run shares between its tracks.
struct RunContext {
    const BuildOptions& options;
    CodePage& codePage;
    StatusLog& log;
    const platform::Folder& folder;
    PartialFiles& partials;
    platform::File& playlist;
    CopyBuffer buffer;
    std::vector<std::string> copiesMade;  // final names, in playlist order
};

// Copies an accepted track under its temporary name and lists it; false
// with the reason when no whole, tag-free copy could be made.
bool CopyAndList(RunContext& run, ExaminedTrack& track, int32_t index, std::string& failure) {
    TrackInfo& info = track.info;
    ReadTagFields(*track.tags, info, run.log);
    const std::string destination = MakeCopyPath(run.folder.Path(), run.options.type, index, info, run.log);
    const std::string name = platform::DisplayName(destination);
    const std::string partial = run.partials.Begin(name);
    CopyOutcome copy{false, {}};
    if (std::optional<std::string> inTheWay = FolderInTheWay(run.folder, name)) {
        copy.failure = "cannot create " + destination + ": " + *inTheWay;
    } else {
        copy = CopyTrackFile(*track.source, run.folder, partial, run.buffer);
    }
    if (copy.copied && !StripCopyTags(*track.tags, run.folder, partial, copy, run.log)) {
        copy = {false, "its tags could not be removed from the copy"};
    }
    if (!copy.copied) {
        run.partials.Abandon(name);
        failure = copy.failure;
        return false;
    }
    run.copiesMade.push_back(name);
    const std::string entry = FormatExtinf(info, run.options.useFileNames) + kPlaylistLineEnd + name + kPlaylistLineEnd;
    run.playlist.Write(run.codePage.Encode(entry));
    return true;
}

TrackResult BuildTrack(RunContext& run, ExaminedTrack& track, int32_t index) {
    TrackInfo& info = track.info;
    LogExamination(info, run.log);
    const TrackVerdict verdict = CheckTrack(*track.tags, info, run.options.maxSizeMb, run.options.allowVbr, run.log);
    if (verdict == TrackVerdict::Unreadable) return {TrackOutcome::Failed, false};
    if (verdict == TrackVerdict::TooLarge) return {TrackOutcome::LeftOutByRule, false};
    if (verdict != TrackVerdict::Accepted) return {TrackOutcome::LeftOutByRule, true};
    std::string failure;
    if (CopyAndList(run, track, index, failure)) return {TrackOutcome::Listed, true};
    // A playlist never lists a file that is not there.
    run.log.LogLine("File: " + info.baseName + info.extension + " was not copied (" + failure + "), leaving it out.",
                    false);
    return {TrackOutcome::Failed, true};
}

std::string LeftOutSummary(size_t failed) {
    return std::to_string(failed) + (failed == 1 ? " track" : " tracks") + " could not be read or copied and " +
           (failed == 1 ? "is" : "are") + " left out of the playlist.";
}

}  // namespace

JobResult RunPlaylistBuild(const BuildOptions& options, const std::vector<std::string>& trackPaths,
                           CodePage& codePage, StatusLog& log, const AfterTrack& afterTrack) {
    LogSettings(options, log);
    std::optional<platform::Folder> folder;
    std::optional<platform::FolderLock> lock;
    if (JobResult prepared = PrepareMusicFolder(options, log, folder, lock); !prepared.Succeeded()) return prepared;

    // Everything is written under temporary names and put in place only
    // once every copy is whole and on disk; the old copies go only once the
    // new playlist stands, so a build cut short leaves the previous playlist
    // and its files working.
    PartialFiles partials(*folder);
    const std::string playlistName = PlaylistFileName(options.type);
    log.LogLine("# M3U file: " + folder->PathOf(playlistName), true);
    std::string failure;
    std::optional<platform::File> playlist = OpenPlaylist(*folder, partials, playlistName, failure);
    if (!playlist) return LoggedFailure(JobError::Kind::FileFailure, failure, folder->PathOf(playlistName), log);
    playlist->Write(std::string("#EXTM3U") + kPlaylistLineEnd);

    RunContext run{options, codePage, log, *folder, partials, *playlist, {}, {}};
    InspectionAhead ahead(trackPaths);
    size_t failed = 0;
    for (size_t i = 0; i < trackPaths.size(); ++i) {
        if (platform::StopRequested()) return Interrupted(log);
        log.LogLine("# Source file: " + trackPaths[i], true);
        log.LogLine("Reading ID3 tags from orginal file", false);
        ExaminedTrack track = ahead.Next();
        const TrackResult result = BuildTrack(run, track, static_cast<int32_t>(i));
        ahead.Recycle(std::move(track.tags));
        if (result.outcome == TrackOutcome::Failed) ++failed;
        if (result.passedSizeTest && afterTrack) afterTrack(i, trackPaths.size());
    }
    if (platform::StopRequested()) return Interrupted(log);
    PutBuildInPlace(*folder, partials, run.copiesMade, *playlist, playlistName);

    log.LogLine(options.type == PlaylistType::Gameplay ? "# Cleaning Gameplay music" : "# Cleaning Login scren music",
                true);
    DeleteByPrefix(*folder, CopyPrefix(options.type), log,
                   std::set<std::string>(run.copiesMade.begin(), run.copiesMade.end()));
    log.LogLine("Finished", false);
    if (failed > 0) return LoggedFailure(JobError::Kind::TracksLeftOut, LeftOutSummary(failed), {}, log);
    return JobResult::Done();
}

}  // namespace harvola
