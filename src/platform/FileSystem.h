#pragma once
// The file and folder operations the engine needs, with the behaviour it
// relies on: listings sorted by name ignoring letter case, links told apart,
// and failures reported as results rather than exceptions.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
};

// The entries of one folder (without "." and ".."), sorted by name ignoring
// letter case; nullopt when the folder cannot be listed.
[[nodiscard]] std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder);

// Size in bytes of the file a path leads to; nullopt when it cannot be read.
[[nodiscard]] std::optional<uint64_t> FileSize(const std::string& path);

// Identity of the real folder a path leads to, equal for every path (link or
// not) that reaches the same folder; nullopt when it cannot be examined.
[[nodiscard]] std::optional<std::string> FolderIdentity(const std::string& path);

}  // namespace harvola::platform
