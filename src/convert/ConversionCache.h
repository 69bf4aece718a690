#pragma once
// Converted copies kept between builds, so a rebuild converts nothing twice.
// An entry is named by a hash of its source's real identity (the absolute
// path with links resolved, its size and modification time), the bit rate
// and the decoder's and encoder's versions, so a lookup opens one name. The
// entry is opened through the cache folder's descriptor, never following a
// link, and used only when its trailer and digest say it is what was
// written (CacheEntryFormat.h); one that is not is removed.
// Entries appear whole or not at all: each is written under a temporary
// name, put on disk, and renamed into place. A build holds a shared lock on
// the cache while it uses it, and trims only under the exclusive one, so no
// build removes what another running build wrote or found.
#include <cstdint>
#include <expected>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "convert/Mp3Conversion.h"
#include "platform/File.h"
#include "platform/FileLock.h"
#include "platform/Folder.h"

namespace harvola {

using StopFlag = std::function<bool()>;

struct ConversionKey {
    std::string sourcePath;  // as the build reads it
    std::string realPath;    // absolute, links resolved: what names the entry
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int kbps = 0;
    double gainDb = 0;  // scales the decoded samples; in the name to 0.01 dB
};

// The key of the source at path as it is now, or the reason its facts
// cannot be read.
[[nodiscard]] std::expected<ConversionKey, std::string> KeyOfSource(const std::string& path, int kbps);

// The cache folder at path, made when missing with the folders above it;
// its last step must be a real folder, not a link to one.
[[nodiscard]] std::expected<platform::Folder, std::string> OpenCacheFolder(const std::string& path);

// A whole entry, opened and checked.
struct CacheEntry {
    std::string path;
    double seconds = 0;       // the source's decoded length
    uint64_t audioBytes = 0;  // the MP3 bytes at the start of file; the trailer follows
    std::optional<platform::File> file;
};

class ConversionCache {
public:
    static constexpr uint64_t kDefaultCap = 2ull << 30;

    // harvola/converted in the user's cache folder (XDG on Linux,
    // %LOCALAPPDATA%\Harvola\converted on Windows). Without one, the cache
    // cannot be used and Open says why.
    [[nodiscard]] static ConversionCache AtUserCacheFolder(uint64_t capBytes = kDefaultCap);
    [[nodiscard]] static std::string UserFolder();  // its path, empty without one
    explicit ConversionCache(std::string folder, uint64_t capBytes = kDefaultCap);
    ConversionCache(ConversionCache&&) = delete;  // workers hold it by reference

    [[nodiscard]] const std::string& Folder() const { return folder_; }

    // Makes the folder when missing, opens it (refusing a link or anything
    // but a folder there), checks that files can be made in it and takes
    // the shared lock of the builds using it. The first call does it; every
    // other gives the same answer: the reason, when the cache cannot be
    // used.
    [[nodiscard]] std::expected<void, std::string> Open();

    // The whole entry of key. An entry that is not what was written (cut
    // short, replaced, a link, ...) is removed, with the reason in *damage.
    [[nodiscard]] std::optional<CacheEntry> Find(const ConversionKey& key, std::string* damage = nullptr);

    // The entry of key, converted now unless it is there already. A failure,
    // a stop or a copy past maxBytes leaves no entry and no temporary. When
    // the failure is the cache's own (no file could be made, written or put
    // in place there), its kind is CacheFault: the source may still convert.
    [[nodiscard]] ConvertOutcome Convert(const ConversionKey& key, const StopFlag& stop,
                                         uint64_t maxBytes = std::numeric_limits<uint64_t>::max());

    // The last call, once a build is done with the cache: it gives up its
    // shared lock and, when no other build uses the cache, removes the
    // oldest entries (an entry dated in the future counts as older than any)
    // until the rest fit the cap, never one this cache wrote or found, and
    // the temporaries a killed build left.
    void Trim();

private:
    void TrimUnderLock(const platform::Folder& folder);
    void Used(const std::string& name);

    std::string folder_;
    uint64_t capBytes_;
    std::mutex mutex_;  // guards everything below
    bool opened_ = false;
    std::string unusable_;  // why the cache cannot be used, once Open failed
    std::optional<platform::Folder> open_;
    std::optional<platform::FileLock> sharedLock_;
    std::set<std::string> used_;  // entries this cache wrote or found
};

}  // namespace harvola
