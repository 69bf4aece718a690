#include "playlist/BuildCommit.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <unordered_set>

#include "playlist/PartialFiles.h"
#include "playlist/PlaylistType.h"
#include "log/StatusLog.h"
#include "platform/FileError.h"
#include "platform/PathText.h"

namespace harvola {

namespace {

void Check(const platform::Done& done, const platform::Folder& folder, const std::string& name) {
    if (done) return;
    const std::string path = folder.PathOf(name);
    throw platform::FileError("An error occurred while writing " + path + ": " + done.error().text + ".", path);
}

void SyncEntries(const platform::Folder& folder) { Check(folder.Sync(), folder, "."); }

// The file names a playlist lists; nullopt when it cannot be read.
std::optional<std::vector<std::string>> ListedNames(const platform::Folder& folder, const std::string& playlistName) {
    platform::Result<platform::File> file = folder.OpenFile(playlistName, platform::File::Mode::Read);
    if (!file) return std::nullopt;
    std::string text(static_cast<size_t>(file->Size()), '\0');
    text.resize(file->ReadUpTo(0, text.data(), text.size()));
    std::vector<std::string> names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') names.push_back(std::move(line));
        start = end + 1;
    }
    return names;
}

// Whether the playlist standing now lists a name that a new copy takes
// (ignoring letter case, as Wine does); a playlist that cannot be read is
// taken to list them all.
bool ReplacesAListedName(const platform::Folder& folder, const std::vector<std::string>& copies,
                         const std::string& playlistName) {
    if (!folder.Examine(playlistName)) return false;
    std::optional<std::vector<std::string>> listed = ListedNames(folder, playlistName);
    if (!listed) return true;
    // A set: a build of many tracks over a playlist of many entries.
    std::unordered_set<std::string> folded;
    for (const std::string& entry : *listed) folded.insert(platform::FoldedCase(entry));
    return std::any_of(copies.begin(), copies.end(),
                       [&folded](const std::string& name) { return folded.contains(platform::FoldedCase(name)); });
}

// Renames the copies into place, then the finished playlist (under
// finishedName) over playlistName.
void RenameIntoPlace(const platform::Folder& folder, PartialFiles& partials, const std::vector<std::string>& copies,
                     const std::string& finishedName, const std::string& playlistName) {
    for (const std::string& name : copies) partials.PutInPlace(name);
    SyncEntries(folder);
    Check(folder.Rename(finishedName, playlistName), folder, playlistName);
    SyncEntries(folder);
}

}  // namespace

void PutBuildInPlace(const platform::Folder& folder, PartialFiles& partials, const std::vector<std::string>& copies,
                     platform::File& playlist, const std::string& playlistName) {
    playlist.Sync();
    playlist.Close();
    // One wait for the whole build: each copy started its writing when it was made.
    Check(folder.SyncFileSystem(), folder, ".");

    const std::string partial = PartialNameOf(playlistName);
    if (!ReplacesAListedName(folder, copies, playlistName)) {
        RenameIntoPlace(folder, partials, copies, partial, playlistName);
        partials.Forget(partial);
        return;
    }
    const std::string ready = playlistName + kReadySuffix;
    Check(folder.Rename(partial, ready), folder, ready);
    partials.Forget(partial);
    // The game plays its own music from here until the new playlist stands.
    Check(folder.RemoveFile(playlistName), folder, playlistName);
    try {
        SyncEntries(folder);
        RenameIntoPlace(folder, partials, copies, ready, playlistName);
    } catch (const platform::FileError& error) {
        std::ignore = folder.RemoveFile(ready);  // a leftover ready playlist is completed or removed next time
        throw platform::FileError(std::string(error.what()) +
                                      " The previous playlist was removed: the game plays its own music until the "
                                      "next build.",
                                  error.Path());
    }
}

void CompleteCutOffBuilds(const platform::Folder& folder, StatusLog& log) {
    for (PlaylistType type : {PlaylistType::Gameplay, PlaylistType::LoginScreen}) {
        const std::string playlistName = PlaylistFileName(type);
        const std::string ready = playlistName + kReadySuffix;
        if (!folder.Examine(ready)) continue;
        std::optional<std::vector<std::string>> listed = ListedNames(folder, ready);
        bool whole = listed.has_value();
        for (const std::string& name : listed.value_or(std::vector<std::string>{})) {
            // A copy that stays partial leaves the playlist unwhole, below.
            if (folder.Examine(PartialNameOf(name))) std::ignore = folder.Rename(PartialNameOf(name), name);
            whole = whole && folder.Examine(name).has_value();
        }
        if (whole && folder.Sync() && folder.Rename(ready, playlistName) && folder.Sync()) {
            log.LogLine("Completed " + folder.PathOf(playlistName) + ", which an interrupted build left unfinished.",
                        false);
        } else {
            std::ignore = folder.RemoveFile(ready);  // tried again by the next build
        }
    }
}

}  // namespace harvola
