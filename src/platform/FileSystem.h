#pragma once
// The file and folder operations the engine needs, with the behaviour it
// relies on: listings sorted by name ignoring letter case, links told apart,
// and failures reported as results rather than exceptions.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"

namespace harvola::platform {

// Converts our UTF-8 (on Linux: raw byte) path text to the library's path type.
[[nodiscard]] std::filesystem::path ToFsPath(const std::string& path);
[[nodiscard]] std::string FromFsPath(const std::filesystem::path& path);

enum class PathKind { Missing, Folder, Other };

// What a path names, following symbolic links; Missing when it cannot be examined.
[[nodiscard]] PathKind Examine(const std::string& path);

// True only when the path is known not to exist (not when it cannot be examined).
[[nodiscard]] bool IsGone(const std::string& path);

struct FolderEntry {
    std::string name;       // bare name
    bool isFolder = false;  // a folder, or a link that leads to one
    bool isLink = false;    // the entry itself is a symbolic link
    // The entry's own size and modification time (ns since 1970-01-01 UTC):
    // Folder::List gives them, ListFolder leaves them 0.
    uint64_t size = 0;
    int64_t modifiedNs = 0;
};

// The entries of one folder (without "." and ".."), sorted by name ignoring
// letter case; nullopt when the folder cannot be listed.
[[nodiscard]] std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder);

// Size in bytes of the file a path leads to; nullopt when it cannot be read.
[[nodiscard]] std::optional<uint64_t> FileSize(const std::string& path);

// Identity of the real folder a path leads to, equal for every path (link or
// not) that reaches the same folder; nullopt when it cannot be examined.
[[nodiscard]] std::optional<std::string> FolderIdentity(const std::string& path);

// What a file is, found by a path that may pass links: where it really is
// (absolute, every link resolved), its size and its modification time in
// the standard library's file clock, whose count names cache entries.
struct ResolvedFile {
    std::string realPath;
    uint64_t size = 0;
    int64_t modifiedTicks = 0;
};
[[nodiscard]] Result<ResolvedFile> ResolveFile(const std::string& path);

// path itself, or what it leads to when it is a link: the file a change
// made through the link would change.
[[nodiscard]] Result<std::string> LinkTargetOrSelf(const std::string& path);

// Why a path leads nowhere; nullopt when it leads to something.
enum class Unreachable { TooLong, LinkLoops, LinkLeadsNowhere, NothingThere, Other };
struct UnreachablePath {
    Unreachable why = Unreachable::Other;
    std::string text;  // the system's words, for Other
};
[[nodiscard]] std::optional<UnreachablePath> WhyUnreachable(const std::string& path);

// Why folder cannot be listed now, in the system's words; empty when it can.
[[nodiscard]] std::string ListingRefusal(const std::string& folder);

// path made absolute against the current folder; path itself when that fails.
[[nodiscard]] std::string AbsolutePath(const std::string& path);
// path made absolute, without "." or ".." parts, doubled or trailing
// separators, in the system's separators; path itself when it cannot be
// made absolute. Its bytes are otherwise kept, valid UTF-8 or not.
[[nodiscard]] std::string NormalAbsolutePath(const std::string& path);

// The path of name beside path's last step (a trailing separator ignored).
[[nodiscard]] std::string BesideLastStep(const std::string& path, const std::string& name);

}  // namespace harvola::platform
