#include "playlist/PlaylistBuild.h"

#include <expected>
#include <optional>
#include <set>

#include "playlist/BuildCommit.h"
#include "playlist/BuildConversions.h"
#include "playlist/BuildRun.h"
#include "playlist/ConversionAhead.h"
#include "playlist/InspectionAhead.h"
#include "playlist/LeftOutSummary.h"
#include "playlist/LoudnessAhead.h"
#include "playlist/LoudnessLines.h"
#include "playlist/MusicFolder.h"
#include "playlist/OpenFileBudget.h"
#include "playlist/PartialFiles.h"
#include "playlist/SlowerBuildLines.h"
#include "playlist/TrackBuild.h"
#include "log/StatusLog.h"
#include "media/CodePage.h"
#include "platform/File.h"
#include "platform/Folder.h"
#include "platform/Interruption.h"
#include "platform/OpenFiles.h"

namespace harvola {

namespace {

void LogSettings(const BuildOptions& options, StatusLog& log) {
    log.LogLine(std::string("# HRV file: ") + kCopyBasePrefix, true);
    log.LogLine("# Max file size: " + std::to_string(options.maxSizeMb), true);
    log.LogLine("# Use filenames only: " + std::to_string(options.useFileNames ? 1 : 0), true);
    log.LogLine("# Allow VBR: " + std::to_string(options.allowVbr ? 1 : 0), true);
    if (options.convert) log.LogLine("# Convert: 1", true);
    if (options.evenLoudness) log.LogLine("# Even loudness: 1, target " + OneDecimal(options.loudnessTarget) + " LUFS", true);
    log.LogLine("# Code page: " + options.codePage +
                    (options.codePageReason.empty() ? "" : " (" + options.codePageReason + ")"),
                true);
}

JobResult Interrupted(StatusLog& log) {
    const char* message = "Stopped before the end: the previous playlist and its files are left as they were.";
    log.LogLine(message, false);
    return JobResult::Failed(JobError::Kind::Interrupted, message, {}, JobResult::Logged::InStatusLines);
}

JobResult LoggedFailure(JobError::Kind kind, const std::string& message, const std::string& path, StatusLog& log) {
    log.LogLine(message, false);
    return JobResult::Failed(kind, message, path, JobResult::Logged::InStatusLines);
}

// The music folder with its writer's lock held, the lock taken after the folder.
struct PreparedMusicFolder {
    platform::Folder folder;
    platform::FolderLock lock;
};

// Opens (and makes) the music folder, becomes its one writer, and removes
// what an interrupted run left there; the failure when it cannot.
std::expected<PreparedMusicFolder, JobResult> PrepareMusicFolder(const BuildOptions& options, StatusLog& log) {
    log.LogLine("# ZAQ Path: " + MusicFolderPath(options.gameFolder), true);
    log.LogLine("Recreating music folder", false);
    MusicFolderOpening opening =
        OpenMusicFolder(options.gameFolder, platform::Folder::Links::Follow, MissingFolders::Create);
    if (!opening) {
        const MusicFolderFailure& failure = opening.error();
        return std::unexpected(LoggedFailure(JobError::Kind::FileFailure,
                                             "Cannot open the music folder " + failure.path + ": " + failure.reason,
                                             failure.path, log));
    }
    std::expected<platform::FolderLock, JobError> lock = LockMusicFolder(*opening);
    if (!lock) return std::unexpected(JobResult{lock.error()});
    PreparedMusicFolder prepared{std::move(*opening), std::move(*lock)};
    CompleteCutOffBuilds(prepared.folder, log);
    RemoveLeftovers(prepared.folder, log);
    return prepared;
}

// The new playlist under its temporary name, or the failure for the user.
std::expected<platform::File, std::string> OpenPlaylist(const platform::Folder& folder, PartialFiles& partials,
                                                        const std::string& name) {
    std::string reason;
    if (std::optional<std::string> inTheWay = FolderInTheWay(folder, name)) {
        reason = *inTheWay;
    } else {
        platform::Result<platform::File> playlist =
            folder.OpenFile(partials.Begin(name), platform::File::Mode::NewWrite);
        if (playlist) return std::move(*playlist);
        reason = playlist.error().text;
    }
    return std::unexpected("Cannot create the playlist " + folder.PathOf(name) + ": " + reason);
}

bool StopAsked(const BuildProgress& progress) {
    return platform::StopRequested() || (progress.cancelled && progress.cancelled());
}

void Count(TrackOutcome outcome, LeftOutCounts& counts) {
    if (outcome == TrackOutcome::TooLarge) ++counts.tooLarge;
    if (outcome == TrackOutcome::VbrEncoded) ++counts.vbr;
    if (outcome == TrackOutcome::NoAudio) ++counts.noAudio;
    if (outcome == TrackOutcome::Failed) ++counts.failed;
}

// Every track in list order; how many were left out, by reason, or nullopt
// when a stop was requested.
std::optional<LeftOutCounts> BuildTracks(RunContext& run, const std::vector<std::string>& trackPaths,
                                         const BuildProgress& progress) {
    run.progress = &progress;
    std::optional<LoudnessCache> loudnessCache;
    std::optional<LoudnessAhead> loudness;
    if (run.options.evenLoudness) {
        const size_t workers = FitMeasuringToOpenFiles(ConversionAhead::DefaultWorkers(), platform::OpenFilesLeft());
        loudness.emplace(trackPaths, workers, OpenLoudnessCache(run, loudnessCache), progress.cancelled, true);
        run.loudness = &*loudness;
        run.measuring = loudness->Workers();
    }
    Conversions conversions;
    StartedConversions started = StartConversions(run, progress, conversions, InspectionAhead::kDefaultDepth);
    size_t depth = started.depth;
    InspectionAhead::Examined examined = HandInToMeasuring(run, std::move(started.examined));
    if (!conversions.ahead) {
        depth = FitToOpenFiles({0, depth}, LeftBesideMeasuring(platform::OpenFilesLeft(), run.measuring)).depth;
    }
    InspectionAhead ahead(trackPaths, depth, std::move(examined));
    LogThreadRefused(ahead, run.log);
    const std::vector<size_t> otherFormatsFrom = OtherFormatsFrom(trackPaths);
    LeftOutCounts leftOut;
    for (size_t i = 0; i < trackPaths.size(); ++i) {
        if (StopAsked(progress)) return std::nullopt;
        run.log.LogLine("# Source file: " + trackPaths[i], true);
        run.log.LogLine("Reading ID3 tags from orginal file", false);
        ExaminedTrack track = ahead.Next();
        std::optional<TrackConversion> conversion;
        if (conversions.ahead) {
            conversion = TakeConversion(*conversions.ahead, i, trackPaths, otherFormatsFrom, progress);
        }
        if (conversion && conversion->kind == TrackConversion::Kind::Stopped) return std::nullopt;
        const TrackResult result = BuildTrack(run, track, static_cast<int32_t>(i), conversion ? &*conversion : nullptr);
        ahead.Recycle(std::move(track.tags));
        if (result.outcome == TrackOutcome::Stopped) return std::nullopt;
        Count(result.outcome, leftOut);
        if (result.passedSizeTest && progress.afterTrack) progress.afterTrack(i, trackPaths.size());
    }
    if (loudness) {
        run.log.LogLine("# Loudness measured: " + std::to_string(loudness->Measured()) +
                            ", from the cache: " + std::to_string(loudness->FromCache()),
                        true);
        run.loudness = nullptr;
        loudness.reset();  // its workers are done with the cache
        loudnessCache->Trim();
    }
    if (conversions.cache) {
        run.log.LogLine("# Converted: " + std::to_string(run.converted) +
                            ", from the cache: " + std::to_string(run.fromCache),
                        true);
        // Once per build, with every entry it used kept; also what a killed build left there.
        if (conversions.cacheUsable) conversions.cache->Trim();
    }
    return leftOut;
}

}  // namespace

JobResult RunPlaylistBuild(const BuildOptions& options, const std::vector<std::string>& trackPaths,
                           CodePage& codePage, StatusLog& log, const BuildProgress& progress) {
    LogSettings(options, log);
    std::expected<PreparedMusicFolder, JobResult> prepared = PrepareMusicFolder(options, log);
    if (!prepared) return prepared.error();
    const platform::Folder& folder = prepared->folder;

    // Everything is written under temporary names and put in place only
    // once every copy is whole and on disk; the old copies go only once the
    // new playlist stands, so a build cut short leaves the previous playlist
    // and its files working.
    PartialFiles partials(folder);
    const std::string playlistName = PlaylistFileName(options.type);
    log.LogLine("# M3U file: " + folder.PathOf(playlistName), true);
    std::expected<platform::File, std::string> playlist = OpenPlaylist(folder, partials, playlistName);
    if (!playlist) {
        return LoggedFailure(JobError::Kind::FileFailure, playlist.error(), folder.PathOf(playlistName), log);
    }
    playlist->Write(std::string("#EXTM3U") + kPlaylistLineEnd);

    RunContext run{options, codePage, log, folder, partials, *playlist, {}, {}, 0, 0, nullptr, {}};
    const std::optional<LeftOutCounts> leftOut = BuildTracks(run, trackPaths, progress);
    if (!leftOut || StopAsked(progress)) return Interrupted(log);
    PutBuildInPlace(folder, partials, run.copiesMade, *playlist, playlistName);

    log.LogLine(options.type == PlaylistType::Gameplay ? "# Cleaning Gameplay music" : "# Cleaning Login scren music",
                true);
    DeleteByPrefix(folder, CopyPrefix(options.type), log,
                   std::set<std::string>(run.copiesMade.begin(), run.copiesMade.end()));
    log.LogLine("Finished", false);
    if (options.evenLoudness) LogLoudnessSummary(run.loudnessTally, log);
    JobResult result = JobResult::Done();
    if (leftOut->failed > 0) {
        result = LoggedFailure(JobError::Kind::TracksLeftOut, FailedTracksLine(leftOut->failed, options.convert), {},
                               log);
    }
    if (leftOut->Any()) log.LogLine(LeftOutSummaryLine(*leftOut, options.convert, options.howToTakeVbr), false);
    result.leftOut = *leftOut;
    return result;
}

}  // namespace harvola
