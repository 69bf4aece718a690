#include "playlist/TrackConversion.h"

#include <cstdio>
#include <iterator>

#include "convert/Codecs.h"
#include "convert/ConvertedBitRate.h"
#include "log/StatusLog.h"
#include "playlist/TrackInspection.h"
#include "tracks/TrackFormats.h"

namespace harvola {

namespace {

// The next step below kbps, 0 below the lowest.
int LowerStep(int kbps) {
    for (auto step = std::rbegin(kConvertedBitRates); step != std::rend(kConvertedBitRates); ++step) {
        if (*step < kbps) return *step;
    }
    return 0;
}

TrackConversion Failed(TrackConversion conversion, std::string failure) {
    conversion.kind = TrackConversion::Kind::Failed;
    conversion.failure = std::move(failure);
    return conversion;
}

// Opens the entry at path for the build's copy; false when it will not open
// or is larger than maxBytes.
bool TakeEntry(const std::string& path, uint64_t maxBytes, TrackConversion& conversion, std::string* failure) {
    auto entry = std::make_unique<TrackSource>(path);
    if (!entry->file) {
        *failure = "the converted copy " + path + " cannot be opened: " + entry->openFailure;
        return false;
    }
    if (entry->file->Size() > maxBytes) return false;
    conversion.entry = std::move(entry);
    conversion.kind = TrackConversion::Kind::Convert;
    return true;
}

// The entry at kbps or, when the copy outgrows the limit, at the steps
// below it.
TrackConversion ConvertAtFittingRate(TrackConversion conversion, const std::string& path, uint64_t maxBytes,
                                     ConversionCache& cache, const StopFlag& stop) {
    for (int kbps = FittingBitRate(*conversion.audio, maxBytes); kbps != 0; kbps = LowerStep(kbps)) {
        conversion.kbps = kbps;
        conversion.fromCache = false;
        std::string failure;
        const std::optional<ConversionKey> key = KeyOfSource(path, kbps, &failure);
        if (!key) return Failed(std::move(conversion), failure);
        if (const std::optional<CacheEntry> found = cache.Find(*key)) {
            conversion.seconds = found->seconds;
            conversion.fromCache = true;
            if (TakeEntry(found->path, maxBytes, conversion, &failure)) return conversion;
            if (failure.empty()) continue;  // whole but too large: a lower rate may fit
            conversion.fromCache = false;   // gone since it was found: made again
        }
        ConvertOutcome outcome = cache.Convert(*key, stop, maxBytes);
        if (outcome.stopped) {
            conversion.kind = TrackConversion::Kind::Stopped;
            return conversion;
        }
        if (outcome.tooLarge) continue;
        if (!outcome.entryPath) return Failed(std::move(conversion), outcome.failure);
        conversion.seconds = outcome.seconds;
        if (TakeEntry(*outcome.entryPath, maxBytes, conversion, &failure)) return conversion;
        if (!failure.empty()) return Failed(std::move(conversion), failure);
    }
    conversion.kind = TrackConversion::Kind::TooLarge;
    return conversion;
}

}  // namespace

ConversionFacts FactsOf(const TrackInfo& info, int32_t allowVbr) {
    ConversionFacts facts;
    facts.path = info.sourcePath;
    facts.size = info.size;
    facts.readable = info.size.has_value() && !info.readFailure;
    facts.mp3 = IsMp3Name(info.sourcePath);
    facts.ogg = IsOggName(info.sourcePath);
    facts.otherFormat = IsConvertibleFormat(info.sourcePath);
    facts.failsVbrTest = !facts.otherFormat && FailsVbrTest(info, allowVbr);
    return facts;
}

bool MayBeConverted(const ConversionFacts& facts, uint64_t maxBytes) {
    if (!facts.readable) return false;  // the build says why it cannot be read
    return facts.otherFormat || facts.failsVbrTest || facts.ogg || *facts.size > maxBytes;
}

TrackConversion ConvertTrack(const ConversionFacts& facts, uint64_t maxBytes, ConversionCache& cache,
                             const StopFlag& stop) {
    TrackConversion conversion;
    if (!MayBeConverted(facts, maxBytes)) return conversion;
    ProbeOutcome probe = ConversionCodecs().probeAudio(facts.path);
    const bool notVorbis = facts.ogg && probe.audio && probe.audio->codec != "vorbis";
    const bool unplayable = facts.otherFormat || facts.failsVbrTest || notVorbis;
    // An Ogg Vorbis file within the limit is copied as always, and so is a
    // track whose stream cannot be read: its size alone judges it.
    if (!unplayable && (!probe.audio || *facts.size <= maxBytes)) return conversion;
    if (!probe.audio) return Failed(std::move(conversion), probe.failure);
    conversion.audio = probe.audio;
    conversion = ConvertAtFittingRate(std::move(conversion), facts.path, maxBytes, cache, stop);
    if (conversion.kind == TrackConversion::Kind::Convert && !facts.mp3) conversion.texts = ReadSourceTexts(facts.path);
    return conversion;
}

void LogSourceAudio(const SourceAudio& audio, StatusLog& log) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", audio.seconds);
    log.LogLine("# Source audio: " + audio.codec + ", " + std::to_string(audio.sampleRate) + " Hz, " +
                    std::to_string(audio.channels) + (audio.channels == 1 ? " channel, " : " channels, ") + seconds +
                    " s",
                true);
}

}  // namespace harvola
