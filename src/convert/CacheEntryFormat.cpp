/*
 * Seals a cache entry with a fixed-size trailer and later decides whether the entry can be used.
 * Writing and checking share one layout and one digest routine, which reads the MP3 bytes back
 * from the file and then takes in the trailer's fields. A check goes from cheap to costly: length,
 * magic, key hash and stated size come first, and the whole file is read only when they agree.
 */
#include "convert/CacheEntryFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/FileError.h"

// Compiled in here, header only: nothing new to link on any system.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace harvola {

namespace {

// Raised with any change to the layout below.
constexpr std::string_view kMagic = "HVRCONV1";
constexpr size_t kHashDigits = 32;
constexpr size_t kReadSize = 256 * 1024;

// magic, key hash, MP3 bytes, microseconds, digest
constexpr size_t kHashAt = 8, kBytesAt = kHashAt + kHashDigits, kMicrosecondsAt = kBytesAt + 8,
                 kDigestAt = kMicrosecondsAt + 8;
// The offsets come to 8, 40, 48 and 56, so the 8-byte digest ends at 64. A field added without
// changing the trailer size fails to compile.
static_assert(kDigestAt + 8 == kEntryTrailerSize);

using Trailer = std::array<unsigned char, kEntryTrailerSize>;

// Lowest byte first whatever the machine's own order: 0x0102 is stored as 02 01 and six zeros.
void PutLittleEndian(unsigned char* at, uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t LittleEndian(const unsigned char* at) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

struct StateFree {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

// The digest of the file's first audioBytes bytes and the trailer's fields
// before the digest; nullopt when the file is shorter.
std::optional<uint64_t> DigestOf(platform::File& file, uint64_t audioBytes, const Trailer& trailer) {
    std::unique_ptr<XXH3_state_t, StateFree> state(XXH3_createState());
    if (!state || XXH3_64bits_reset(state.get()) != XXH_OK) throw std::bad_alloc();
    // No larger than the entry: most are small, and a large buffer is mapped
    // and faulted in anew for each.
    const size_t bufferSize = static_cast<size_t>(std::clamp<uint64_t>(audioBytes, 1, kReadSize));
    const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
    for (uint64_t done = 0; done < audioBytes;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(bufferSize, audioBytes - done));
        const size_t got = file.ReadUpTo(done, buffer.get(), want);
        // A short read means the file holds fewer bytes than claimed, so there is no digest to
        // give.
        if (got != want) return std::nullopt;
        XXH3_64bits_update(state.get(), buffer.get(), got);
        done += got;
    }
    // Stops before the digest field, which cannot cover itself. The fields must therefore be
    // filled in before this runs.
    XXH3_64bits_update(state.get(), trailer.data(), kDigestAt);
    return XXH3_64bits_digest(state.get());
}

}  // namespace

void WriteEntryTrailer(platform::File& file, const std::string& keyHash, uint64_t audioBytes, double seconds) {
    Trailer trailer{};
    std::memcpy(trailer.data(), kMagic.data(), kMagic.size());
    // A shorter hash leaves zeros behind it; CheckEntry refuses any hash that is not 32
    // characters.
    std::memcpy(trailer.data() + kHashAt, keyHash.data(), std::min(keyHash.size(), kHashDigits));
    PutLittleEndian(trailer.data() + kBytesAt, audioBytes);
    // Kept as whole microseconds, a negative length as 0: 1.5 seconds is stored as 1500000 and
    // read back as 1.5.
    PutLittleEndian(trailer.data() + kMicrosecondsAt, static_cast<uint64_t>(std::llround(std::max(seconds, 0.0) * 1e6)));
    const std::optional<uint64_t> digest = DigestOf(file, audioBytes, trailer);
    if (!digest) throw platform::FileError("The file " + file.Path() + " became shorter while it was read.", file.Path());
    PutLittleEndian(trailer.data() + kDigestAt, *digest);
    file.Write(trailer.data(), trailer.size());
}

std::expected<EntryContents, std::string> CheckEntry(platform::File& file, const std::string& keyHash) {
    const auto refused = [](const char* why) { return std::unexpected(std::string(why)); };
    const uint64_t size = file.Size();
    Trailer trailer{};
    // The size is compared first, since the subtraction would wrap round for a file under 64
    // bytes.
    if (size < kEntryTrailerSize || !file.ReadAt(size - kEntryTrailerSize, trailer.data(), trailer.size())) {
        return refused("it is too short");
    }
    if (std::memcmp(trailer.data(), kMagic.data(), kMagic.size()) != 0) return refused("it has no trailer");
    if (keyHash.size() != kHashDigits || std::memcmp(trailer.data() + kHashAt, keyHash.data(), kHashDigits) != 0) {
        return refused("it belongs to another source");
    }
    const uint64_t audioBytes = LittleEndian(trailer.data() + kBytesAt);
    // Audio and trailer must fill the file exactly: an entry of 1064 bytes has to state 1000. This
    // also keeps the digest from reading beyond the audio.
    if (audioBytes != size - kEntryTrailerSize) return refused("its size is not the one written");
    const std::optional<uint64_t> digest = DigestOf(file, audioBytes, trailer);
    if (!digest || *digest != LittleEndian(trailer.data() + kDigestAt)) {
        return refused("its bytes are not the ones written");
    }
    return EntryContents{audioBytes, static_cast<double>(LittleEndian(trailer.data() + kMicrosecondsAt)) / 1e6};
}

}  // namespace harvola
