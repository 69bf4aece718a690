#pragma once
// The names in the conversion cache. An entry is "<hash>.mp3", the hash of
// everything the copy depends on, so a lookup opens one name; what else a
// build needs (the decoded length) is inside the entry. A temporary is
// ".<hash>.<random>.part". Entries of the earlier layout,
// "<hash>.<microseconds>.mp3", are never used again and go at the next trim.
#include <string>
#include <string_view>

#include "convert/ConversionCache.h"

namespace harvola {

// Held shared by every build using the cache, exclusive while one trims it.
inline constexpr const char* kCacheLockName = ".harvola-cache.lock";

// 32 hex digits of XXH3-128 over the key and the versions of the libraries
// that make the copy (LAME, libavcodec, libavformat, libswresample).
[[nodiscard]] std::string KeyHash(const ConversionKey& key);
// 32 hex digits of XXH3-128 over text, high half first.
[[nodiscard]] std::string TextHash(std::string_view text);

[[nodiscard]] std::string EntryName(const std::string& hash);
[[nodiscard]] bool IsEntryName(const std::string& name);
[[nodiscard]] bool IsEarlierEntryName(const std::string& name);

[[nodiscard]] std::string TemporaryName(const std::string& hash, const std::string& unique);
[[nodiscard]] bool IsTemporaryName(const std::string& name);

}  // namespace harvola
