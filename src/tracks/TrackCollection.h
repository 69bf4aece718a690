#pragma once
// Turns one drop of files and folders into new entries at the end of the
// track list: ".mp3" and ".ogg" files, folders walked depth-first in listing
// order. Everything else is passed over without a word.
#include <set>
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
    // Real folders walked during the current drop: a folder reached again
    // through a link (a link to a parent makes a loop) is not walked twice.
    std::set<std::string> walkedFolders_;
};
