/*
 * Stores loudness measurements as small fixed-size files and gives one back only when it proves
 * whole and belongs to the key asked for. Open has to succeed first: until then Find returns
 * nothing, and Keep and Trim do nothing. Find and Keep derive the same file name from a key, and
 * both note the names that worked in used_, which Trim reads under the same mutex to spare them.
 * Keep writes to a temporary name and renames it, so Trim also has leftover temporaries to clear.
 */
#include "convert/LoudnessCache.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>
#include <random>
#include <tuple>

#include "convert/CacheNames.h"
#include "convert/Codecs.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace harvola {

namespace {

// What names a measurement apart from every conversion of the same source.
constexpr int kLoudnessKbps = -1;
constexpr char kMagic[8] = {'H', 'V', 'L', 'O', 'U', 'D', '0', '1'};
// magic, outcome, four doubles, the key's hash (32 hex digits), the digest.
constexpr size_t kFieldsSize = 8 + 8 + 4 * 8 + 32;
// The fields take 8 + 8 + 32 + 32 = 80 bytes and the digest 8 more, so every entry is exactly 88
// bytes long.
constexpr size_t kEntrySize = kFieldsSize + 8;
using EntryBytes = std::array<unsigned char, kEntrySize>;

constexpr std::string_view kEntryEnd = ".loudness";

std::string EntryNameOf(const std::string& hash) { return hash + std::string(kEntryEnd); }

// The conversion key's hash with the measuring libraries' versions.
std::string MeasurementHash(const ConversionKey& key) {
    // Appended as a char, the NUL stays in the string and marks where the key's hash ends. Other
    // meter versions give another hash, so entries made with them are not found and simply age
    // until Trim.
    const std::string text = KeyHash(key) + '\0' + ConversionCodecs().meterVersions();
    return TextHash(text);
}

void Put(EntryBytes& bytes, size_t at, const void* value, size_t size) { std::memcpy(bytes.data() + at, value, size); }

// Values go in with memcpy in the machine's own byte order, at the offsets Decode reads: magic at
// 0, outcome at 8, doubles at 16, hash at 48, digest at 80. A change to one function needs the
// same change in the other.
EntryBytes Encode(const std::string& hash, const TrackLoudness& loudness) {
    EntryBytes bytes{};
    Put(bytes, 0, kMagic, 8);
    const uint64_t outcome = static_cast<uint64_t>(loudness.outcome);
    Put(bytes, 8, &outcome, 8);
    const double values[4] = {loudness.integratedLufs, loudness.truePeakDb, loudness.samplePeakDb, loudness.seconds};
    Put(bytes, 16, values, sizeof values);
    Put(bytes, 48, hash.data(), std::min<size_t>(hash.size(), 32));
    // Taken last, over the 80 bytes before it, so it covers every field but not itself.
    const uint64_t digest = XXH3_64bits(bytes.data(), kFieldsSize);
    Put(bytes, kFieldsSize, &digest, 8);
    return bytes;
}

// Checks run before any field is used: the digest for damage, the magic for the format, then the
// stored hash against the one asked for. One mismatch makes the whole entry count as damaged.
std::optional<TrackLoudness> Decode(const EntryBytes& bytes, const std::string& hash) {
    uint64_t digest = 0;
    std::memcpy(&digest, bytes.data() + kFieldsSize, 8);
    if (digest != XXH3_64bits(bytes.data(), kFieldsSize)) return std::nullopt;
    if (std::memcmp(bytes.data(), kMagic, 8) != 0) return std::nullopt;
    if (hash.size() != 32 || std::memcmp(bytes.data() + 48, hash.data(), 32) != 0) return std::nullopt;
    uint64_t outcome = 0;
    std::memcpy(&outcome, bytes.data() + 8, 8);
    // TooShort is the highest outcome accepted; a larger number is refused before the cast.
    if (outcome > static_cast<uint64_t>(TrackLoudness::Outcome::TooShort)) return std::nullopt;
    double values[4];
    std::memcpy(values, bytes.data() + 16, sizeof values);
    TrackLoudness loudness;
    loudness.outcome = static_cast<TrackLoudness::Outcome>(outcome);
    loudness.integratedLufs = values[0];
    loudness.truePeakDb = values[1];
    loudness.samplePeakDb = values[2];
    loudness.seconds = values[3];
    return loudness;
}

std::string RandomPart() {
    std::random_device random;
    // Two 32-bit draws fill the high and low halves of one 64-bit number.
    return std::to_string((static_cast<uint64_t>(random()) << 32) ^ random());
}

}  // namespace

// The reason a key could not be made is dropped here; the caller only learns that there is none.
std::optional<ConversionKey> LoudnessKeyOf(const std::string& path) {
    std::expected<ConversionKey, std::string> key = KeyOfSource(path, kLoudnessKbps);
    if (!key) return std::nullopt;
    return std::move(*key);
}

