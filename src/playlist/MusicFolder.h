#pragma once
// The game's music folder and its upkeep: opening (and creating) it one
// component at a time, removing one playlist type's copies before a build,
// and emptying it for "Reset playlist". Everything after the opening goes
// through the open folder, so a folder on the way that is swapped for a
// link mid-run changes nothing outside the folder that was opened.
#include <set>
#include <string>
#include <optional>
#include <vector>

#include "playlist/JobResult.h"
#include "platform/Folder.h"
#include "platform/FolderLock.h"

namespace harvola {

class StatusLog;

// The game folder text followed directly by the separator-joined
// "res", "Sound", "Music". Wine and Proton look files up ignoring letter
// case, so a component that already exists under another case is used
// rather than making a second folder the game would not see.
std::string MusicFolderPath(const std::string& gameFolder);

struct MusicFolderOpening {
    std::optional<platform::Folder> folder;  // the music folder, when it opened
    std::string path;    // the music folder's path, or the component the opening stopped at
    std::string reason;  // why it did not open
    bool missing = false;  // a component does not exist (and was not to be created)
    bool link = false;     // a component is a link, which the caller refused
};

// Opens game folder, res, Sound and Music in turn. With create, a missing
// component is made first ("Recreating music folder"); with Links::Refuse a
// res, Sound or Music that is a link stops the opening.
MusicFolderOpening OpenMusicFolder(const std::string& gameFolder, platform::Folder::Links links, bool create);

// Makes lock the one writer of musicFolder for as long as it lives, or gives
// the refusal for the user when another build or reset holds it.
std::optional<JobError> LockMusicFolder(const platform::Folder& musicFolder, std::optional<platform::FolderLock>& lock);

// Empties folder depth-first, leaving the folder itself. Links are removed
// as links, never followed, and folders with another file system mounted on
// them are left alone, so nothing outside the folder is touched. Each entry
// that stays is reported as a status line; returns how many stayed.
size_t DeleteTree(const platform::Folder& folder, StatusLog& log);

// Deletes the files directly in musicFolder whose first eight characters
// equal prefix (case-sensitive), except those named in keep, logging each
// deleted as a debug line and each that stays, with the reason, as a line
// always shown.
void DeleteByPrefix(const platform::Folder& musicFolder, const std::string& prefix, StatusLog& log,
                    const std::set<std::string>& keep = {});

}  // namespace harvola
