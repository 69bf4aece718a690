#include "playlist/TrackConversion.h"

#include <cmath>

#include <cstdio>
#include <iterator>
#include <tuple>

#include "convert/Codecs.h"
#include "convert/ConvertedBitRate.h"
#include "convert/Mp3Conversion.h"
#include "log/StatusLog.h"
#include "platform/FileError.h"
#include "platform/Folder.h"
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

// Takes the checked entry for the build's copy, its MP3 bytes only; false
// when those are larger than maxBytes.
bool TakeEntry(CacheEntry found, uint64_t maxBytes, TrackConversion& conversion) {
    if (found.audioBytes > maxBytes) return false;
    conversion.seconds = found.seconds;
    conversion.entry =
        std::make_unique<TrackSource>(found.path, WindowedFile(std::move(*found.file), found.audioBytes));
    conversion.kind = TrackConversion::Kind::Convert;
    return true;
}

// What one attempt at one bit rate came to: done (conversion says how), to
// be tried at the next lower rate, or to be made without the cache, which
// failed it.
enum class Attempt { Done, TryLower, WithoutCache };

Attempt ConvertIntoCache(TrackConversion& conversion, const ConversionKey& key, uint64_t maxBytes,
                         ConversionCache& cache, const StopFlag& stop) {
    std::string damage;
    if (std::optional<CacheEntry> found = cache.Find(key, &damage)) {
        conversion.fromCache = true;
        return TakeEntry(std::move(*found), maxBytes, conversion) ? Attempt::Done : Attempt::TryLower;
    }
    if (!damage.empty()) conversion.cacheDamage = damage;
    ConvertOutcome outcome = cache.Convert(key, stop, maxBytes);
    if (!outcome) {
        switch (outcome.error().kind) {
            case ConvertFailure::Kind::CacheFault:
                conversion.cacheFailure = outcome.error().text;
                return Attempt::WithoutCache;
            case ConvertFailure::Kind::Stopped:
                conversion.kind = TrackConversion::Kind::Stopped;
                return Attempt::Done;
            case ConvertFailure::Kind::TooLarge: return Attempt::TryLower;
            case ConvertFailure::Kind::Failed:
                conversion = Failed(std::move(conversion), outcome.error().text);
                return Attempt::Done;
        }
    }
    std::optional<CacheEntry> made = outcome->entryPath ? cache.Find(key, &damage) : std::nullopt;
    if (!made) {
        conversion = Failed(std::move(conversion), "the converted copy " + outcome->entryPath.value_or("") +
                                                       " cannot be used: " + damage);
        return Attempt::Done;
    }
    return TakeEntry(std::move(*made), maxBytes, conversion) ? Attempt::Done : Attempt::TryLower;
}

Attempt ConvertIntoMusicFolder(TrackConversion& conversion, const ConversionKey& key, uint64_t maxBytes,
                               const platform::Folder& folder, const std::string& name, const StopFlag& stop) {
    auto copy = std::make_unique<DirectCopy>(folder, name);
    // A leftover, or a link: the new file is made where nothing is, and the
    // open says why when something stays.
    std::ignore = folder.RemoveFile(name);
    platform::Result<platform::File> file = folder.OpenFile(name, platform::File::Mode::NewWrite);
    if (!file) {
        conversion = Failed(std::move(conversion), "cannot create " + folder.PathOf(name) + ": " + file.error().text);
        return Attempt::Done;
    }
    ConvertOutcome outcome;
    try {
        outcome = ConversionCodecs().convertToMp3(key.sourcePath, key.kbps, *file, stop, maxBytes, key.gainDb);
        if (outcome) file->StartSync(file->Size());
        file->Close();
    } catch (const platform::FileError& failure) {
        // A stop or an outgrown copy stays what it was; the closing write does not matter then.
        if (outcome || outcome.error().Is(ConvertFailure::Kind::Failed)) {
            outcome = std::unexpected(ConvertFailure{ConvertFailure::Kind::Failed, failure.what()});
        }
    }
    if (!outcome && outcome.error().Is(ConvertFailure::Kind::Stopped)) {
        conversion.kind = TrackConversion::Kind::Stopped;
        return Attempt::Done;
    }
    if (!outcome && outcome.error().Is(ConvertFailure::Kind::TooLarge)) return Attempt::TryLower;
    const std::expected<ConversionKey, std::string> now = KeyOfSource(key.sourcePath, key.kbps);
    if (outcome && (!now || now->size != key.size || now->modifiedNs != key.modifiedNs)) {
        outcome = std::unexpected(ConvertFailure{ConvertFailure::Kind::Failed, "the source changed while it was converted"});
    }
    if (!outcome) {
        conversion = Failed(std::move(conversion), outcome.error().text);
        return Attempt::Done;
    }
    conversion.seconds = outcome->seconds;
    conversion.direct = std::move(copy);
    conversion.kind = TrackConversion::Kind::Convert;
    return Attempt::Done;
}

