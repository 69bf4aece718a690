/*
 * Answers questions about paths and makes single-step changes to them through std::filesystem,
 * with the system differences chosen at compile time. Path text goes in through ToFsPath and comes
 * back through FromFsPath; only the POSIX branch of FolderIdentity hands the raw text to stat.
 * Calls use the error_code overloads, so a failed lookup comes back as nullopt, false or Missing.
 * Nothing is remembered between calls, so an answer can be outdated once another process changes
 * the path.
 */
#include "platform/FileSystem.h"

#include <algorithm>
#include <system_error>

#include "platform/PathText.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace platform {

fs::path ToFsPath(const std::string& path) {
#ifdef _WIN32
    // The char8_t string marks the bytes as UTF-8; a plain char string would be read in the
    // system's code page.
    return fs::path(std::u8string(path.begin(), path.end()));
#else
    return fs::path(path);
#endif
}

std::string FromFsPath(const fs::path& path) {
#ifdef _WIN32
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.native();
#endif
}

PathKind Examine(const std::string& path) {
    std::error_code ec;
    fs::file_status status = fs::status(ToFsPath(path), ec);
    if (ec || !fs::exists(status)) return PathKind::Missing;
    return fs::is_directory(status) ? PathKind::Folder : PathKind::Other;
}

bool IsGone(const std::string& path) {
    std::error_code ec;
    bool exists = fs::exists(ToFsPath(path), ec);
    // A path that cannot be examined, for lack of permission say, sets ec and so does not count as
    // gone.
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
#ifdef _WIN32
    std::error_code ec;
    fs::path canonical = fs::canonical(ToFsPath(path), ec);
    if (ec) return std::nullopt;
    return FromFsPath(canonical);
#else
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    // The colon keeps pairs apart: device 1 with inode 23 gives "1:23", device 12 with inode 3
    // gives "12:3".
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
#endif
}

bool DeleteFileAt(const std::string& path) {
    std::error_code ec;
    fs::path target = ToFsPath(path);
    // Looks at the entry itself, so a link to a folder passes the check and only the link is
    // removed.
    fs::file_status status = fs::symlink_status(target, ec);
    if (ec || fs::is_directory(status)) return false;
    return fs::remove(target, ec) && !ec;
}

bool RemoveEmptyFolder(const std::string& path) {
    std::error_code ec;
    fs::path target = ToFsPath(path);
    fs::file_status status = fs::symlink_status(target, ec);
    if (ec || !fs::is_directory(status)) return false;
    return fs::remove(target, ec) && !ec;
}

bool CreateSingleFolder(const std::string& path) {
    std::error_code ec;
    // False also when the folder already exists, though ec stays clear then.
    return fs::create_directory(ToFsPath(path), ec) && !ec;
}

}  // namespace platform