std::string LoudnessCache::BesideConversions(const std::string& conversionFolder) {
    return platform::BesideLastStep(conversionFolder, "loudness");
}

std::expected<void, std::string> LoudnessCache::Open() {
    std::expected<platform::Folder, std::string> folder = OpenCacheFolder(folder_);
    if (!folder) return std::unexpected(std::move(folder.error()));
    open_ = std::move(*folder);
    return {};
}

std::optional<TrackLoudness> LoudnessCache::Find(const ConversionKey& key) {
    if (!open_) return std::nullopt;
    const std::string hash = MeasurementHash(key);
    const std::string name = EntryNameOf(hash);
    std::optional<TrackLoudness> found;
    {
        // An entry that does not open returns here, before the removal below, so an ordinary miss
        // deletes nothing.
        platform::Result<platform::File> file = open_->OpenFile(name, platform::File::Mode::Read);
        if (!file) return std::nullopt;
        try {
            EntryBytes bytes{};
            unsigned char extra = 0;
            // Asking for one byte at offset 88 must yield none: a longer file is refused just as a
            // shorter one is.
            if (file->ReadAt(0, bytes.data(), bytes.size()) && file->ReadUpTo(kEntrySize, &extra, 1) == 0) {
                found = Decode(bytes, hash);
            }
        } catch (const platform::FileError&) {
            // A read error leaves the entry in place, since it does not show that the content is
            // damaged.
            return std::nullopt;
        }
    }  // closed before it is removed
    if (!found) {
        std::ignore = open_->RemoveFile(name);  // damaged: measured and written again, gone or not
    } else {
        Used(name);
    }
    return found;
}

void LoudnessCache::Keep(const ConversionKey& key, const TrackLoudness& loudness) {
    if (!open_) return;
    const std::string hash = MeasurementHash(key);
    std::string temporary;
    {
        std::lock_guard lock(mutex_);
        // The random part keeps two writers of the same key from sharing one temporary file.
        temporary = TemporaryName(hash, RandomPart());
    }
    try {
        platform::Result<platform::File> file = open_->OpenFile(temporary, platform::File::Mode::NewWrite);
        if (!file) return;
        const EntryBytes bytes = Encode(hash, loudness);
        file->Write(bytes.data(), bytes.size());
        // Synced and closed before the rename, so the final name is not given to an entry whose
        // data is still waiting to be written.
        file->Sync();
        file->Close();
    } catch (const platform::FileError&) {
        std::ignore = open_->RemoveFile(temporary);  // a leftover temporary is trimmed later
        return;
    }
    if (!open_->Rename(temporary, EntryNameOf(hash))) {
        std::ignore = open_->RemoveFile(temporary);
    } else {
        // Noted only once the rename has succeeded, under the final name, which is the one Trim
        // compares.
        Used(EntryNameOf(hash));
    }
}

void LoudnessCache::Used(const std::string& name) {
    std::lock_guard lock(mutex_);
    used_.insert(name);
}

void LoudnessCache::Trim(size_t maxEntries) {
    if (!open_) return;
    // A temporary older than an hour, or dated in the future, was left by a killed build.
    const int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // One hour in nanoseconds is 3.6e12, beyond 32 bits, hence the int64_t factor.
    const int64_t staleBefore = now - int64_t{3600} * 1000000000;
    std::vector<std::pair<int64_t, std::string>> entries;  // by age, then name
    for (const platform::FolderEntry& item : open_->List().value_or(std::vector<platform::FolderEntry>{})) {
        if (item.isFolder || item.isLink) continue;
        // Examined, not taken from the listing: what Wine lists for a Unix
        // link is what it leads to, and only the examination tells.
        const platform::Result<platform::EntryFacts> stamp = open_->Examine(item.name);
        // Entries skipped here are neither removed nor counted towards maxEntries.
        if (!stamp || stamp->kind == platform::EntryFacts::Kind::Link) continue;
        if (IsTemporaryName(item.name)) {
            if (stamp->modifiedNs < staleBefore || stamp->modifiedNs > now) std::ignore = open_->RemoveFile(item.name);
        } else if (item.name.ends_with(kEntryEnd)) {
            // A time in the future tells nothing about age, so it becomes the lowest value and the
            // entry sorts as the oldest, first to go.
            entries.emplace_back(stamp->modifiedNs > now ? std::numeric_limits<int64_t>::min() : stamp->modifiedNs,
                                 item.name);
        }
    }
    if (entries.size() <= maxEntries) return;
    std::sort(entries.begin(), entries.end());
    size_t left = entries.size();
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries) {
        if (left <= maxEntries) break;
        // Used entries and failed removals leave the count as it is, and the loop moves on to the
        // next oldest. With 5 entries, a limit of 3 and the oldest in use, the second and third
        // oldest go. If too many are in use, more than maxEntries remain.
        if (!used_.contains(entry.second) && open_->RemoveFile(entry.second)) --left;
    }
}

}  // namespace harvola
