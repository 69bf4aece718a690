#pragma once
// Files a build writes under a temporary name beside their final one, in
// the open music folder, and removes again unless they were put in place.
// The game never sees a file half-written: it sees the old one or the
// finished new one.
#include <optional>
#include <string>
#include <vector>

#include "platform/Folder.h"

namespace harvola {

class StatusLog;

// What a name being written carries at its end.
inline constexpr const char* kPartialSuffix = ".harvola-part";

[[nodiscard]] std::string PartialNameOf(const std::string& name);
[[nodiscard]] bool IsPartialName(const std::string& name);

class PartialFiles {
public:
    explicit PartialFiles(const platform::Folder& folder) : folder_(folder) {}
    PartialFiles(const PartialFiles&) = delete;
    PartialFiles& operator=(const PartialFiles&) = delete;
    ~PartialFiles();  // removes whatever was not put in place

    // The temporary name for finalName, remembered for removal.
    [[nodiscard]] std::string Begin(const std::string& finalName);
    // Renames the finished file over finalName (a link there is replaced,
    // not followed). Throws platform::FileError when it cannot.
    void PutInPlace(const std::string& finalName);
    // Removes the temporary file of finalName now.
    void Abandon(const std::string& finalName);
    // No longer removes partialName: it was renamed by other means.
    void Forget(const std::string& partialName);

private:
    const platform::Folder& folder_;
    // Temporary names in the order they were begun; a forgotten one is left
    // empty. A build forgets them in that order, or the last one just after
    // its Begin, so the search from where the last one was found takes one
    // step, where a set of many long names took a cache miss or two each.
    std::vector<std::string> pending_;
    size_t searchFrom_ = 0;
};

// Removes the temporary files an interrupted run left in folder, logging
// each removed as a debug line. Only the folder's writer may call it.
void RemoveLeftovers(const platform::Folder& folder, StatusLog& log);

// A file is put in place by renaming it over the old name, which fails for
// a folder only at the very end: the system's words when a folder has the
// name, found out before any work is done; nullopt when none has.
[[nodiscard]] std::optional<std::string> FolderInTheWay(const platform::Folder& folder, const std::string& name);

}  // namespace harvola
