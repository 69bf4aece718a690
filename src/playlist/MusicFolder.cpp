#include "playlist/MusicFolder.h"

#include <optional>
#include <string_view>
#include <vector>

#include "log/StatusLog.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"

namespace harvola {

namespace {

constexpr const char* kMusicFolderComponents[] = {"res", "Sound", "Music"};

std::string ExistingCaseOf(const std::string& parent, const std::string& component) {
    std::optional<platform::Folder> folder = platform::Folder::Open(parent);
    return platform::JoinPath(parent, folder ? folder->ExistingCase(component) : component);
}

}  // namespace

std::string MusicFolderPath(const std::string& gameFolder) {
    std::string path = gameFolder;
    for (const char* component : kMusicFolderComponents) path = ExistingCaseOf(path, component);
    return path;
}

MusicFolderOpening OpenMusicFolder(const std::string& gameFolder, platform::Folder::Links links, bool create) {
    MusicFolderOpening opening;
    opening.path = gameFolder;
    std::optional<platform::Folder> folder = platform::Folder::Open(gameFolder, &opening.reason);
    for (const char* component : kMusicFolderComponents) {
        if (!folder) return opening;
        const std::string name = folder->ExistingCase(component);
        opening.path = folder->PathOf(name);
        std::optional<platform::EntryFacts> facts = folder->Examine(name, &opening.reason);
        if (!facts && !create) {
            opening.missing = true;
            return opening;
        }
        if (!facts && !folder->CreateChild(name, &opening.reason) && !folder->Examine(name)) return opening;
        if (facts && facts->kind == platform::EntryFacts::Kind::Link && links == platform::Folder::Links::Refuse) {
            opening.link = true;
            opening.reason = "it is a link";
            return opening;
        }
        folder = folder->OpenChild(name, links, &opening.reason);
        if (!folder && opening.reason == "it is a link") opening.link = true;  // swapped in since the look
    }
    if (folder) opening.reason.clear();
    opening.folder = std::move(folder);
    return opening;
}

std::optional<JobError> LockMusicFolder(const platform::Folder& musicFolder, std::optional<platform::FolderLock>& lock) {
    platform::FolderLock::Outcome outcome = platform::FolderLock::TryLock(musicFolder);
    lock = std::move(outcome.lock);
    if (lock) return std::nullopt;
    if (outcome.refusal == platform::FolderLock::Refusal::Busy) {
        return JobError{JobError::Kind::Busy,
                        "Another Harvola is writing to " + musicFolder.Path() + ". Try again when it has finished.",
                        musicFolder.Path()};
    }
    return JobError{JobError::Kind::FileFailure,
                    "Cannot lock the music folder " + musicFolder.Path() + ": " + outcome.reason, musicFolder.Path()};
}

size_t DeleteTree(const platform::Folder& folder, StatusLog& log) {
    size_t stayed = 0;
    auto stays = [&](const std::string& name, const std::string& why) {
        log.LogLine("Could not delete " + folder.PathOf(name) + ": " + why, false);
        ++stayed;
    };
    for (const platform::FolderEntry& entry : folder.List().value_or(std::vector<platform::FolderEntry>{})) {
        std::string reason;
        std::optional<platform::EntryFacts> facts = folder.Examine(entry.name, &reason);
        if (!facts) {
            stays(entry.name, reason);
        } else if (facts->kind != platform::EntryFacts::Kind::Folder) {
            if (!folder.RemoveFile(entry.name, &reason)) stays(entry.name, reason);
        } else if (facts->mountPoint) {
            log.LogLine("Left alone: " + folder.PathOf(entry.name) + " has another file system mounted on it.", false);
            ++stayed;
        } else if (std::optional<platform::Folder> child =
                       folder.OpenChild(entry.name, platform::Folder::Links::Refuse, &reason)) {
            const size_t stayedInside = DeleteTree(*child, log);
            stayed += stayedInside;  // a folder that is not empty cannot go
            if (stayedInside == 0 && !folder.RemoveEmptyChild(entry.name, &reason)) stays(entry.name, reason);
        } else {
            stays(entry.name, reason);
        }
    }
    return stayed;
}

void DeleteByPrefix(const platform::Folder& musicFolder, const std::string& prefix, StatusLog& log,
                    const std::set<std::string>& keep) {
    for (const platform::FolderEntry& entry : musicFolder.List().value_or(std::vector<platform::FolderEntry>{})) {
        if (entry.isFolder) continue;
        if (entry.name.substr(0, 8) != prefix || keep.count(entry.name) != 0) continue;
        std::string reason;
        if (musicFolder.RemoveFile(entry.name, &reason)) {
            log.LogLine("# Deleting: " + musicFolder.PathOf(entry.name), true);
        } else {
            log.LogLine("Could not delete " + musicFolder.PathOf(entry.name) + ": " + reason, false);
        }
    }
}

}  // namespace harvola
