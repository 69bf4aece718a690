#pragma once
// Whether a track of a build that converts is copied as it is or becomes a
// CBR MP3, at which bit rate, and the converted copy itself, taken from the
// conversion cache or made there; or, when the cache cannot be used, made
// straight in the music folder under the temporary name of the track's copy.
#include <cstdint>
#include <functional>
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

namespace platform {
class Folder;
}

// What examination found that decides whether a track is converted.
struct ConversionFacts {
    std::string path;
    std::optional<uint64_t> size;  // nullopt when the file could not be examined
    bool readable = false;         // size known and, where they were read, tags and stream read
    bool mp3 = false;              // named ".mp3"
    bool ogg = false;              // named ".ogg"
    bool otherFormat = false;      // a format the game does not read
    bool failsVbrTest = false;     // a VBR or ABR MP3 the build does not allow
    std::string directName;        // the temporary name of its converted copy in the music folder
    // The gain its converted copy takes, in dB, waited for once it is to be
    // converted; nullopt stops the conversion. Empty: no gain.
    std::function<std::optional<double>()> gainDb;
};

// Where a build's conversions go: into the cache when it can be used, else
// straight into the music folder.
struct ConversionPlace {
    ConversionCache* cache = nullptr;
    const platform::Folder* musicFolder = nullptr;
};

// A converted copy written straight into the music folder, removed again
// unless the build keeps it.
class DirectCopy {
public:
    DirectCopy(const platform::Folder& folder, std::string name) : folder_(folder), name_(std::move(name)) {}
    ~DirectCopy();
    DirectCopy(const DirectCopy&) = delete;
    DirectCopy& operator=(const DirectCopy&) = delete;

    [[nodiscard]] const std::string& Name() const { return name_; }
    void Keep() { kept_ = true; }  // the build's temporary files own it now

private:
    const platform::Folder& folder_;
    std::string name_;
    bool kept_ = false;
};

[[nodiscard]] ConversionFacts FactsOf(const TrackInfo& info, int32_t allowVbr);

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
    std::unique_ptr<TrackSource> entry;  // the cache entry, opened and checked, ending with its MP3 bytes
    std::unique_ptr<DirectCopy> direct;  // or the copy made straight in the music folder
    std::string cacheDamage;             // why the entry found in the cache was removed and made again
    std::string cacheFailure;            // why the cache failed this track, which was converted without it
    double seconds = 0;                  // the source's decoded length
    bool fromCache = false;              // the entry was there before this build
    std::optional<TrackTexts> texts;     // the source's own texts; an MP3's come from its tag object
    double gainDb = 0;                   // the gain the converted copy took
    std::string failure;
};

// Only a track that may be converted needs its stream probed; every other
// is copied as before.
[[nodiscard]] bool MayBeConverted(const ConversionFacts& facts, uint64_t maxBytes);

// Decides, and converts into place when the track is to be converted and
// its cache entry is not there yet. maxBytes is the size limit; stop is
// asked while converting. Writes only the cache and the track's own
// temporary name, so it may run on any thread, several tracks at once.
[[nodiscard]] TrackConversion ConvertTrack(const ConversionFacts& facts, uint64_t maxBytes, const ConversionPlace& place,
                             const StopFlag& stop);

// The debug line with the source's codec, sample rate, channels and length.
void LogSourceAudio(const SourceAudio& audio, StatusLog& log);

}  // namespace harvola
