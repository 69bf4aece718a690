#include "build/MusicFolder.h"

#include <optional>
#include <vector>

#include "log/StatusLog.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"

using platform::kSeparator;

namespace {

std::string ExistingCaseOf(const std::string& parent, const std::string& component) {
    std::string exact = platform::JoinPath(parent, component);
#ifndef _WIN32
    if (platform::Examine(exact) != platform::PathKind::Missing) return exact;
    if (std::optional<std::vector<platform::FolderEntry>> entries = platform::ListFolder(parent)) {
        for (const platform::FolderEntry& entry : *entries) {
            if (entry.isFolder && platform::EqualsIgnoreCase(entry.name, component)) return platform::JoinPath(parent, entry.name);
        }
    }
#endif
    return exact;
}

// Listings of a folder in the order DeleteTree and DeleteByPrefix visit them.
std::vector<platform::FolderEntry> EntriesOf(const std::string& folder) {
    return platform::ListFolder(folder).value_or(std::vector<platform::FolderEntry>{});
}

}  // namespace

std::string MusicFolderPath(const std::string& gameFolder) {
    std::string path = gameFolder;
    for (const char* component : {"res", "Sound", "Music"}) path = ExistingCaseOf(path, component);
    return path;
}

bool CreateFolderChain(const std::string& path) {
    size_t last = path.rfind(kSeparator);
    if (last == std::string::npos) return false;
    if (path == std::string(1, kSeparator) || path == std::string(2, kSeparator)) return false;
    CreateFolderChain(path.substr(0, last));
    if (platform::Examine(path) == platform::PathKind::Folder) return false;
    return platform::CreateSingleFolder(path);
}

void DeleteTree(const std::string& folder) {
    // A folder given with its separator gets no second one.
    const std::string_view parent =
        !folder.empty() && folder.back() == kSeparator ? std::string_view(folder).substr(0, folder.size() - 1) : folder;
    for (const platform::FolderEntry& entry : EntriesOf(folder)) {
        std::string child = platform::JoinPath(parent, entry.name);
        if (entry.isFolder && !entry.isLink) {
            DeleteTree(child);
            platform::RemoveEmptyFolder(child);
        } else {
            platform::DeleteFileAt(child);
        }
    }
}

void DeleteByPrefix(const std::string& musicFolder, const std::string& prefix, StatusLog& log) {
    for (const platform::FolderEntry& entry : EntriesOf(musicFolder)) {
        if (entry.isFolder) continue;
        if (entry.name.substr(0, 8) != prefix) continue;
        std::string path = platform::JoinPath(musicFolder, entry.name);
        platform::DeleteFileAt(path);
        log.LogLine("# Deleting: " + path, true);
    }
}
