#pragma once
// What a conversion cache entry holds: the MP3 bytes of the copy, then a
// trailer of fixed size that says what they are, so an entry is used only
// when it is what was written. The trailer holds the key's hash, the
// number of MP3 bytes, the source's decoded length, and an xxHash3 digest
// of the MP3 bytes and the fields before it. A build copies the MP3 bytes
// only.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "platform/File.h"

namespace harvola {

inline constexpr uint64_t kEntryTrailerSize = 64;

struct EntryContents {
    uint64_t audioBytes = 0;  // the MP3 bytes, from the start of the entry
    double seconds = 0;       // the source's decoded length
};

// Appends the trailer to an entry whose audioBytes MP3 bytes the file holds
// from its start, reading them back to digest them. Read and write errors
// throw platform::FileError.
void WriteEntryTrailer(platform::File& file, const std::string& keyHash, uint64_t audioBytes, double seconds);

// What the open entry of keyHash holds when its size, trailer and digest
// say it is whole and what was written; else the reason it is not. A read
// error throws platform::FileError.
[[nodiscard]] std::expected<EntryContents, std::string> CheckEntry(platform::File& file, const std::string& keyHash);

}  // namespace harvola
