#include "convert/ConversionCache.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "convert/CacheNames.h"
#include "convert/Codecs.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/Folder.h"
#include "platform/PathText.h"
#include "platform/UserFolders.h"

namespace fs = std::filesystem;

namespace harvola {

namespace {

// A temporary older than this was left by a build that was killed; a build
// converting now touches its own one every few milliseconds.
constexpr auto kStaleTemporaryAge = std::chrono::hours(1);

int64_t Nanoseconds(fs::file_time_type time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

std::string UniqueSuffix() {
    std::random_device random;
    const uint64_t value = (static_cast<uint64_t>(random()) << 32) ^ random();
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
            file_ = folder.OpenFile(name_, platform::File::Mode::NewWrite, reason);
        }
    }
    ~TemporaryFile() {
        file_.reset();
        if (!renamed_) folder_.RemoveFile(name_);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool Created() const { return file_.has_value(); }
    platform::File& File() { return *file_; }
    bool RenameTo(const std::string& name, std::string* reason) {
        file_.reset();
        renamed_ = folder_.Rename(name_, name, reason);
        return renamed_;
    }

private:
    const platform::Folder& folder_;
    std::string name_;
    std::optional<platform::File> file_;
    bool renamed_ = false;
};

// The conversion of key's source into file, put on disk; a source that
// changed meanwhile is a failure, as its copy would not be the key's.
ConvertOutcome ConvertInto(platform::File& file, const ConversionKey& key, const StopFlag& stop, uint64_t maxBytes) {
    ConvertOutcome outcome;
    try {
        outcome = ConversionCodecs().convertToMp3(key.sourcePath, key.kbps, file, stop, maxBytes);
        // On disk before the rename: an entry is whole even after a power cut.
        if (outcome.failure.empty() && !outcome.stopped) file.Sync();
        file.Close();
    } catch (const platform::FileError& failure) {
        outcome.failure = failure.what();
    }
    if (!outcome.failure.empty() || outcome.stopped) return outcome;
    const std::optional<ConversionKey> now = KeyOfSource(key.sourcePath, key.kbps);
    if (!now || now->size != key.size || now->modifiedNs != key.modifiedNs) {
        outcome.failure = "the source changed while it was converted";
    }
    return outcome;
}

}  // namespace

std::optional<ConversionKey> KeyOfSource(const std::string& path, int kbps, std::string* reason) {
    fs::path source;
    try {
        source = platform::ToFsPath(path);
    } catch (const fs::filesystem_error& failure) {  // text Windows cannot name a file by
        if (reason != nullptr) *reason = failure.code().message();
        return std::nullopt;
    }
    std::error_code error;
    const uint64_t size = fs::file_size(source, error);
    const fs::file_time_type modified = error ? fs::file_time_type() : fs::last_write_time(source, error);
    if (error) {
        if (reason != nullptr) *reason = error.message();
        return std::nullopt;
    }
    return ConversionKey{path, size, Nanoseconds(modified), kbps};
}

ConversionCache ConversionCache::AtUserCacheFolder() {
    const std::optional<std::string> userCache = platform::UserCacheFolder();
    if (!userCache) return ConversionCache(std::string());
#ifdef _WIN32
    return ConversionCache(platform::JoinPath(platform::JoinPath(*userCache, "Harvola"), "converted"));
#else
    return ConversionCache(platform::JoinPath(platform::JoinPath(*userCache, "harvola"), "converted"));
#endif
}

ConversionCache::ConversionCache(std::string folder, uint64_t capBytes)
    : folder_(std::move(folder)), capBytes_(capBytes) {}

std::optional<CacheEntry> ConversionCache::Find(const ConversionKey& key) const {
    if (folder_.empty()) return std::nullopt;
    const std::string hash = KeyHash(key);
    std::optional<platform::Folder> folder = platform::Folder::Open(folder_);
    std::optional<std::vector<platform::FolderEntry>> entries = folder ? folder->List() : std::nullopt;
    if (!entries) return std::nullopt;
    for (const platform::FolderEntry& entry : *entries) {
        if (entry.isFolder || entry.isLink) continue;
        if (std::optional<double> seconds = EntrySeconds(entry.name, hash)) {
            return CacheEntry{folder->PathOf(entry.name), *seconds};
        }
    }
    return std::nullopt;
}

std::optional<std::string> ConversionCache::Lookup(const ConversionKey& key) const {
    std::optional<CacheEntry> entry = Find(key);
    if (!entry) return std::nullopt;
    return entry->path;
}

ConvertOutcome ConversionCache::Convert(const ConversionKey& key, const StopFlag& stop, uint64_t maxBytes) {
    ConvertOutcome outcome;
    if (folder_.empty()) {
        outcome.failure = "the system names no cache folder for this user";
        return outcome;
    }
    if (std::optional<CacheEntry> entry = Find(key)) return {entry->path, entry->seconds, {}, false, false};
    std::error_code error;
    fs::create_directories(platform::ToFsPath(folder_), error);
    std::string reason;
    std::optional<platform::Folder> folder = platform::Folder::Open(folder_, &reason);
    if (!folder) {
        outcome.failure = "cannot open the cache folder " + folder_ + ": " + (error ? error.message() : reason);
        return outcome;
    }
    const std::string hash = KeyHash(key);
    TemporaryFile temporary(*folder, hash, &reason);
    if (!temporary.Created()) {
        outcome.failure = "cannot create a file in the cache folder " + folder_ + ": " + reason;
        return outcome;
    }
    outcome = ConvertInto(temporary.File(), key, stop, maxBytes);
    if (!outcome.failure.empty() || outcome.stopped) return outcome;
    const std::string name = EntryName(hash, outcome.seconds);
    if (!temporary.RenameTo(name, &reason)) {
        // Another build may hold the entry open where that bars replacing it (Windows).
        if (std::optional<CacheEntry> entry = Find(key)) return {entry->path, entry->seconds, {}, false, false};
        outcome.failure = "cannot put the converted copy in place in " + folder_ + ": " + reason;
        return outcome;
    }
    outcome.entryPath = folder->PathOf(name);
    TrimKeeping(name);
    return outcome;
}

void ConversionCache::TrimKeeping(const std::string& keptName) const {
    if (folder_.empty()) return;
    std::optional<platform::Folder> folder = platform::Folder::Open(folder_);
    if (!folder) return;
    struct Entry {
        std::string name;
        uint64_t size;
        fs::file_time_type modified;
    };
    std::vector<Entry> entries;
    uint64_t total = 0;
    const auto staleBefore = fs::file_time_type::clock::now() - kStaleTemporaryAge;
    std::error_code error;
    for (fs::directory_iterator it(platform::ToFsPath(folder_), error), end; !error && it != end; it.increment(error)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError) || it->is_symlink(entryError)) continue;
        const std::string name = platform::FromFsPath(it->path().filename());
        const uint64_t size = it->file_size(entryError);
        const fs::file_time_type modified = entryError ? fs::file_time_type() : it->last_write_time(entryError);
        if (entryError) continue;
        if (IsTemporaryName(name)) {
            if (modified < staleBefore) folder->RemoveFile(name);
        } else if (IsEntryName(name)) {
            entries.push_back({name, size, modified});
            total += size;
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.modified != b.modified ? a.modified < b.modified : a.name < b.name;
    });
    for (const Entry& entry : entries) {
        if (total <= capBytes_) break;
        if (entry.name != keptName && folder->RemoveFile(entry.name)) total -= entry.size;
    }
}

}  // namespace harvola