// The converted copy at kbps or, when it outgrows the limit, at the steps
// below it.
TrackConversion ConvertAtFittingRate(TrackConversion conversion, const ConversionFacts& facts, uint64_t maxBytes,
                                     const ConversionPlace& place, const StopFlag& stop) {
    for (int kbps = FittingBitRate(*conversion.audio, maxBytes); kbps != 0; kbps = LowerStep(kbps)) {
        conversion.kbps = kbps;
        conversion.fromCache = false;
        std::expected<ConversionKey, std::string> key = KeyOfSource(facts.path, kbps);
        if (!key) return Failed(std::move(conversion), key.error());
        key->gainDb = conversion.gainDb;
        Attempt attempt = place.cache && conversion.cacheFailure.empty()
                              ? ConvertIntoCache(conversion, *key, maxBytes, *place.cache, stop)
                              : Attempt::WithoutCache;
        if (attempt == Attempt::WithoutCache) {
            attempt = ConvertIntoMusicFolder(conversion, *key, maxBytes, *place.musicFolder, facts.directName, stop);
        }
        if (attempt == Attempt::Done) return conversion;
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

DirectCopy::~DirectCopy() {
    if (!kept_) std::ignore = folder_.RemoveFile(name_);  // a leftover partial goes with the next build
}

namespace {

// Vorbis has no lossless gain: a copy further than this from the target is
// converted with its gain when loudness is evened out.
constexpr double kVorbisGainToConvertDb = 1.0;

}  // namespace

TrackConversion ConvertTrack(const ConversionFacts& facts, uint64_t maxBytes, const ConversionPlace& place,
                             const StopFlag& stop) {
    TrackConversion conversion;
    if (!MayBeConverted(facts, maxBytes)) return conversion;
    ProbeOutcome probe = ConversionCodecs().probeAudio(facts.path);
    const bool notVorbis = facts.ogg && probe && probe->codec != "vorbis";
    const bool unplayable = facts.otherFormat || facts.failsVbrTest || notVorbis;
    // An Ogg Vorbis file within the limit is copied as always, unless its
    // loudness is to be evened out, and so is a track whose stream cannot be
    // read: its size alone judges it.
    bool gainKnown = false;
    if (!unplayable && (!probe || *facts.size <= maxBytes)) {
        const bool evened = probe && facts.ogg && facts.gainDb;
        std::optional<double> gain;
        if (evened) {
            gain = facts.gainDb();
            if (!gain) {
                conversion.kind = TrackConversion::Kind::Stopped;
                return conversion;
            }
        }
        if (!evened || std::abs(*gain) <= kVorbisGainToConvertDb) {
            if (facts.ogg && probe) {
                // Listed as a converted track is: its stream's length, its own texts.
                conversion.seconds = probe->seconds;
                conversion.audio = std::move(*probe);
                conversion.texts = ReadSourceTexts(facts.path);
            }
            return conversion;
        }
        conversion.gainDb = *gain;
        gainKnown = true;
    }
    if (!probe) return Failed(std::move(conversion), probe.error().text);
    conversion.audio = *probe;
    if (facts.gainDb && !gainKnown) {
        const std::optional<double> gain = facts.gainDb();
        if (!gain) {
            conversion.kind = TrackConversion::Kind::Stopped;
            return conversion;
        }
        conversion.gainDb = *gain;
    }
    conversion = ConvertAtFittingRate(std::move(conversion), facts, maxBytes, place, stop);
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
