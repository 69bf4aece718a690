#pragma once
// Operations on one folder entry that never follow a link: what the entry
// itself is, removing it, and putting a finished file in its place. The
// music folder's upkeep is built on these so that nothing outside the
// folder is ever touched.
#include <optional>
#include <string>

namespace platform {

struct EntryFacts {
    enum class Kind { File, Folder, Link, Other };  // Other: FIFO, device, socket
    Kind kind = Kind::Other;
    bool mountPoint = false;  // a folder on which another file system, or a bind, is mounted
};

// Facts of the entry itself (a link is a Link, whatever it leads to);
// nullopt with the reason when it cannot be examined.
std::optional<EntryFacts> ExamineEntry(const std::string& path, std::string* reason = nullptr);

// Removes a file, link or other non-folder entry; false with the reason.
bool RemoveEntry(const std::string& path, std::string* reason = nullptr);
// Removes an empty folder (never a link to one); false with the reason.
bool RemoveFolder(const std::string& path, std::string* reason = nullptr);

// Moves a finished file over whatever stands at target, a link included,
// in one step: readers see the old entry or the new file, never a mix.
bool ReplaceWith(const std::string& finished, const std::string& target, std::string* reason = nullptr);

// Makes a folder's entries (a rename into it, say) durable on disk.
void SyncFolder(const std::string& folder);

}  // namespace platform
