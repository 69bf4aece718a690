/*
 * Finds, opens, locks and clears the folder the game plays its music from. OpenMusicFolder walks
 * down from the game folder, holding each folder open while it looks up the next, and the Folder
 * it returns is what the lock and both deletions work on. A build takes the lock before it deletes
 * anything, since another build's files carry the same kinds of names. A failed opening or lock
 * goes back to the caller as a value, while a failed deletion is logged and the rest goes on.
 */
#include "playlist/MusicFolder.h"

#include <string_view>
#include <vector>

#include "log/StatusLog.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"

namespace harvola {

namespace {

// Outermost first: MusicFolderPath and OpenMusicFolder both descend in this order.
constexpr const char* kMusicFolderComponents[] = {"res", "Sound", "Music"};

// When parent does not open, the component keeps the spelling given, so MusicFolderPath still
// yields a full path for folders not yet made.
std::string ExistingCaseOf(const std::string& parent, const std::string& component) {
    platform::Result<platform::Folder> folder = platform::Folder::Open(parent);
    return platform::JoinPath(parent, folder ? folder->ExistingCase(component) : component);
}

}  // namespace

std::string MusicFolderPath(const std::string& gameFolder) {
    std::string path = gameFolder;
    for (const char* component : kMusicFolderComponents) path = ExistingCaseOf(path, component);
    return path;
}

MusicFolderOpening OpenMusicFolder(const std::string& gameFolder, platform::Folder::Links links,
                                   MissingFolders missing) {
    using Kind = MusicFolderFailure::Kind;
    const auto stop = [](Kind kind, std::string path, std::string reason) {
        return std::unexpected(MusicFolderFailure{kind, std::move(path), std::move(reason)});
    };
    // The game folder itself is never created, and neither links nor missing applies to it: if it
    // does not open, the failure is Failed.
    platform::Result<platform::Folder> folder = platform::Folder::Open(gameFolder);
    if (!folder) return stop(Kind::Failed, gameFolder, folder.error().text);
    for (const char* component : kMusicFolderComponents) {
        const std::string name = folder->ExistingCase(component);
        const std::string path = folder->PathOf(name);
        platform::Result<platform::EntryFacts> facts = folder->Examine(name);
        if (!facts && missing == MissingFolders::Stop) return stop(Kind::Missing, path, facts.error().text);
        if (!facts) {
            // A failed creation is forgiven when the entry can be examined now, as when another
            // program made the folder in the meantime.
            if (platform::Done made = folder->CreateChild(name); !made && !folder->Examine(name)) {
                return stop(Kind::Failed, path, made.error().text);
            }
        }
        // A folder just made has no facts here, so OpenChild below is its only check for a link.
        if (facts && facts->kind == platform::EntryFacts::Kind::Link && links == platform::Folder::Links::Refuse) {
            return stop(Kind::Link, path, platform::kItIsALinkText);
        }
        platform::Result<platform::Folder> child = folder->OpenChild(name, links);
        if (!child) {
            // A link is refused here too when one was swapped in since the look.
            const bool link = child.error().Is(platform::Error::Kind::IsALink);
            return stop(link ? Kind::Link : Kind::Failed, path, child.error().text);
        }
        // From here on the next component is looked up inside the folder just opened, not by its
        // path from the top.
        folder = std::move(child);
    }
    return std::move(*folder);
}

// Logs nothing itself: the message travels in the JobError. Busy is kept apart from other failures
// because waiting cures it.
std::expected<platform::FolderLock, JobError> LockMusicFolder(const platform::Folder& musicFolder) {
    platform::Result<platform::FolderLock> lock = platform::FolderLock::TryLock(musicFolder);
    if (lock) return std::move(*lock);
    if (lock.error().Is(platform::Error::Kind::Busy)) {
        return std::unexpected(
            JobError{JobError::Kind::Busy,
                     "Another Harvola is writing to " + musicFolder.Path() + ". Try again when it has finished.",
                     musicFolder.Path()});
    }
    return std::unexpected(JobError{JobError::Kind::FileFailure,
                                    "Cannot lock the music folder " + musicFolder.Path() + ": " + lock.error().text,
                                    musicFolder.Path()});
}

// Works on one level and calls itself for each subfolder, which must be empty before it can be
// removed. The count it returns tells the level above whether to try.
size_t DeleteTree(const platform::Folder& folder, StatusLog& log) {
    size_t stayed = 0;
    auto stays = [&](const std::string& name, const std::string& why) {
        log.LogLine("Could not delete " + folder.PathOf(name) + ": " + why, false);
        ++stayed;
    };
    for (const platform::FolderEntry& entry : folder.List().value_or(std::vector<platform::FolderEntry>{})) {
        platform::Result<platform::EntryFacts> facts = folder.Examine(entry.name);
        if (!facts) {
            stays(entry.name, facts.error().text);
        } else if (facts->kind != platform::EntryFacts::Kind::Folder) {
            // Takes everything that is not a folder, links included, so a link to a folder goes
            // without its target being opened.
            if (platform::Done removed = folder.RemoveFile(entry.name); !removed) {
                stays(entry.name, removed.error().text);
            }
        } else if (facts->mountPoint) {
            log.LogLine("Left alone: " + folder.PathOf(entry.name) + " has another file system mounted on it.", false);
            // Counted as staying, so the folders above it are not tried for removal either.
            ++stayed;
        } else if (platform::Result<platform::Folder> child =
                       folder.OpenChild(entry.name, platform::Folder::Links::Refuse)) {
            const size_t stayedInside = DeleteTree(*child, log);
            // Say a subfolder holds one file that cannot be deleted: the call inside returns 1,
            // this level adds 1 and skips the removal. The subfolder gets no line or count of its
            // own, and the total stays 1.
            stayed += stayedInside;  // a folder that is not empty cannot go
            if (stayedInside != 0) continue;
            if (platform::Done removed = folder.RemoveEmptyChild(entry.name); !removed) {
                stays(entry.name, removed.error().text);
            }
        } else {
            // Also reached when a folder was swapped for a link after Examine, since OpenChild was
            // told to refuse links.
            stays(entry.name, child.error().text);
        }
    }
    return stayed;
}

// A build calls this after its new copies are in place and passes their names in keep. They carry
// the same prefix as the old ones, so without keep the new playlist would lose its files.
void DeleteByPrefix(const platform::Folder& musicFolder, const std::string& prefix, StatusLog& log,
                    const std::set<std::string>& keep) {
    for (const platform::FolderEntry& entry : musicFolder.List().value_or(std::vector<platform::FolderEntry>{})) {
        if (entry.isFolder) continue;
        // The prefix must be exactly eight characters long: a longer one matches nothing, a
        // shorter one only a file whose whole name equals it. Names under eight characters are
        // compared whole.
        if (entry.name.substr(0, 8) != prefix || keep.count(entry.name) != 0) continue;
        if (platform::Done removed = musicFolder.RemoveFile(entry.name)) {
            log.LogLine("# Deleting: " + musicFolder.PathOf(entry.name), true);
        } else {
            log.LogLine("Could not delete " + musicFolder.PathOf(entry.name) + ": " + removed.error().text, false);
        }
    }
}

}  // namespace harvola
