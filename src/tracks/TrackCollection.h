#pragma once
// Turns one drop of files and folders into new entries at the end of the
// track list: ".mp3" and ".ogg" files, folders walked depth-first in listing
// order. Everything else is passed over without a word.
#include <string>
#include <vector>

#include "tracks/TrackList.h"

class TrackCollection {
public:
    explicit TrackCollection(TrackList& tracks) : tracks_(tracks) {}

    // The dropped paths, in the order the drag listed them.
    void OnDropFiles(const std::vector<std::string>& droppedPaths);
    void AddDroppedFolder(const std::string& path);
    void AddTrack(const std::string& path);

    static bool IsAcceptedExtension(const std::string& path);

private:
    TrackList& tracks_;
    // Identities of the folders being walked, outermost first. Only a folder
    // among them is skipped: reaching it again is a link back up, a loop. A
    // folder dropped twice, or reached again through a link from elsewhere,
    // gives its tracks again, as a file dropped twice does.
    std::vector<std::string> foldersBeingWalked_;
};
