/*
 * Starts the work that runs beside a build's track loop and collects its results. StartConversions
 * returns a callback that submits an examined track to the workers in Conversions, and
 * TakeConversion later fetches the outcome by index. HandInToMeasuring wraps such a callback so
 * that the loudness measuring learns of a track before its conversion is submitted. Both callbacks
 * keep plain pointers, so Conversions and the measuring must outlive them.
 */
#include "playlist/BuildConversions.h"

#include <algorithm>
#include <cstdint>
#include <expected>
#include <variant>

#include "log/StatusLog.h"
#include "playlist/LoudnessAhead.h"
#include "playlist/OpenFileBudget.h"
#include "playlist/SlowerBuildLines.h"
#include "playlist/TrackInspection.h"
#include "platform/OpenFiles.h"
#include "platform/PathText.h"
#include "tracks/TrackFormats.h"

namespace harvola {

namespace {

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
    // The place points into conversions.cache and at run.folder, so neither may move or be
    // replaced while the workers use it.
    return ConversionPlace{conversions.cacheUsable ? &*conversions.cache : nullptr, &run.folder};
}

}  // namespace

StartedConversions StartConversions(const RunContext& run, const BuildProgress& progress, Conversions& conversions,
                                    size_t depth) {
    const BuildOptions& options = run.options;
    // An empty callback and the caller's own depth; conversions.ahead stays null.
    if (!options.convert) return {{}, depth};
    const ConversionPlace place = PlaceConversions(run, conversions);
    // A negative limit becomes 0, as the cast would turn -1 into an enormous size.
    const uint64_t maxBytes = options.maxSizeMb < 0 ? 0 : static_cast<uint64_t>(options.maxSizeMb) * kBytesPerMb;
    const size_t cores = ConversionAhead::DefaultWorkers();
    // With 8 cores and a depth of 4 this asks for 8 workers and a depth of 18 (2 * 8 + 2), before
    // the open files left beside the measuring are taken into account.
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
            // A function instead of a number, so a track can be submitted before its loudness is
            // known. Stopped measuring yields no gain; other failures are left to ExactGainDb.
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

std::vector<size_t> OtherFormatsFrom(const std::vector<std::string>& trackPaths) {
    std::vector<size_t> counts(trackPaths.size() + 1, 0);
    // Runs from the back, adding each track to the count after it: playable, other, other gives
    // {2, 2, 1, 0}. The extra last 0 stands for no tracks left.
    for (size_t i = trackPaths.size(); i-- > 0;) {
        counts[i] = counts[i + 1] + (IsGameFormat(trackPaths[i]) ? 0 : 1);
    }
    return counts;
}

TrackConversion TakeConversion(ConversionAhead& ahead, size_t index, const std::vector<std::string>& trackPaths,
                               const std::vector<size_t>& otherFormatsFrom, const BuildProgress& progress) {
    if (!progress.whileConverting || !ahead.Converts(index)) return ahead.Take(index);
    const auto report = [&] {
        ConversionProgress now = ahead.Progress();
        // Adds the tracks not handed in yet, judged by format alone. The min keeps the index
        // within the list, whose last entry is 0.
        now.toConvert += otherFormatsFrom[std::min(ahead.HandedIn(), trackPaths.size())];
        now.trackName = platform::DisplayName(trackPaths[index]);
        progress.whileConverting(now);
    };
    // Reported once before Take, so the window hears of this track even if there is no wait.
    report();
    return ahead.Take(index, report);
}

InspectionAhead::Examined HandInToMeasuring(const RunContext& run, InspectionAhead::Examined then) {
    if (!run.loudness) return then;
    return [loudness = run.loudness, then = std::move(then), convert = run.options.convert,
            maxSizeMb = run.options.maxSizeMb, allowVbr = run.options.allowVbr](size_t index, const TrackInfo& info) {
        // A converting build can still take a track that is too large or VBR, so just a missing
        // size or a read failure rules it out here.
        const bool leftOut = convert ? !info.size || info.readFailure
                                     : LeftOutWhenCopied(info, maxSizeMb, allowVbr ? 1 : 0);
        // Left-out tracks are handed in too, marked false. This comes before then, whose
        // conversion may ask for this index's loudness.
        loudness->HandIn(index, !leftOut);
        // Empty when the build does not convert, and calling an empty std::function throws.
        if (then) then(index, info);
    };
}

LoudnessCache* OpenLoudnessCache(const RunContext& run, std::optional<LoudnessCache>& cache) {
    const std::string& conversions = run.options.cacheFolder;
    // The cache lives in the caller's optional, which must outlast the returned pointer; after a
    // failed Open it stays filled, so go by the pointer.
    cache.emplace(LoudnessCache::BesideConversions(conversions.empty() ? ConversionCache::UserFolder() : conversions));
    const std::expected<void, std::string> opened = cache->Open();
    if (opened) return &*cache;
    run.log.LogLine("# Measured without the cache: " + opened.error(), true);
    return nullptr;
}

}  // namespace harvola
