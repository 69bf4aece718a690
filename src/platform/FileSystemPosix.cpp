/*
 * Looks up paths on POSIX systems, where path text is raw bytes and passes to and from the library
 * unconverted. The lookups follow links, and failures come back as results through error_code or
 * the return value of stat. Each call starts again from the path and keeps no state, so two calls
 * may see different things.
 */
#include "platform/FileSystem.h"

#include <algorithm>
#include <system_error>

#include "platform/PathText.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace harvola::platform {

fs::path ToFsPath(const std::string& path) {
    return fs::path(path);
}

std::string FromFsPath(const fs::path& path) {
    return path.native();
}

PathKind Examine(const std::string& path) {
    std::error_code ec;
    fs::file_status status = fs::status(ToFsPath(path), ec);
    // A link whose target does not exist ends up here too, because status follows it.
    if (ec || !fs::exists(status)) return PathKind::Missing;
    return fs::is_directory(status) ? PathKind::Folder : PathKind::Other;
}

bool IsGone(const std::string& path) {
    std::error_code ec;
    bool exists = fs::exists(ToFsPath(path), ec);
    return !exists && !ec;
}

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) {
    std::error_code ec;
    fs::directory_iterator it(ToFsPath(folder), ec);
    if (ec) return std::nullopt;
    std::vector<FolderEntry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        FolderEntry entry;
        entry.name = FromFsPath(it->path().filename());
        std::error_code entryError;
        // is_symlink judges the entry and is_directory its target, so a link to a folder sets both
        // flags. An entry that cannot be examined stays listed with false.
        entry.isLink = it->is_symlink(entryError);
        entry.isFolder = it->is_directory(entryError);
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return LessIgnoreCase(a.name, b.name); });
    return entries;
}

std::optional<uint64_t> FileSize(const std::string& path) {
    std::error_code ec;
    uintmax_t size = fs::file_size(ToFsPath(path), ec);
    if (ec) return std::nullopt;
    return static_cast<uint64_t>(size);
}

std::optional<std::string> FolderIdentity(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

}  // namespace harvola::platform
