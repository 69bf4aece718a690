#pragma once
// An open folder. Every operation names an entry of this folder and goes
// through the folder's descriptor (a handle on Windows), never through its
// path again: a folder on the way that is renamed or swapped for a link
// after the open changes nothing outside the folder that was opened. No
// operation follows a link found inside the folder.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Error.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/UniqueHandle.h"

namespace harvola::platform {

// What one entry of a folder is, the entry itself: a link is a Link,
// whatever it leads to.
struct EntryFacts {
    enum class Kind { File, Folder, Link, Other };  // Other: FIFO, device, socket
    Kind kind = Kind::Other;
    bool mountPoint = false;  // a folder on which another file system, or a bind, is mounted
    // The entry's own size and modification time (a link's own on Linux;
    // 0 for a link on Windows, whose own facts are not the entry's).
    uint64_t size = 0;
    int64_t modifiedNs = 0;  // since 1970-01-01 UTC
};

class Folder {
public:
    enum class Links { Follow, Refuse };

    // Opens the folder at path, links on the way followed: the path is the
    // user's own choice.
    [[nodiscard]] static Result<Folder> Open(const std::string& path);
    // Opens the folder at path, made when missing with the folders above it
    // (links on the way followed, as in Open); a link at its last step is
    // refused. Another process making it at the same moment is no failure.
    [[nodiscard]] static Result<Folder> OpenMaking(const std::string& path);

    // The sub-folder name. With Links::Refuse a link there is refused, an
    // IsALink error; with Links::Follow it is opened as the folder it leads to.
    [[nodiscard]] Result<Folder> OpenChild(const std::string& name, Links links) const;
    // Creates the sub-folder name; an error when anything has the name.
    [[nodiscard]] Done CreateChild(const std::string& name) const;
    // The sub-folder name, made when missing; a link there is refused.
    [[nodiscard]] Result<Folder> OpenMakingChild(const std::string& name) const;

    // The entries, "." and ".." left out, sorted by name ignoring letter
    // case, each with its own size and modification time. isFolder is true
    // only for a real folder, never for a link.
    [[nodiscard]] Result<std::vector<FolderEntry>> List() const;
    // What the entry itself is: a link is a Link, whatever it leads to.
    [[nodiscard]] Result<EntryFacts> Examine(const std::string& name) const;
    // The name under which a sub-folder (or link) name is found here: name
    // itself, or where names differ by letter case one of another case;
    // name when neither is there. Windows names ignore case: name itself.
    [[nodiscard]] std::string ExistingCase(const std::string& name) const;

    // Opens the file name. Every mode that writes refuses to follow a link
    // there; Read opens regular files only.
    [[nodiscard]] Result<File> OpenFile(const std::string& name, File::Mode mode,
                                        File::Buffering buffering = File::Buffering::Buffered) const;

    // Removes a file, a link (never what it leads to) or another non-folder entry.
    [[nodiscard]] Done RemoveFile(const std::string& name) const;
    // Removes an empty sub-folder; a link is refused.
    [[nodiscard]] Done RemoveEmptyChild(const std::string& name) const;
    // Renames from over to in one step, replacing whatever non-folder entry
    // to names (a link there is replaced, not followed).
    [[nodiscard]] Done Rename(const std::string& from, const std::string& to) const;

    // Makes the folder's entries (renames and removals in it) durable.
    [[nodiscard]] Done Sync() const;
    // Makes everything written so far on the folder's file system durable:
    // one call for a whole build's copies.
    [[nodiscard]] Done SyncFileSystem() const;

    // The path the folder was opened by, for messages: the folder itself is
    // reached through the descriptor only.
    [[nodiscard]] const std::string& Path() const { return path_; }
    [[nodiscard]] std::string PathOf(const std::string& name) const;
    // The system's descriptor or handle, for the folder lock.
    [[nodiscard]] intptr_t Handle() const { return handle_.get(); }

private:
    Folder(intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}

    UniqueSystemHandle handle_;  // a file descriptor, or a HANDLE on Windows; moves with the folder
    std::string path_;
};

}  // namespace harvola::platform
