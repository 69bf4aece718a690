#pragma once
// Whether a track of a build that converts is copied as it is or becomes a
// CBR MP3, at which bit rate, and the converted copy itself, taken from the
// conversion cache or made there.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "convert/ConversionCache.h"
#include "convert/SourceAudio.h"
#include "convert/SourceTexts.h"
#include "playlist/TrackInfo.h"
#include "playlist/TrackSource.h"

namespace harvola {

class StatusLog;

// What examination found that decides whether a track is converted.
struct ConversionFacts {
    std::string path;
    std::optional<uint64_t> size;  // nullopt when the file could not be examined
    bool readable = false;         // size known and, where they were read, tags and stream read
    bool mp3 = false;              // named ".mp3"
    bool ogg = false;              // named ".ogg"
    bool otherFormat = false;      // a format the game does not read
    bool failsVbrTest = false;     // a VBR or ABR MP3 the build does not allow
};

ConversionFacts FactsOf(const TrackInfo& info, int32_t allowVbr);

// What becomes of a track.
struct TrackConversion {
    enum class Kind {
        Copy,       // copied as the build always copies (and judged as always)
        Convert,    // the converted copy is in entry
        TooLarge,   // even the lowest bit rate does not fit the size limit
        Failed,     // the source cannot be converted, for failure
        Stopped,    // a stop was requested part-way
    };
    Kind kind = Kind::Copy;
    std::optional<SourceAudio> audio;  // the source's stream, when it was probed
    int kbps = 0;
    std::unique_ptr<TrackSource> entry;  // the cache entry, opened: trimming the cache cannot take it away
    double seconds = 0;                  // the source's decoded length
    bool fromCache = false;              // the entry was there before this build
    std::optional<SourceTexts> texts;    // the source's own texts; an MP3's come from its tag object
    std::string failure;
};

// Only a track that may be converted needs its stream probed; every other
// is copied as before.
bool MayBeConverted(const ConversionFacts& facts, uint64_t maxBytes);

// Decides, and converts into cache when the track is to be converted and its
// entry is not there yet. maxBytes is the size limit; stop is asked while
// converting. Reads the source and the cache only, so it may run on any
// thread, several tracks at once.
TrackConversion ConvertTrack(const ConversionFacts& facts, uint64_t maxBytes, ConversionCache& cache,
                             const StopFlag& stop);

// The debug line with the source's codec, sample rate, channels and length.
void LogSourceAudio(const SourceAudio& audio, StatusLog& log);

}  // namespace harvola
