/*
 * Checks a playlist as it lies on disk: first the file itself, then its parsed entries, then each
 * listed copy byte for byte against the accepted audio. The first problem found ends the check
 * with a message naming it. An absent playlist is a success, so a caller that needs one must look
 * at reading's present.
 */
#include "support/WholePlaylist.h"

#include <algorithm>
#include <filesystem>

#include "support/Fixtures.h"
#include "support/PlaylistInvariant.h"

namespace fixtures {

namespace fs = std::filesystem;

::testing::AssertionResult WholePlaylist(const std::string& musicFolder, const std::string& playlistName,
                                         const AcceptedAudio& accepted, PlaylistReading* reading) {
    PlaylistReading read;
    const std::string path = musicFolder + "/" + playlistName;
    std::error_code missing;
    // symlink_status does not follow links, so a dangling link counts as present and then fails as
    // not regular.
    const fs::file_status facts = fs::symlink_status(path, missing);
    if (!fs::exists(facts)) {
        if (reading) *reading = read;
        return ::testing::AssertionSuccess();
    }
    read.present = true;
    // Stored before the checks, so a failure below still reports the playlist as present; names
    // and titles are handed over only on success.
    if (reading) *reading = read;
    if (!fs::is_regular_file(facts)) return ::testing::AssertionFailure() << path << " is not a regular file";
    std::vector<PlaylistEntry> entries;
    if (::testing::AssertionResult parsed = ReadPlaylistEntries(path, &entries); !parsed) return parsed;
    for (const PlaylistEntry& entry : entries) {
        const std::string& name = entry.name;
        read.titles.push_back(entry.title);
        read.names.push_back(name);
        const auto wanted = accepted.find(name);
        if (wanted == accepted.end()) return ::testing::AssertionFailure() << path << " lists an unknown file " << name;
        const std::string copy = musicFolder + "/" + name;
        if (!fs::is_regular_file(fs::symlink_status(copy, missing))) {
            return ::testing::AssertionFailure() << path << " lists " << name << ", which is missing or no regular file";
        }
        const std::string bytes = ReadBytes(copy);
        // The whole file is compared, so a copy that is cut short or still carries tags does not
        // match. One match among the accepted audios is enough.
        if (std::find(wanted->second.begin(), wanted->second.end(), bytes) == wanted->second.end()) {
            return ::testing::AssertionFailure() << path << " lists " << name << ", whose " << bytes.size()
                                                 << " bytes are not the audio of a track at that place";
        }
    }
    if (reading) *reading = read;
    return ::testing::AssertionSuccess();
}

std::set<std::string> PartFilesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ignored;
    // A folder that cannot be opened gives an end iterator, and so an empty set.
    for (const auto& e : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string name = e.path().filename().string();
        if (name.ends_with(".harvola-part")) names.insert(name);
    }
    return names;
}

}  // namespace fixtures
