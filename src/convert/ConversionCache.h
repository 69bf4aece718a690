#pragma once
// Converted copies kept between builds, so a rebuild converts nothing twice.
// An entry is named by a hash of its source's path, size and modification
// time, the bit rate and the decoder's and encoder's versions, and carries
// the decoded length in its name. Entries appear whole or not at all: each
// is written under a temporary name in the cache folder, put on disk, and
// renamed into place; two builds converting the same source at once each
// write their own temporary, and one whole entry stays.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "convert/Mp3Conversion.h"

namespace harvola {

using StopFlag = std::function<bool()>;

struct ConversionKey {
    std::string sourcePath;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int kbps = 0;
};

// The key of the source at path as it is now (links followed, as the build
// reads it); nullopt with the reason when its facts cannot be read.
std::optional<ConversionKey> KeyOfSource(const std::string& path, int kbps, std::string* reason = nullptr);

struct CacheEntry {
    std::string path;
    double seconds = 0;  // the source's decoded length
};

class ConversionCache {
public:
    static constexpr uint64_t kDefaultCap = 2ull << 30;

    // harvola/converted in the user's cache folder (XDG on Linux,
    // %LOCALAPPDATA%\Harvola\converted on Windows). Without one, every
    // Convert fails and says why.
    static ConversionCache AtUserCacheFolder();
    explicit ConversionCache(std::string folder, uint64_t capBytes = kDefaultCap);

    const std::string& Folder() const { return folder_; }

    std::optional<CacheEntry> Find(const ConversionKey& key) const;
    std::optional<std::string> Lookup(const ConversionKey& key) const;  // path of a whole entry

    // The entry of key, converted now unless it is there already. A failure,
    // a stop or a copy past maxBytes leaves no entry and no temporary.
    // Trims the cache after adding an entry, never removing that entry.
    ConvertOutcome Convert(const ConversionKey& key, const StopFlag& stop,
                           uint64_t maxBytes = std::numeric_limits<uint64_t>::max());

    // Removes the oldest entries until the rest fit the cap, and temporaries
    // left by a build that was killed.
    void Trim() const { TrimKeeping({}); }

private:
    void TrimKeeping(const std::string& keptName) const;

    std::string folder_;
    uint64_t capBytes_;
};

}  // namespace harvola
