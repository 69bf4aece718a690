/*
 * Builds and recognises the file names of the conversion cache. A key is joined into one text and
 * hashed to 32 lowercase hex digits, and entry and temporary names are put together around that
 * hash. The recognisers go by length, hex digits and ending alone, without opening a file.
 */
#include "convert/CacheNames.h"

#include <cmath>

#include <algorithm>
#include <memory>
#include <string_view>

// Inlined: nothing more to link, on Linux and Windows alike.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "convert/Codecs.h"

namespace harvola {

namespace {

// Raised when the way copies are made changes in a way the versions miss.
constexpr std::string_view kCopyFormat = "harvola-converted-mp3 2";
constexpr size_t kHashDigits = 32;
constexpr std::string_view kEntryEnd = ".mp3";
constexpr std::string_view kTemporaryEnd = ".part";

bool IsHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The hash and the length digits of an entry name of the earlier layout, when it is one.
std::optional<std::pair<std::string_view, std::string_view>> SplitEntryName(std::string_view name) {
    // The least is 38 characters: hash, dot, one digit and ".mp3". This keeps the index and the
    // lengths below in range.
    if (name.size() < kHashDigits + 2 + kEntryEnd.size() || !name.ends_with(kEntryEnd)) return std::nullopt;
    const std::string_view hash = name.substr(0, kHashDigits);
    if (!IsHex(hash) || name[kHashDigits] != '.') return std::nullopt;
    // What lies between the dot and the ending: a name of 44 characters leaves 44 - 32 - 1 - 4 = 7
    // digits.
    const std::string_view digits = name.substr(kHashDigits + 1, name.size() - kHashDigits - 1 - kEntryEnd.size());
    if (!IsDigits(digits)) return std::nullopt;
    return std::make_pair(hash, digits);
}

}  // namespace

std::string KeyHash(const ConversionKey& key) {
    std::string text(kCopyFormat);
    for (const std::string& part : {key.realPath, std::to_string(key.size), std::to_string(key.modifiedNs),
                                    std::to_string(key.kbps), ConversionCodecs().versions()}) {
        // The zero byte keeps neighbours apart; without it sizes and times such as 12, 3 and 1, 23
        // would give the same text.
        text += '\0';
        text += part;
    }
    // A copy without gain keeps the name it always had.
    const long centiDb = std::lround(key.gainDb * 100);
    // Hundredths of a decibel: -3.5 adds "gain -350", while 0.004 rounds to 0 and shares the name
    // without gain.
    if (centiDb != 0) text += std::string(1, '\0') + "gain " + std::to_string(centiDb);
    return TextHash(text);
}

std::string TextHash(std::string_view text) {
    const XXH128_hash_t digest = XXH3_128bits(text.data(), text.size());
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hash;
    for (uint64_t half : {digest.high64, digest.low64}) {
        // Sixteen digits from each half, leading zeros included, so the length is always the 32
        // the name checks count on.
        for (int shift = 60; shift >= 0; shift -= 4) hash += kDigits[(half >> shift) & 15];
    }
    return hash;
}

std::string EntryName(const std::string& hash) { return hash + std::string(kEntryEnd); }

bool IsEntryName(const std::string& name) {
    // Exactly 36 characters, so no name of the earlier layout, at least 38 long, passes here.
    return name.size() == kHashDigits + kEntryEnd.size() && name.ends_with(kEntryEnd) &&
           IsHex(std::string_view(name).substr(0, kHashDigits));
}

bool IsEarlierEntryName(const std::string& name) { return SplitEntryName(name).has_value(); }

std::string TemporaryName(const std::string& hash, const std::string& unique) {
    return "." + hash + "." + unique + std::string(kTemporaryEnd);
}

bool IsTemporaryName(const std::string& name) {
    // The length test comes first so that the hash can be cut out safely. The lock file's name
    // fails it, being shorter.
    return name.size() > 1 + kHashDigits && name[0] == '.' && IsHex(std::string_view(name).substr(1, kHashDigits)) &&
           name.ends_with(kTemporaryEnd);
}

}  // namespace harvola
