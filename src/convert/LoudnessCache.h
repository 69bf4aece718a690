#pragma once
// Measurements kept between builds, so a rebuild measures nothing twice:
// one small entry per source, named by the hash of its identity as a
// conversion's entry is (real path, size, modification time, the codecs'
// versions, and the decoder's and meter's), holding the measurement, the key's hash and an xxHash3 digest
// of both. An entry is opened through the folder's descriptor, never
// following a link, and used only when its size, hash and digest check; it
// is written under a temporary name and renamed into place.
#include <expected>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "convert/ConversionCache.h"
#include "convert/TrackLoudness.h"
#include "platform/Folder.h"

namespace harvola {

// The key of a measurement: the source's, with a bit rate no conversion has.
[[nodiscard]] std::optional<ConversionKey> LoudnessKeyOf(const std::string& path);

class LoudnessCache {
public:
    explicit LoudnessCache(std::string folder) : folder_(std::move(folder)) {}
    // The measurements' folder beside the converted copies' folder.
    [[nodiscard]] static std::string BesideConversions(const std::string& conversionFolder);

    // Makes and opens the folder; the reason when it cannot be used.
    [[nodiscard]] std::expected<void, std::string> Open();
    // The measurement kept for key, when its entry is whole; a damaged one is removed.
    [[nodiscard]] std::optional<TrackLoudness> Find(const ConversionKey& key);
    // Keeps a measurement; a failure to write only means it is measured again.
    void Keep(const ConversionKey& key, const TrackLoudness& loudness);
    // Once a build is done with the cache: removes the oldest entries beyond
    // maxEntries, never one this cache found or kept, and the temporaries a
    // killed build left, as the conversions' cache does.
    void Trim(size_t maxEntries = kDefaultMaxEntries);

    // An entry is a few dozen bytes, but a block on disk.
    static constexpr size_t kDefaultMaxEntries = 20000;

private:
    void Used(const std::string& name);

    std::string folder_;
    std::mutex mutex_;  // for the names' random part and used_; the folder's calls are by descriptor
    std::optional<platform::Folder> open_;
    std::set<std::string> used_;
};

}  // namespace harvola
