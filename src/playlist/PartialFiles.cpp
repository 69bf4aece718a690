/*
 * Keeps track of files written under temporary names until each is renamed, abandoned or
 * forgotten. Begin records the name and creates no file, so it is called before the file is
 * opened; whatever is still recorded when the object goes is deleted. RemoveLeftovers clears what
 * a run that never got that far left behind, knowing the files by their suffix alone.
 */
#include "playlist/PartialFiles.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <tuple>
#include <vector>

#include "log/StatusLog.h"
#include "platform/FileError.h"

namespace harvola {

// "a.mp3" becomes "a.mp3.harvola-part", which still starts like the final name.
std::string PartialNameOf(const std::string& name) { return name + kPartialSuffix; }

bool IsPartialName(const std::string& name) {
    const std::string_view suffix = kPartialSuffix;
    // The size test comes first because the subtraction would wrap for a shorter name. A name that
    // is only the suffix is not taken as partial.
    return name.size() > suffix.size() && std::string_view(name).substr(name.size() - suffix.size()) == suffix;
}

PartialFiles::~PartialFiles() {
    // What stays is a leftover the next build removes.
    for (const std::string& partial : pending_) {
        // An empty slot is a name already forgotten. The folder must outlive this object, which
        // holds only a reference to it.
        if (!partial.empty()) std::ignore = folder_.RemoveFile(partial);
    }
}

std::string PartialFiles::Begin(const std::string& finalName) {
    std::string partial = PartialNameOf(finalName);
    // Beginning the last name again adds no second entry. Only the last is compared, so an earlier
    // name must not be begun again while it is pending.
    if (pending_.empty() || pending_.back() != partial) pending_.push_back(partial);
    return partial;
}

void PartialFiles::PutInPlace(const std::string& finalName) {
    const std::string partial = PartialNameOf(finalName);
    if (platform::Done renamed = folder_.Rename(partial, finalName); !renamed) {
        const std::string path = folder_.PathOf(finalName);
        throw platform::FileError("An error occurred while writing " + path + ": " + renamed.error().text + ".", path);
    }
    // Not reached when the rename throws, so the destructor still removes the temporary file.
    Forget(partial);
}

void PartialFiles::Abandon(const std::string& finalName) {
    const std::string partial = PartialNameOf(finalName);
    std::ignore = folder_.RemoveFile(partial);  // a leftover the next build removes
    Forget(partial);
}

void PartialFiles::Forget(const std::string& partialName) {
    // An empty name would match a slot already cleared.
    if (partialName.empty()) return;
    if (!pending_.empty() && pending_.back() == partialName) {
        pending_.pop_back();
        return;
    }
    // Every name was begun once at most: the first found is the one.
    const auto forget = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            if (pending_[i] != partialName) continue;
            pending_[i].clear();
            // With a, b and c pending, forgetting a clears slot 0 and sets this to 1, where b is
            // then found at once.
            searchFrom_ = i + 1;
            return true;
        }
        return false;
    };
    const size_t from = std::min(searchFrom_, pending_.size());
    // The second pass covers the slots before the start. A name found in neither changes nothing.
    if (!forget(from, pending_.size())) forget(0, from);
}

void RemoveLeftovers(const platform::Folder& folder, StatusLog& log) {
    for (const platform::FolderEntry& entry : folder.List().value_or(std::vector<platform::FolderEntry>{})) {
        // Another build's unfinished files look just the same, so the lock must be held and no
        // name of this build begun yet.
        if (entry.isFolder || !IsPartialName(entry.name)) continue;
        if (folder.RemoveFile(entry.name)) log.LogLine("# Deleting: " + folder.PathOf(entry.name), true);
    }
}

std::optional<std::string> FolderInTheWay(const platform::Folder& folder, const std::string& name) {
    const platform::Result<platform::EntryFacts> facts = folder.Examine(name);
    if (!facts || facts->kind != platform::EntryFacts::Kind::Folder) return std::nullopt;
    // No call has failed here: the error number only fetches the system's wording.
    return platform::ErrorText(EISDIR);
}

}  // namespace harvola
