#include "tracks/TrackCollection.h"

#include <algorithm>

#include "platform/FileSystem.h"
#include "platform/PathText.h"

void TrackCollection::OnDropFiles(const std::vector<std::string>& droppedPaths) {
    foldersBeingWalked_.clear();
    foldersEntered_ = 0;
    for (const std::string& path : droppedPaths) {
        platform::PathKind kind = platform::Examine(path);
        if (kind == platform::PathKind::Missing) continue;
        if (kind == platform::PathKind::Folder) {
            AddDroppedFolder(path);
        } else {
            AddTrack(path);
        }
    }
}

void TrackCollection::AddDroppedFolder(const std::string& path) {
    platform::PathKind kind = platform::Examine(path);
    if (kind == platform::PathKind::Missing) return;
    if (kind != platform::PathKind::Folder) {
        AddTrack(path);
        return;
    }
    std::optional<std::string> identity = platform::FolderIdentity(path);
    if (!identity) return;
    if (std::find(foldersBeingWalked_.begin(), foldersBeingWalked_.end(), *identity) != foldersBeingWalked_.end()) {
        return;  // a link back to a folder being walked: entering it would never end
    }
    if (foldersEntered_ >= maxFolders_) return;
    std::optional<std::vector<platform::FolderEntry>> entries = platform::ListFolder(path);
    if (!entries) return;
    ++foldersEntered_;
    foldersBeingWalked_.push_back(*identity);
    for (const platform::FolderEntry& entry : *entries) {
        if (entry.name.empty() || entry.name.front() == '.') continue;
        std::string child = platform::JoinPath(path, entry.name);
        if (entry.isFolder) {
            AddDroppedFolder(child);
        } else if (!entry.isLink || platform::Examine(child) != platform::PathKind::Missing) {
            // A dangling or looping link is no track, as at the top of a drop.
            AddTrack(child);
        }
    }
    foldersBeingWalked_.pop_back();
}

bool TrackCollection::IsAcceptedExtension(const std::string& path) {
    std::string extension = platform::SplitPath(path).extension;
    return platform::EqualsIgnoreCase(extension, ".mp3") || platform::EqualsIgnoreCase(extension, ".ogg");
}

void TrackCollection::AddTrack(const std::string& path) {
    if (IsAcceptedExtension(path)) tracks_.Append(path);
}
