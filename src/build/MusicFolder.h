#pragma once
// The game's music folder and its upkeep: creating it, removing one playlist
// type's copies before a build, and emptying it for "Reset playlist".
#include <string>


class StatusLog;

// The game folder text followed directly by the separator-joined
// "res", "Sound", "Music". Wine and Proton look files up ignoring letter
// case, so a component that already exists under another case is used
// rather than making a second folder the game would not see.
std::string MusicFolderPath(const std::string& gameFolder);

// Creates every missing folder of path, outermost first. True only when
// this call created the folder named by path itself.
bool CreateFolderChain(const std::string& path);

// Empties folder depth-first, leaving the folder itself. Links are removed,
// never followed, so nothing outside the folder is touched.
void DeleteTree(const std::string& folder);

// Deletes the files directly in musicFolder whose first eight characters
// equal prefix (case-sensitive), logging each as a debug line.
void DeleteByPrefix(const std::string& musicFolder, const std::string& prefix, StatusLog& log);
