#include "playlist/PlaylistBuild.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "playlist/BuildCommit.h"
#include "playlist/ConversionAhead.h"
#include "playlist/InspectionAhead.h"
#include "playlist/LeftOutSummary.h"
#include "playlist/LoudnessAhead.h"
#include "playlist/LoudnessLines.h"
#include "playlist/MusicFolder.h"
#include "playlist/OpenFileBudget.h"
#include "playlist/PartialFiles.h"
#include "playlist/SlowerBuildLines.h"
#include "playlist/TrackCopy.h"
#include "playlist/TrackInspection.h"
#include "log/StatusLog.h"
#include "media/CodePage.h"
#include "media/TagObject.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/Folder.h"
#include "platform/Interruption.h"
#include "platform/OpenFiles.h"
#include "platform/PathText.h"
#include "media/TagStrip.h"
#include "tracks/TrackFormats.h"

namespace harvola {

namespace {

const char* kPlaylistLineEnd = "\r\n";  // the game reads CR LF on every platform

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

// A file is put in place by renaming it over the old name, which fails for
// a folder only at the very end: find out before any work is done.
std::optional<std::string> FolderInTheWay(const platform::Folder& folder, const std::string& name) {
    const platform::Result<platform::EntryFacts> facts = folder.Examine(name);
    if (!facts || facts->kind != platform::EntryFacts::Kind::Folder) return std::nullopt;
    return platform::ErrorText(EISDIR);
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

enum class TrackOutcome { Listed, TooLarge, VbrEncoded, NoAudio, Failed, Stopped };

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
    size_t converted = 0;   // tracks converted by this build
    size_t fromCache = 0;   // converted copies an earlier build left in the cache
    LoudnessAhead* loudness = nullptr;  // with evenLoudness
    LoudnessTally loudnessTally;
    const BuildProgress* progress = nullptr;
    size_t measuring = 0;  // loudness workers, each holding files open
};

// Lists the copy name, made under its temporary name, with info's entry.
void ListCopy(RunContext& run, const TrackInfo& info, const std::string& name) {
    run.copiesMade.push_back(name);
    const std::string entry = FormatExtinf(info, run.options.useFileNames) + kPlaylistLineEnd + name + kPlaylistLineEnd;
    run.playlist.Write(run.codePage.Encode(entry));
}

// What is copied to the music folder: a track as it is, or its converted copy.
enum class CopyOf { Track, Conversion };

// The global_gain steps the copy took, or why it was not listed.
using Listed = std::expected<int, CopyFailure>;

// Copies source to destination's temporary name, with gainSteps added to
// its frames, and lists it with info's entry; the failure when no whole,
// tag-free copy could be made. A converted copy holds no tags, so only a
// copied track tells of the strip.
Listed PlaceAndList(RunContext& run, TrackSource& source, TagObject& tags, const TrackInfo& info,
                    const std::string& destination, CopyOf what, int gainSteps = 0) {
    const std::string name = platform::DisplayName(destination);
    const std::string partial = run.partials.Begin(name);
    const std::optional<std::string> inTheWay = FolderInTheWay(run.folder, name);
    CopyOutcome copy = inTheWay ? std::unexpected(CopyFailure{CopyFailure::Kind::NotCreated,
                                                              "cannot create " + destination + ": " + *inTheWay})
                                : CopyTrackFile(source, run.folder, partial, run.buffer, gainSteps);
    const bool stripped =
        !copy || (what == CopyOf::Conversion ? !copy->tagsLeft || StripTags(run.folder, partial)
                                             : StripCopyTags(tags, run.folder, partial, *copy, run.log));
    if (!stripped) {
        copy = std::unexpected(CopyFailure{CopyFailure::Kind::TagsLeft, "its tags could not be removed from the copy"});
    }
    if (!copy) {
        run.partials.Abandon(name);
        return std::unexpected(copy.error());
    }
    ListCopy(run, info, name);
    return copy->gainSteps;
}

// A converted copy made straight under its temporary name in the music
// folder, when the cache could not be used: listed as it is.
Listed ListDirectCopy(RunContext& run, DirectCopy& copy, const TrackInfo& info, const std::string& destination) {
    const std::string name = platform::DisplayName(destination);
    if (std::optional<std::string> inTheWay = FolderInTheWay(run.folder, name)) {
        return std::unexpected(
            CopyFailure{CopyFailure::Kind::NotCreated, "cannot create " + destination + ": " + *inTheWay});
    }
    if (run.partials.Begin(name) != copy.Name()) {
        run.partials.Abandon(name);
        return std::unexpected(
            CopyFailure{CopyFailure::Kind::NotCreated, "the converted copy is not where it was made"});
    }
    copy.Keep();
    ListCopy(run, info, name);
    return 0;
}

// The gain planned for the track at index when loudness is evened out; a
// plan of 0 steps without it, nullopt when the build was stopped.
std::optional<PlannedGain> PlanGain(RunContext& run, const TrackInfo& info, size_t index) {
    if (!run.loudness) return PlannedGain{};
    std::function<void()> report;
    if (run.progress && run.progress->whileConverting) {
        // Only while the build waits: a measurement at hand shows nothing.
        report = [&run, &info, index] {
            ConversionProgress now{run.loudness->Measured() + run.loudness->FromCache(), run.loudness->Tracks(),
                                   platform::DisplayName(info.sourcePath), ConversionProgress::Stage::Measuring,
                                   index + 1};
            run.progress->whileConverting(now);
        };
    }
    return PlanMp3Gain(run.loudness->Take(index, report), info.baseName + info.extension, run.options.loudnessTarget,
                       run.log);
}

// Copies an accepted track under its temporary name, with the gain planned
// for it, and lists it; an Ogg Vorbis track of a converting build with the
// length and texts of its stream.
Listed CopyAndList(RunContext& run, ExaminedTrack& track, int32_t index, const TrackConversion* conversion,
                   const PlannedGain& plan) {
    TrackInfo& info = track.info;
    TakeTagFields(*track.tags, info, conversion && conversion->texts ? &*conversion->texts : nullptr, run.log);
    if (conversion && conversion->audio) info.length = static_cast<int32_t>(std::lround(conversion->seconds));
    const std::string destination = MakeCopyPath(run.folder.Path(), run.options.type, index, info, run.log);
    const Listed listed = PlaceAndList(run, *track.source, *track.tags, info, destination, CopyOf::Track, plan.steps);
    if (listed && run.loudness) {
        LogAppliedGain(info.baseName + info.extension, plan, *listed, run.loudnessTally, run.log);
    }
    return listed;
}

TrackResult LeftOutUncopied(RunContext& run, const TrackInfo& info, const std::string& failure) {
    // A playlist never lists a file that is not there.
    run.log.LogLine("File: " + info.baseName + info.extension + " was not copied (" + failure + "), leaving it out.",
                    false);
    return {TrackOutcome::Failed, true};
}

// A track the build converts: its converted copy from the cache, listed
// with its decoded length and the source's own texts.
TrackResult BuildConvertedTrack(RunContext& run, ExaminedTrack& track, TrackConversion& conversion, int32_t index) {
    TrackInfo& info = track.info;
    if (!IsConvertibleFormat(info.sourcePath)) LogExamination(info, run.log);  // the others were not read as MP3
    if (conversion.audio) LogSourceAudio(*conversion.audio, run.log);
    if (!conversion.cacheFailure.empty()) run.log.LogLine("# Converted without the cache: " + conversion.cacheFailure, true);
    if (!conversion.cacheDamage.empty()) {
        run.log.LogLine("The cached copy of " + info.baseName + info.extension + " is damaged (" +
                            conversion.cacheDamage + "); converting it again.",
                        false);
    }
    if (conversion.kind != TrackConversion::Kind::Convert) {
        track.tags->Clear();
        if (conversion.kind == TrackConversion::Kind::TooLarge) {
            LogTooLarge(info, run.log);
            return {TrackOutcome::TooLarge, false};
        }
        run.log.LogLine("File: " + info.baseName + info.extension + " cannot be converted (" + conversion.failure +
                            "), ignoring.",
                        false);
        return {TrackOutcome::Failed, true};
    }
    // An MP3's texts come from its tag object, as for its copy.
    TakeTagFields(*track.tags, info, conversion.texts ? &*conversion.texts : nullptr, run.log);
    info.length = static_cast<int32_t>(std::lround(conversion.seconds));
    const std::optional<PlannedGain> plan = PlanGain(run, info, static_cast<size_t>(index));
    if (!plan) return {TrackOutcome::Stopped, false};
    const std::string destination =
        MakeConvertedPath(run.folder.Path(), run.options.type, index, info, conversion.kbps, run.log);
    ++(conversion.fromCache ? run.fromCache : run.converted);
    // No steps: the conversion took the exact gain.
    const Listed listed =
        conversion.direct ? ListDirectCopy(run, *conversion.direct, info, destination)
                          : PlaceAndList(run, *conversion.entry, *track.tags, info, destination, CopyOf::Conversion);
    if (listed) {
        if (run.loudness) LogExactGain(info.baseName + info.extension, *plan, run.loudnessTally, run.log);
        return {TrackOutcome::Listed, true};
    }
    return LeftOutUncopied(run, info, listed.error().text);
}

TrackResult BuildTrack(RunContext& run, ExaminedTrack& track, int32_t index, TrackConversion* conversion) {
    if (conversion && conversion->kind != TrackConversion::Kind::Copy) {
        return BuildConvertedTrack(run, track, *conversion, index);
    }
    TrackInfo& info = track.info;
    LogExamination(info, run.log);
    const TrackVerdict verdict = CheckTrack(*track.tags, info, run.options.maxSizeMb, run.options.allowVbr, run.log);
    if (verdict == TrackVerdict::Unreadable) return {TrackOutcome::Failed, false};
    if (verdict == TrackVerdict::TooLarge) return {TrackOutcome::TooLarge, false};
    if (verdict == TrackVerdict::VbrEncoded) return {TrackOutcome::VbrEncoded, true};
    if (verdict == TrackVerdict::NoAudio) return {TrackOutcome::NoAudio, true};
    std::optional<PlannedGain> plan = PlanGain(run, info, static_cast<size_t>(index));
    if (!plan) return {TrackOutcome::Stopped, false};
    if (run.loudness && LoudnessAhead::DecoderFor(info.sourcePath) != LoudnessDecoder::Mpg123) {
        LogVorbisLeft(info.baseName + info.extension, run.options.convert, run.log);  // measured for its debug lines only
        plan = PlannedGain{};
    }
    const Listed listed = CopyAndList(run, track, index, conversion, *plan);
    if (listed) return {TrackOutcome::Listed, true};
    return LeftOutUncopied(run, info, listed.error().text);
}

// A converting build's cache and workers, made before the inspection that
// hands them the tracks, and so gone only after it.
struct Conversions {
    std::optional<ConversionCache> cache;
    bool cacheUsable = false;
    std::unique_ptr<ConversionAhead> ahead;
};

// Opens the cache; when it cannot be used, the conversions go straight to
// the music folder and the build goes on.
ConversionPlace PlaceConversions(const RunContext& run, Conversions& conversions) {
    const BuildOptions& options = run.options;
    conversions.cache.emplace(options.cacheFolder.empty() ? ConversionCache::UserFolder() : options.cacheFolder);
    run.log.LogLine("# Conversion cache: " + conversions.cache->Folder(), true);
    const std::expected<void, std::string> opened = conversions.cache->Open();
    const std::string reason = opened ? std::string() : opened.error();
    conversions.cacheUsable = opened.has_value();
    if (!conversions.cacheUsable) {
        run.log.LogLine("Cannot use the cache folder " + conversions.cache->Folder() + " (" + reason +
                            "); converting without it.",
                        false);
    }
    return ConversionPlace{conversions.cacheUsable ? &*conversions.cache : nullptr, &run.folder};
}

// What the inspection hands each examined track to, and how far ahead it reads.
struct StartedConversions {
    InspectionAhead::Examined examined;
    size_t depth;
};

// Starts the conversions of a build that converts, with an inspection
// depth (from depth on) that keeps every worker busy.
StartedConversions StartConversions(const RunContext& run, const BuildProgress& progress, Conversions& conversions,
                                    size_t depth) {
    const BuildOptions& options = run.options;
    if (!options.convert) return {{}, depth};
    const ConversionPlace place = PlaceConversions(run, conversions);
    const uint64_t maxBytes = options.maxSizeMb < 0 ? 0 : static_cast<uint64_t>(options.maxSizeMb) * kBytesPerMb;
    const size_t cores = ConversionAhead::DefaultWorkers();
    const AheadSizes sizes = FitToOpenFiles({cores, std::max(depth, 2 * cores + 2)},
                                            LeftBesideMeasuring(platform::OpenFilesLeft(), run.measuring));
    if (sizes.workers < cores) LogOpenFileLimit(sizes.workers, cores, run.log);
    const size_t workers = sizes.workers;
    conversions.ahead = std::make_unique<ConversionAhead>(place, maxBytes, workers, progress.cancelled);
    LogThreadsRefused(*conversions.ahead, workers, run.log);
    return {[ahead = conversions.ahead.get(), allowVbr = options.allowVbr, type = options.type, loudness = run.loudness,
            target = options.loudnessTarget](size_t index, const TrackInfo& info) {
        ConversionFacts facts = FactsOf(info, allowVbr ? 1 : 0);
        facts.directName = PartialNameOf(ConvertedCopyName(type, static_cast<int32_t>(index)));
        if (loudness) {
            facts.gainDb = [loudness, index, target]() -> std::optional<double> {
                const LoudnessResult result = loudness->Peek(index);
                const LoudnessFailure* failure = std::get_if<LoudnessFailure>(&result);
                if (failure && failure->kind == LoudnessFailure::Kind::Stopped) return std::nullopt;
                return ExactGainDb(result, target);
            };
        }
        ahead->Submit(index, std::move(facts));
    }, sizes.depth};
}

bool StopAsked(const BuildProgress& progress) {
    return platform::StopRequested() || (progress.cancelled && progress.cancelled());
}

// For each track, how many of it and the tracks after it are in a format
// the game cannot play: those are converted whatever their examination
// says, so the progress counts them before they are examined.
std::vector<size_t> OtherFormatsFrom(const std::vector<std::string>& trackPaths) {
    std::vector<size_t> counts(trackPaths.size() + 1, 0);
    for (size_t i = trackPaths.size(); i-- > 0;) {
        counts[i] = counts[i + 1] + (IsGameFormat(trackPaths[i]) ? 0 : 1);
    }
    return counts;
}

// The conversion of the track at index, telling the window how far the
// conversions are while it waits for one.
TrackConversion TakeConversion(ConversionAhead& ahead, size_t index, const std::vector<std::string>& trackPaths,
                               const std::vector<size_t>& otherFormatsFrom, const BuildProgress& progress) {
    if (!progress.whileConverting || !ahead.Converts(index)) return ahead.Take(index);
    const auto report = [&] {
        ConversionProgress now = ahead.Progress();
        now.toConvert += otherFormatsFrom[std::min(ahead.HandedIn(), trackPaths.size())];
        now.trackName = platform::DisplayName(trackPaths[index]);
        progress.whileConverting(now);
    };
    report();
    return ahead.Take(index, report);
}

void Count(TrackOutcome outcome, LeftOutCounts& counts) {
    if (outcome == TrackOutcome::TooLarge) ++counts.tooLarge;
    if (outcome == TrackOutcome::VbrEncoded) ++counts.vbr;
    if (outcome == TrackOutcome::NoAudio) ++counts.noAudio;
    if (outcome == TrackOutcome::Failed) ++counts.failed;
}

// Each track, once examined, to the measuring, then to the conversions: a
// track the build is sure to leave out is not measured.
InspectionAhead::Examined HandInToMeasuring(const RunContext& run, InspectionAhead::Examined then) {
    if (!run.loudness) return then;
    return [loudness = run.loudness, then = std::move(then), convert = run.options.convert,
            maxSizeMb = run.options.maxSizeMb, allowVbr = run.options.allowVbr](size_t index, const TrackInfo& info) {
        const bool leftOut = convert ? !info.size || info.readFailure
                                     : LeftOutWhenCopied(info, maxSizeMb, allowVbr ? 1 : 0);
        loudness->HandIn(index, !leftOut);
        if (then) then(index, info);
    };
}

// The measurements' cache beside the converted copies; null, with a debug
// line, when it cannot be used: the tracks are measured all the same.
LoudnessCache* OpenLoudnessCache(const RunContext& run, std::optional<LoudnessCache>& cache) {
    const std::string& conversions = run.options.cacheFolder;
    cache.emplace(LoudnessCache::BesideConversions(conversions.empty() ? ConversionCache::UserFolder() : conversions));
    const std::expected<void, std::string> opened = cache->Open();
    if (opened) return &*cache;
    run.log.LogLine("# Measured without the cache: " + opened.error(), true);
    return nullptr;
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
