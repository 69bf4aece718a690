/*
 * Finds, creates, locks and empties the res/Sound/Music chain below a game folder. The path
 * builder and the link check walk the chain through the same case lookup, so both look at the same
 * folders as long as the disk does not change. Nothing is remembered between calls: each one reads
 * the disk again. Both deleting functions work from a listing taken before they remove anything
 * from that folder.
 */
#include "build/MusicFolder.h"

#include <optional>
#include <string_view>
#include <vector>

#include "log/LineListControl.h"
#include "log/StatusLog.h"
#include "platform/EntryOps.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"

using platform::kSeparator;

namespace {

// An exact match wins, even when it is not a folder. Otherwise the first folder that matches
// without regard to case is used, and with none the requested spelling comes back for the caller
// to create.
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
    // A folder that cannot be listed counts as empty here. For a nested one, DeleteTree then tries
    // to remove it and reports the reason if that fails.
    return platform::ListFolder(folder).value_or(std::vector<platform::FolderEntry>{});
}

}  // namespace

std::string MusicFolderPath(const std::string& gameFolder) {
    std::string path = gameFolder;
    // Each lookup starts from the spelling found before it: with /g/RES/sound on disk, /g gives
    // /g/RES/sound/Music.
    for (const char* component : {"res", "Sound", "Music"}) path = ExistingCaseOf(path, component);
    return path;
}

bool CreateFolderChain(const std::string& path) {
    size_t last = path.rfind(kSeparator);
    if (last == std::string::npos) return false;
    if (path == std::string(1, kSeparator) || path == std::string(2, kSeparator)) return false;
    // The parent's result is ignored because false also means that it already existed. The
    // recursion ends at a root or at a name without a separator.
    CreateFolderChain(path.substr(0, last));
    if (platform::Examine(path) == platform::PathKind::Folder) return false;
    return platform::CreateSingleFolder(path);
}

std::optional<JobError> LockMusicFolder(const std::string& musicFolder, std::optional<platform::FolderLock>& lock) {
    platform::FolderLock::Outcome outcome = platform::FolderLock::TryLock(musicFolder);
    lock = std::move(outcome.lock);
    // An empty result does not prove that the lock is held, so a caller that needs to know must
    // look at lock itself.
    if (lock || outcome.refusal != platform::FolderLock::Refusal::Busy) return std::nullopt;
    return JobError{JobError::Kind::Busy,
                    "Another Harvola is writing to " + musicFolder + ". Try again when it has finished.", musicFolder};
}

std::optional<std::string> LinkOnTheWay(const std::string& gameFolder) {
    std::string path = gameFolder;
    for (const char* component : {"res", "Sound", "Music"}) {
        path = ExistingCaseOf(path, component);
        std::optional<platform::EntryFacts> facts = platform::ExamineEntry(path);
        if (!facts) return std::nullopt;  // nothing further down to empty
        if (facts->kind == platform::EntryFacts::Kind::Link) return path;
    }
    return std::nullopt;
}

size_t DeleteTree(const std::string& folder, LineListControl& report) {
    auto tell = [&report](const std::string& line) {
        report.AddLine(line);
        // The line just added is the last one, so Count() is at least 1 here.
        report.SelectLine(report.Count() - 1);
    };
    // A folder given with its separator gets no second one.
    const std::string_view parent =
        !folder.empty() && folder.back() == kSeparator ? std::string_view(folder).substr(0, folder.size() - 1) : folder;
    size_t stayed = 0;
    for (const platform::FolderEntry& entry : EntriesOf(folder)) {
        const std::string child = platform::JoinPath(parent, entry.name);
        std::string reason;
        std::optional<platform::EntryFacts> facts = platform::ExamineEntry(child, &reason);
        if (!facts) {
            tell("Could not delete " + child + ": " + reason);
            ++stayed;
            continue;
        }
        // Links take this branch as well, which is what keeps the recursion below from entering
        // them.
        if (facts->kind != platform::EntryFacts::Kind::Folder) {
            if (!platform::RemoveEntry(child, &reason)) {
                tell("Could not delete " + child + ": " + reason);
                ++stayed;
            }
            continue;
        }
        // This has to be checked before the recursive call, which would otherwise empty the
        // mounted file system.
        if (facts->mountPoint) {
            tell("Left alone: " + child + " has another file system mounted on it.");
            ++stayed;
            continue;
        }
        const size_t stayedInside = DeleteTree(child, report);
        if (stayedInside > 0) {
            // Only the entries that caused the failure are counted: one stuck file in a/b gives 1,
            // not 3, and neither b nor a is tried.
            stayed += stayedInside;  // a folder that is not empty cannot go
        } else if (!platform::RemoveFolder(child, &reason)) {
            tell("Could not delete " + child + ": " + reason);
            ++stayed;
        }
    }
    return stayed;
}

void DeleteByPrefix(const std::string& musicFolder, const std::string& prefix, StatusLog& log,
                    const std::set<std::string>& keep) {
    for (const platform::FolderEntry& entry : EntriesOf(musicFolder)) {
        if (entry.isFolder) continue;
        // The first eight characters must equal the whole prefix, so a prefix longer than eight
        // matches nothing, and a shorter one only a file with exactly that name.
        if (entry.name.substr(0, 8) != prefix || keep.count(entry.name) != 0) continue;
        std::string path = platform::JoinPath(musicFolder, entry.name);
        platform::RemoveEntry(path);
        log.LogLine("# Deleting: " + path, true);
    }
}
