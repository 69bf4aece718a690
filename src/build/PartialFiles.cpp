/*
 * Tracks files that are being written under temporary names, so that each ends up either renamed
 * over its final name or deleted. Begin only records a name in pending_ and creates no file;
 * PutInPlace and Abandon take the name off again, and the destructor removes what is still listed.
 * RemoveLeftovers uses no such list: it recognises files of an earlier run by their suffix alone.
 */
#include "build/PartialFiles.h"

#include <algorithm>
#include <string_view>

#include "log/StatusLog.h"
#include "platform/EntryOps.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"

std::string PartialNameOf(const std::string& path) { return path + kPartialSuffix; }

bool IsPartialName(const std::string& name) {
    const std::string_view suffix = kPartialSuffix;
    // The name must be longer than the suffix: a file called exactly like the suffix has no final
    // name and is not counted.
    return name.size() > suffix.size() && std::string_view(name).substr(name.size() - suffix.size()) == suffix;
}

PartialFiles::~PartialFiles() {
    for (const std::string& partial : pending_) platform::RemoveEntry(partial);
}

std::string PartialFiles::Begin(const std::string& finalPath) {
    std::string partial = PartialNameOf(finalPath);
    pending_.push_back(partial);
    return partial;
}

void PartialFiles::PutInPlace(const std::string& finalPath) {
    const std::string partial = PartialNameOf(finalPath);
    std::string reason;
    if (!platform::ReplaceWith(partial, finalPath, &reason)) {
        // The name is still in pending_ when this throws, so the destructor removes the temporary
        // file.
        throw platform::FileError("An error occurred while writing " + finalPath + ": " + reason + ".", finalPath);
    }
    pending_.erase(std::remove(pending_.begin(), pending_.end(), partial), pending_.end());
}

void PartialFiles::Abandon(const std::string& finalPath) {
    const std::string partial = PartialNameOf(finalPath);
    platform::RemoveEntry(partial);
    pending_.erase(std::remove(pending_.begin(), pending_.end(), partial), pending_.end());
}

void RemoveLeftovers(const std::string& folder, StatusLog& log) {
    // A folder that cannot be listed is treated as an empty one.
    for (const platform::FolderEntry& entry : platform::ListFolder(folder).value_or(std::vector<platform::FolderEntry>{})) {
        if (entry.isFolder || !IsPartialName(entry.name)) continue;
        const std::string path = platform::JoinPath(folder, entry.name);
        platform::RemoveEntry(path);
        log.LogLine("# Deleting: " + path, true);
    }
}
