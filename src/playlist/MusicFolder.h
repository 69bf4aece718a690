#pragma once
// The game's music folder and its upkeep: opening (and creating) it one
// component at a time, removing one playlist type's copies before a build,
// and emptying it for "Reset playlist". Everything after the opening goes
// through the open folder, so a folder on the way that is swapped for a
// link mid-run changes nothing outside the folder that was opened.
#include <expected>
#include <set>
#include <string>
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
[[nodiscard]] std::string MusicFolderPath(const std::string& gameFolder);

// Why the music folder did not open.
struct MusicFolderFailure {
    enum class Kind {
        Missing,  // a component does not exist (and was not to be created)
        Link,     // a component is a link, which the caller refused
        Failed,   // another failure, said in reason
    };
    Kind kind = Kind::Failed;
    std::string path;    // the component the opening stopped at
    std::string reason;  // why it did not open
};

// The opened music folder, or why not.
using MusicFolderOpening = std::expected<platform::Folder, MusicFolderFailure>;

// What the opening does with a component that does not exist.
enum class MissingFolders {
    Create,  // made first ("Recreating music folder")
    Stop,    // the opening stops, Missing
};

// Opens game folder, res, Sound and Music in turn, a missing component made
// or not as missing says; with Links::Refuse a res, Sound or Music that is
// a link stops the opening.
[[nodiscard]] MusicFolderOpening OpenMusicFolder(const std::string& gameFolder, platform::Folder::Links links,
                                                 MissingFolders missing);

// The lock that makes this program the one writer of musicFolder for as long
// as it lives, or the refusal for the user when another build or reset
// holds it.
[[nodiscard]] std::expected<platform::FolderLock, JobError> LockMusicFolder(const platform::Folder& musicFolder);

// Empties folder depth-first, leaving the folder itself. Links are removed
// as links, never followed, and folders with another file system mounted on
// them are left alone, so nothing outside the folder is touched. Each entry
// that stays is reported as a status line; returns how many stayed.
[[nodiscard]] size_t DeleteTree(const platform::Folder& folder, StatusLog& log);

// Deletes the files directly in musicFolder whose first eight characters
// equal prefix (case-sensitive), except those named in keep, logging each
// deleted as a debug line and each that stays, with the reason, as a line
// always shown.
void DeleteByPrefix(const platform::Folder& musicFolder, const std::string& prefix, StatusLog& log,
                    const std::set<std::string>& keep = {});

}  // namespace harvola
