#include "playlist/TrackBuild.h"

#include <cmath>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "log/StatusLog.h"
#include "media/CodePage.h"
#include "media/TagObject.h"
#include "media/TagStrip.h"
#include "playlist/LoudnessAhead.h"
#include "playlist/TrackInspection.h"
#include "platform/PathText.h"
#include "tracks/TrackFormats.h"

namespace harvola {

namespace {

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

}  // namespace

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

}  // namespace harvola
