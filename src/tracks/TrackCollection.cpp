#include "tracks/TrackCollection.h"

#include <algorithm>
#include <cctype>

#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "tracks/PathTrouble.h"
#include "tracks/TrackFormats.h"

namespace harvola {

namespace {

// Every system takes paths this long (Windows' MAX_PATH is 260 with the
// drive and the end); only a longer path found in a listing is examined
// again, so an ordinary library costs no extra look per file.
constexpr size_t kPathLengthEverySystemTakes = 250;

}  // namespace

void TrackCollection::OnDropFiles(const std::vector<std::string>& droppedPaths) {
    foldersBeingWalked_.clear();
    foldersEntered_ = 0;
    passedOver_ = {};
    for (const std::string& path : droppedPaths) {
        platform::PathKind kind = platform::Examine(path);
        if (kind == platform::PathKind::Missing) {
            LeaveOut(path);
        } else if (kind == platform::PathKind::Folder) {
            AddDroppedFolder(path);
        } else {
            AddTrack(path);
        }
    }
}

void TrackCollection::AddDroppedFolder(const std::string& path) {
    platform::PathKind kind = platform::Examine(path);
    if (kind == platform::PathKind::Missing) {
        LeaveOut(path);
        return;
    }
    if (kind != platform::PathKind::Folder) {
        AddTrack(path);
        return;
    }
    std::optional<std::string> identity = platform::FolderIdentity(path);
    if (!identity) {
        LeaveOut(path);
        return;
    }
    if (std::find(foldersBeingWalked_.begin(), foldersBeingWalked_.end(), *identity) != foldersBeingWalked_.end()) {
        return;  // a link back to a folder being walked: entering it would never end
    }
    if (foldersEntered_ >= maxFolders_) {
        // Said once: past the limit every further folder of the drop is left out.
        if (foldersEntered_++ == maxFolders_) {
            reportLeftOut_("Left out " + path + " and every folder after it: the drop holds more than " +
                           std::to_string(maxFolders_) + " folders.");
        }
        return;
    }
    foldersBeingWalked_.push_back(*identity);
    AddFolderEntries(path);
    foldersBeingWalked_.pop_back();
}

void TrackCollection::AddFolderEntries(const std::string& path) {
    std::optional<std::vector<platform::FolderEntry>> entries = platform::ListFolder(path);
    if (!entries) {
        reportLeftOut_("Left out " + path + ": the folder cannot be read (" + WhyFolderCannotBeListed(path) + ").");
        return;
    }
    ++foldersEntered_;
    for (const platform::FolderEntry& entry : *entries) {
        if (entry.name.empty() || entry.name.front() == '.') continue;
        std::string child = platform::JoinPath(path, entry.name);
        if (entry.isFolder) {
            AddDroppedFolder(child);
        } else if (!entry.isLink) {
            AddListedFile(child);
        } else if (platform::Examine(child) != platform::PathKind::Missing) {
            AddTrack(child);
        } else {
            // A dangling or looping link is no track, as at the top of a drop.
            LeaveOut(child);
        }
    }
}

void TrackCollection::AddListedFile(const std::string& path) {
    if (!IsTrack(path)) {
        PassOver(path);
        return;
    }
    if (path.size() > kPathLengthEverySystemTakes && FindPathTrouble(path)) {
        LeaveOut(path);  // no build could open it
        return;
    }
    tracks_.Append(path);
}

bool TrackCollection::IsTrack(const std::string& path) const {
    return IsGameFormat(path) || (takeConvertible_ && IsConvertibleFormat(path));
}

void TrackCollection::AddTrack(const std::string& path) {
    if (IsTrack(path)) {
        tracks_.Append(path);
    } else {
        PassOver(path);
    }
}

void TrackCollection::PassOver(const std::string& path) {
    if (!IsConvertibleFormat(path)) return;  // no audio the build could take
    ++passedOver_.count;
    std::string format = platform::SplitPath(path).extension.substr(1);
    std::transform(format.begin(), format.end(), format.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    passedOver_.formats.insert(format);
}

std::string PassedOverLine(const PassedOverFiles& files, const std::string& howToTakeThem) {
    if (files.count == 0) return {};
    std::string formats;
    for (const std::string& format : files.formats) formats += (formats.empty() ? "" : ", ") + format;
    return "Left out " + std::to_string(files.count) + (files.count == 1 ? " file" : " files") +
           " in formats the game cannot play (" + formats + "). " + howToTakeThem;
}

std::string TrackCollection::LeftOutLine(const std::string& path) {
    const std::string start = "Left out " + path + ": ";
    const std::optional<PathTrouble> trouble = FindPathTrouble(path);
    if (!trouble) return start + "it changed while the drop was read.";  // it leads somewhere by now
    switch (trouble->kind) {
        case PathTroubleKind::NothingThere: return start + "there is no such file or folder.";
        case PathTroubleKind::TooLong: return start + "the path is too long.";
        case PathTroubleKind::LinkLeadsNowhere: return start + "the link leads nowhere.";
        case PathTroubleKind::LinkLoops: return start + "the link loops.";
        case PathTroubleKind::Other: break;
    }
    return start + "it cannot be read (" + trouble->reason + ").";
}

}  // namespace harvola
