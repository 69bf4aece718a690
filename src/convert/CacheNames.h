#pragma once
// The names in the conversion cache. An entry is "<hash>.<microseconds>.mp3":
// the hash of everything the copy depends on, and the source's decoded
// length, which the playlist needs on every later build. A temporary is
// ".<hash>.<random>.part".
#include <optional>
#include <string>

#include "convert/ConversionCache.h"

namespace harvola {

// 32 hex digits of XXH3-128 over the key and the versions of the libraries
// that make the copy (LAME, libavcodec, libavformat, libswresample).
std::string KeyHash(const ConversionKey& key);

std::string EntryName(const std::string& hash, double seconds);
// The length an entry of hash carries in its name; nullopt for any other name.
std::optional<double> EntrySeconds(const std::string& name, const std::string& hash);
bool IsEntryName(const std::string& name);

std::string TemporaryName(const std::string& hash, const std::string& unique);
bool IsTemporaryName(const std::string& name);

}  // namespace harvola
