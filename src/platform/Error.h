#pragma once
// What a failed call into the system says: a kind that callers decide on,
// and the system's own words that a message shows. Callers compare kinds,
// never texts.
#include <expected>
#include <string>
#include <utility>

namespace harvola::platform {

struct Error {
    enum class Kind {
        NotFound,      // nothing has the name
        Exists,        // something already has the name
        IsALink,       // a link where a link is refused (a loop of links is Other)
        NotAFolder,    // a file (or other entry) where a folder was named
        IsAFolder,     // a folder where a file was named
        NotARegularFile,  // a FIFO, device or socket where a file was named
        NoSpace,       // the disk or the user's quota is full
        Access,        // permission denied, read-only file system, locked by another program
        Busy,          // held by another writer, or in use
        Interrupted,   // stopped by a signal or a cancel
        TooMany,       // too many open files
        Other,
    };

    Kind kind = Kind::Other;
    std::string text;  // the system's description, "it is a link", "No space left on device"

    [[nodiscard]] bool Is(Kind k) const { return kind == k; }
};

// The words every IsALink error carries, on every system.
inline constexpr const char* kItIsALinkText = "it is a link";

[[nodiscard]] inline Error LinkRefused() { return {Error::Kind::IsALink, kItIsALinkText}; }

template <class T>
using Result = std::expected<T, Error>;

// For operations that give nothing back but may fail.
using Done = std::expected<void, Error>;

[[nodiscard]] inline std::unexpected<Error> Fail(Error::Kind kind, std::string text) {
    return std::unexpected(Error{kind, std::move(text)});
}
[[nodiscard]] inline std::unexpected<Error> Fail(Error error) { return std::unexpected(std::move(error)); }

// The error for an errno value: its kind and strerror's words.
[[nodiscard]] Error ErrorFromErrno(int errorNumber);

}  // namespace harvola::platform
