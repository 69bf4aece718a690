#pragma once
// Turns one drop of files and folders into new entries at the end of the
// track list: ".mp3" and ".ogg" files (and, for a build that converts, the
// other audio formats of TrackFormats.h), folders walked depth-first in
// listing order. Other files are passed over without a word; a path that leads
// nowhere (a dangling or looping link, a path too long for the system) or
// a folder that cannot be read is reported as left out, with the reason.
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tracks/TrackList.h"

namespace harvola {

// The audio files of formats a build converts that a drop passed over
// because converting was off.
struct PassedOverFiles {
    size_t count = 0;
    std::set<std::string> formats;  // their extensions in capitals, without the dot: "FLAC"
};

// The one line that tells of them, ending with howToTakeThem (what the
// front end offers); empty when none were passed over.
[[nodiscard]] std::string PassedOverLine(const PassedOverFiles& files, const std::string& howToTakeThem);

class TrackCollection {
public:
    // Links that lead twice to the same sub-folder, level after level, make a
    // walk that doubles with every level without ever looping; no real
    // library has this many folders, so a drop stops entering folders there.
    static constexpr size_t kMaxFoldersPerDrop = 200000;

    // Gets one line for each path left out of a drop, saying why: a status
    // line to show (always, not only in debug mode).
    using LeftOutReport = std::function<void(const std::string& line)>;

    TrackCollection(TrackList& tracks, LeftOutReport reportLeftOut, size_t maxFoldersPerDrop = kMaxFoldersPerDrop)
        : tracks_(tracks), reportLeftOut_(std::move(reportLeftOut)), maxFolders_(maxFoldersPerDrop) {}

    // Takes the formats a build converts too, when converting is on at the
    // time of the drop.
    [[nodiscard]] TrackCollection& TakingConvertible(bool take) {
        takeConvertible_ = take;
        return *this;
    }

    // The dropped paths, in the order the drag listed them.
    void OnDropFiles(const std::vector<std::string>& droppedPaths);
    void AddDroppedFolder(const std::string& path);
    void AddTrack(const std::string& path);

    // What the last drop passed over.
    [[nodiscard]] const PassedOverFiles& PassedOver() const { return passedOver_; }

    [[nodiscard]] bool IsTrack(const std::string& path) const;
    // The line that says why path, which leads nowhere, is left out.
    [[nodiscard]] static std::string LeftOutLine(const std::string& path);

private:
    void AddFolderEntries(const std::string& path);
    // A file found in a listing: collected unless its path is too long to open.
    void AddListedFile(const std::string& path);
    void LeaveOut(const std::string& path) { reportLeftOut_(LeftOutLine(path)); }
    void PassOver(const std::string& path);

    TrackList& tracks_;
    LeftOutReport reportLeftOut_;
    // Identities of the folders being walked, outermost first. Only a folder
    // among them is skipped: reaching it again is a link back up, a loop. A
    // folder dropped twice, or reached again through a link from elsewhere,
    // gives its tracks again, as a file dropped twice does.
    std::vector<std::string> foldersBeingWalked_;
    size_t maxFolders_;
    bool takeConvertible_ = false;
    size_t foldersEntered_ = 0;  // during the current drop
    PassedOverFiles passedOver_;  // during the current drop
};

}  // namespace harvola
