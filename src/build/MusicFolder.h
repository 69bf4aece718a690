#pragma once
// The game's music folder and its upkeep: creating it, removing one playlist
// type's copies before a build, and emptying it for "Reset playlist".
#include <set>
#include <string>
#include <optional>
#include <vector>

#include "build/JobResult.h"
#include "platform/FolderLock.h"

class LineListControl;
class StatusLog;

// The game folder text followed directly by the separator-joined
// "res", "Sound", "Music". Wine and Proton look files up ignoring letter
// case, so a component that already exists under another case is used
// rather than making a second folder the game would not see.
std::string MusicFolderPath(const std::string& gameFolder);

// Creates every missing folder of path, outermost first. True only when
// this call created the folder named by path itself.
bool CreateFolderChain(const std::string& path);

// Makes lock the one writer of musicFolder for as long as it lives, or gives
// the refusal for the user when another build or reset holds it. A folder
// that cannot be opened is left for the writes that follow to report.
std::optional<JobError> LockMusicFolder(const std::string& musicFolder, std::optional<platform::FolderLock>& lock);

// The first of res, Sound and Music below gameFolder that is a link, if
// any: emptying through it would empty whatever it leads to.
std::optional<std::string> LinkOnTheWay(const std::string& gameFolder);

// Empties folder depth-first, leaving the folder itself. Links are removed
// as links, never followed, and folders with another file system mounted on
// them are left alone, so nothing outside the folder is touched. Each entry
// that stays is reported as a status line; returns how many stayed.
size_t DeleteTree(const std::string& folder, LineListControl& report);

// Deletes the files directly in musicFolder whose first eight characters
// equal prefix (case-sensitive), except those named in keep, logging each
// as a debug line.
void DeleteByPrefix(const std::string& musicFolder, const std::string& prefix, StatusLog& log,
                    const std::set<std::string>& keep = {});
