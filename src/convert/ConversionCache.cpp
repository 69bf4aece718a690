#include "convert/ConversionCache.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

#include "convert/CacheEntryFormat.h"
#include "convert/CacheNames.h"
#include "convert/Codecs.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/UserFolders.h"

namespace harvola {

namespace {

std::string UniqueSuffix() {
    std::random_device random;
    const uint64_t value = (static_cast<uint64_t>(random()) << 32) ^ random();
    // A 64-bit value needs at most 16 hex digits; the 17th byte stays zero and ends the string,
    // since to_chars writes no terminator.
    char text[17] = {};
    std::to_chars(text, text + 16, value, 16);
    return text;
}

// A new file of a name no one else uses in the cache folder, removed
// unless it was renamed into place, whatever ends the conversion.
class TemporaryFile {
public:
    TemporaryFile(const platform::Folder& folder, const std::string& hash, std::string* reason) : folder_(folder) {
        for (int attempt = 0; attempt < 4 && !file_; ++attempt) {
            name_ = TemporaryName(hash, UniqueSuffix());
            platform::Result<platform::File> opened = folder.OpenFile(name_, platform::File::Mode::NewReadWrite);
            if (opened) {
                file_.emplace(std::move(*opened));
            } else if (reason != nullptr) {
                *reason = opened.error().text;
            }
        }
    }
    ~TemporaryFile() {
        file_.reset();
        if (!renamed_) std::ignore = folder_.RemoveFile(name_);  // gone already, if it fails
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool Created() const { return file_.has_value(); }
    platform::File& File() { return *file_; }
    bool RenameTo(const std::string& name, std::string* reason) {
        file_.reset();
        const platform::Done renamed = folder_.Rename(name_, name);
        if (!renamed && reason != nullptr) *reason = renamed.error().text;
        renamed_ = renamed.has_value();
        return renamed_;
    }

private:
    // Held by reference: the folder must outlive this object, as the destructor removes the file
    // through it.
    const platform::Folder& folder_;
    std::string name_;
    std::optional<platform::File> file_;
    bool renamed_ = false;
};

// The conversion of key's source into file, with its trailer, put on disk;
// a source that changed meanwhile is a failure, as its copy would not be
// the key's.
ConvertOutcome ConvertInto(platform::File& file, const ConversionKey& key, const std::string& hash,
                           const StopFlag& stop, uint64_t maxBytes) {
    ConvertOutcome outcome;
    try {
        outcome = ConversionCodecs().convertToMp3(key.sourcePath, key.kbps, file, stop, maxBytes, key.gainDb);
        if (outcome) {
            // Size() writes the MP3 bytes out of the stream's buffer, to be read back.
            WriteEntryTrailer(file, hash, file.Size(), outcome->seconds);
            // On disk before the rename: an entry is whole even after a power cut.
            file.Sync();
        }
        file.Close();
    } catch (const platform::FileError& failure) {  // only writes to the entry throw
        // A stop stays a stop; any other end is the cache's fault.
        if (outcome || !outcome.error().Is(ConvertFailure::Kind::Stopped)) {
            outcome = std::unexpected(ConvertFailure{ConvertFailure::Kind::CacheFault, failure.what()});
        }
    }
    if (!outcome) return outcome;
    const std::expected<ConversionKey, std::string> now = KeyOfSource(key.sourcePath, key.kbps);
    if (!now || now->realPath != key.realPath || now->size != key.size || now->modifiedNs != key.modifiedNs) {
        return std::unexpected(ConvertFailure{ConvertFailure::Kind::Failed, "the source changed while it was converted"});
    }
    return outcome;
}

}  // namespace

// The folder at path, made when missing with the folders above it; the
// last step must be a real folder, not a link to one.
std::expected<platform::Folder, std::string> OpenCacheFolder(const std::string& path) {
    if (path.empty()) return std::unexpected("the system names no cache folder for this user");
    platform::Result<platform::Folder> folder = platform::Folder::OpenMaking(path);
    if (!folder) return std::unexpected(std::move(folder.error().text));
    return std::move(*folder);
}

namespace {

// Whether files can be made in folder: a temporary is made and removed.
bool CheckWritable(const platform::Folder& folder, std::string& reason) {
    const std::string name = TemporaryName(std::string(32, '0'), UniqueSuffix());
    if (platform::Result<platform::File> made = folder.OpenFile(name, platform::File::Mode::NewWrite); !made) {
        reason = made.error().text;
        return false;
    }
    std::ignore = folder.RemoveFile(name);  // a leftover temporary is trimmed later
    return true;
}

// The builds' shared lock; a trim holds the exclusive one for a moment only,
// so a busy lock is asked again for a few seconds.
std::optional<platform::FileLock> SharedLock(const platform::Folder& folder, std::string& reason) {
    using platform::FileLock;
    using platform::Error;
    platform::Result<FileLock> shared = FileLock::TryLock(folder, kCacheLockName, FileLock::Kind::Shared);
    for (int wait = 0; !shared && shared.error().Is(Error::Kind::Busy) && wait < 200; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        shared = FileLock::TryLock(folder, kCacheLockName, FileLock::Kind::Shared);
    }
    if (!shared) {
        reason = shared.error().Is(Error::Kind::Busy) ? "another build keeps it locked"
                                                      : "its lock file cannot be used: " + shared.error().text;
        return std::nullopt;
    }
    return std::move(*shared);
}

}  // namespace

std::expected<ConversionKey, std::string> KeyOfSource(const std::string& path, int kbps) {
    platform::Result<platform::ResolvedFile> source = platform::ResolveFile(path);
    if (!source) return std::unexpected(std::move(source.error().text));
    return ConversionKey{path, std::move(source->realPath), source->size, source->modifiedTicks, kbps};
}

std::string ConversionCache::UserFolder() {
    const std::optional<std::string> programCache = platform::ProgramCacheFolder();
    if (!programCache) return {};
    return platform::JoinPath(*programCache, "converted");
}

ConversionCache ConversionCache::AtUserCacheFolder(uint64_t capBytes) { return ConversionCache(UserFolder(), capBytes); }

ConversionCache::ConversionCache(std::string folder, uint64_t capBytes)
    : folder_(std::move(folder)), capBytes_(capBytes) {}

std::expected<void, std::string> ConversionCache::Open() {
    std::lock_guard lock(mutex_);
    if (!std::exchange(opened_, true)) {
        std::expected<platform::Folder, std::string> folder = OpenCacheFolder(folder_);
        if (!folder) unusable_ = std::move(folder.error());
        if (folder && CheckWritable(*folder, unusable_)) sharedLock_ = SharedLock(*folder, unusable_);
        if (sharedLock_) {
            open_ = std::move(*folder);
            unusable_.clear();
        } else if (unusable_.empty()) {
            unusable_ = "it cannot be opened";
        }
    }
    if (open_) return {};
    return std::unexpected(unusable_);
}

void ConversionCache::Used(const std::string& name) {
    std::lock_guard lock(mutex_);
    used_.insert(name);
}

std::optional<CacheEntry> ConversionCache::Find(const ConversionKey& key, std::string* damage) {
    if (!Open()) return std::nullopt;
    const std::string hash = KeyHash(key);
    const std::string name = EntryName(hash);
    std::string reason;
    std::optional<platform::File> file;
    if (platform::Result<platform::File> opened =
            open_->OpenFile(name, platform::File::Mode::Read, platform::File::Buffering::Direct)) {
        file.emplace(std::move(*opened));
    } else {
        reason = opened.error().text;
    }
    std::optional<EntryContents> facts;
    if (!file) {
        if (!open_->Examine(name)) return std::nullopt;  // no entry: the usual miss
    } else {
        try {
            std::expected<EntryContents, std::string> checked = CheckEntry(*file, hash);
            if (checked) facts = *checked;
            else reason = std::move(checked.error());
        } catch (const platform::FileError& failure) {
            reason = failure.what();
        }
    }
    if (!facts) {
        file.reset();
        std::ignore = open_->RemoveFile(name);  // damaged: made again, whether it goes now or not
        if (damage != nullptr) *damage = reason;
        return std::nullopt;
    }
    Used(name);
    return CacheEntry{open_->PathOf(name), facts->seconds, facts->audioBytes, std::move(file)};
}

ConvertOutcome ConversionCache::Convert(const ConversionKey& key, const StopFlag& stop, uint64_t maxBytes) {
    const auto cacheFault = [](std::string text) {
        return std::unexpected(ConvertFailure{ConvertFailure::Kind::CacheFault, std::move(text)});
    };
    if (std::expected<void, std::string> opened = Open(); !opened) {
        return cacheFault("cannot use the cache folder " + folder_ + ": " + opened.error());
    }
    if (std::optional<CacheEntry> entry = Find(key)) return ConvertedCopy{entry->path, entry->seconds};
    const std::string hash = KeyHash(key);
    std::string reason;
    TemporaryFile temporary(*open_, hash, &reason);
    if (!temporary.Created()) {
        return cacheFault("cannot create a file in the cache folder " + folder_ + ": " + reason);
    }
    ConvertOutcome outcome = ConvertInto(temporary.File(), key, hash, stop, maxBytes);
    if (!outcome) return outcome;
    const std::string name = EntryName(hash);
    if (!temporary.RenameTo(name, &reason)) {
        // Another build may hold the entry open where that bars replacing it (Windows).
        if (std::optional<CacheEntry> entry = Find(key)) return ConvertedCopy{entry->path, entry->seconds};
        return cacheFault("cannot put the converted copy in place in " + folder_ + ": " + reason);
    }
    Used(name);
    outcome->entryPath = open_->PathOf(name);
    return outcome;
}

void ConversionCache::Trim() {
    if (!Open()) return;
    // This build's own shared lock would bar the exclusive one: the build
    // is done with the cache.
    std::lock_guard lock(mutex_);
    sharedLock_.reset();
    const platform::Result<platform::FileLock> exclusive =
        platform::FileLock::TryLock(*open_, kCacheLockName, platform::FileLock::Kind::Exclusive);
    if (exclusive) TrimUnderLock(*open_);  // else another build is running: the last one trims
}

void ConversionCache::TrimUnderLock(const platform::Folder& folder) {
    struct Entry {
        std::string name;
        uint64_t size;
        int64_t modifiedNs;
    };
    // A temporary older than this was left by a build that was killed; so
    // was one dated in the future, written before the clock was set back.
    const int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const int64_t staleBefore = now - int64_t{3600} * 1000000000;
    std::vector<Entry> entries;
    uint64_t total = 0;
    for (const platform::FolderEntry& item : folder.List().value_or(std::vector<platform::FolderEntry>{})) {
        if (item.isFolder || item.isLink) continue;
        // Examined, not taken from the listing: what Wine lists for a Unix
        // link is what it leads to, and only the examination tells.
        const platform::Result<platform::EntryFacts> stamp = folder.Examine(item.name);
        if (!stamp || stamp->kind == platform::EntryFacts::Kind::Link) continue;
        if (IsTemporaryName(item.name)) {
            // What stays is tried again at the next trim.
            if (stamp->modifiedNs < staleBefore || stamp->modifiedNs > now) std::ignore = folder.RemoveFile(item.name);
        } else if (IsEarlierEntryName(item.name)) {
            std::ignore = folder.RemoveFile(item.name);
        } else if (IsEntryName(item.name)) {
            // Dated in the future: written before the clock was set back, so older than any.
            const int64_t age = stamp->modifiedNs > now ? std::numeric_limits<int64_t>::min() : stamp->modifiedNs;
            entries.push_back({item.name, stamp->size, age});
            total += stamp->size;
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.modifiedNs != b.modifiedNs ? a.modifiedNs < b.modifiedNs : a.name < b.name;
    });
    for (const Entry& entry : entries) {
        if (total <= capBytes_) break;
        if (!used_.contains(entry.name) && folder.RemoveFile(entry.name).has_value()) total -= entry.size;
    }
}

}  // namespace harvola
