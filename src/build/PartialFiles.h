#pragma once
// Files a build writes under a temporary name beside their final one, and
// removes again unless they were put in place. The game never sees a file
// half-written: it sees the old one or the finished new one.
#include <string>
#include <vector>

// What a name being written carries at its end.
inline constexpr const char* kPartialSuffix = ".harvola-part";

std::string PartialNameOf(const std::string& path);
bool IsPartialName(const std::string& name);

class PartialFiles {
public:
    PartialFiles() = default;
    PartialFiles(const PartialFiles&) = delete;
    PartialFiles& operator=(const PartialFiles&) = delete;
    ~PartialFiles();  // removes whatever was not put in place

    // The temporary name for finalPath, remembered for removal.
    std::string Begin(const std::string& finalPath);
    // Moves the finished file over finalPath (a link there is replaced, not
    // followed). Throws platform::FileError when it cannot.
    void PutInPlace(const std::string& finalPath);
    // Removes the temporary file of finalPath now.
    void Abandon(const std::string& finalPath);

private:
    std::vector<std::string> pending_;  // temporary names not yet in place
};

class StatusLog;

// Removes the temporary files an interrupted run left in folder, logging
// each as a debug line. Only the folder's writer may call it.
void RemoveLeftovers(const std::string& folder, StatusLog& log);
