/*
 * Checks plain option values before a job touches the music folder and turns its expected failures
 * into a JobResult. A build passes through the game folder, size limit and code page checks, then
 * makes the status log and hands over to RunPlaylistBuild. A reset does its work on one opened
 * folder: lock, playlists, sync, the rest of the tree, sync. Both start with the same game folder
 * check, so neither goes on with an empty or nonexistent path.
 */
#include "playlist/PlaylistJob.h"

#include <optional>
#include <stdexcept>

#include "playlist/MusicFolder.h"
#include "playlist/PartialFiles.h"
#include "log/StatusLog.h"
#include "media/CodePage.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/Folder.h"
#include "platform/PathText.h"

namespace harvola {

namespace {

// A game folder left empty would put the music folder at the root; one that
// does not exist is most likely mistyped, and a music folder made there
// would never be read by the game.
std::optional<JobError> CheckGameFolder(const std::string& gameFolder) {
    if (gameFolder.empty()) return JobError{JobError::Kind::NoGameFolder, kChooseFolderFirst, {}};
    // The answer has to be Folder, so a plain file at that path is refused with the same message.
    if (platform::Examine(gameFolder) != platform::PathKind::Folder) {
        return JobError{JobError::Kind::NoGameFolder,
                        "The ZAQ folder " + gameFolder + " does not exist. Please choose the folder the game is installed in.",
                        gameFolder};
    }
    return std::nullopt;
}

// Files are written under temporary names; the user knows them by the
// names they were to have.
std::string WithFinalNames(std::string text) {
    const std::string suffix = kPartialSuffix;
    // The search resumes where the suffix was erased, so text that moved up is looked at too and a
    // message naming two partial files loses both suffixes. The suffix must not be empty, or it
    // would be found at the same place without end.
    for (size_t at = text.find(suffix); at != std::string::npos; at = text.find(suffix, at)) text.erase(at, suffix.size());
    return text;
}

// A removal is durable once the folder's entries are on disk.
std::optional<JobError> SyncEntries(const platform::Folder& folder) {
    std::string reason;
    if (folder.Sync(&reason)) return std::nullopt;
    return JobError{JobError::Kind::FileFailure,
                    "An error occurred while writing " + folder.Path() + ": " + reason + ".", folder.Path()};
}

}  // namespace

JobResult BuildPlaylist(const BuildOptions& options, const std::vector<std::string>& trackPaths,
                        LineListControl& statusLines, const BuildProgress& progress) {
    if (std::optional<JobError> error = CheckGameFolder(options.gameFolder)) return {error};
    if (std::optional<std::string> sizeError = MaxSizeError(options.maxSizeMb)) {
        return JobResult::Failed(JobError::Kind::InvalidOption, *sizeError);
    }
    // Optional because it is constructed inside the try, where a bad name throws, but used after
    // it.
    std::optional<CodePage> codePage;
    try {
        codePage.emplace(options.codePage);
    } catch (const std::invalid_argument& error) {
        return JobResult::Failed(JobError::Kind::InvalidOption, error.what());
    }
    if (!codePage->ReadableByGame()) {
        return JobResult::Failed(JobError::Kind::InvalidOption,
                                 "The playlist cannot be written in " + options.codePage +
                                     ": the game reads single-byte code pages such as WINDOWS-1252, WINDOWS-1250, "
                                     "ISO-8859-1, or UTF-8.");
    }
    // Made once the options have passed, so a refused option writes no line here and its message
    // travels in the JobResult alone.
    StatusLog log(options.log, statusLines, options.logFileName);
    try {
        return RunPlaylistBuild(options, trackPaths, *codePage, log, progress);
    } catch (const platform::FileError& error) {
        // The path is cleaned as well as the message, so both name the final file. Exceptions
        // other than FileError pass on to the caller.
        return JobResult::Failed(JobError::Kind::FileFailure, WithFinalNames(error.what()), WithFinalNames(error.Path()));
    }
}

JobResult ResetPlaylist(const std::string& gameFolder, StatusLog& log) {
    if (std::optional<JobError> error = CheckGameFolder(gameFolder)) return {error};
    MusicFolderOpening opening = OpenMusicFolder(gameFolder, platform::Folder::Links::Refuse, false);
    if (opening.link) {
        return JobResult::Failed(JobError::Kind::Refused,
                                 "Nothing was deleted: " + opening.path +
                                     " is a link, and emptying the music folder would empty what it leads to.",
                                 opening.path);
    }
    if (opening.missing) return JobResult::Done();  // nothing to empty
    // Tested after link and missing, so what is left is a real failure to open. The dereference
    // below relies on this test.
    if (!opening.folder) {
        return JobResult::Failed(JobError::Kind::FileFailure,
                                 "Cannot open the music folder " + opening.path + ": " + opening.reason, opening.path);
    }
    const platform::Folder& musicFolder = *opening.folder;
    // Declared at function scope so that it lives until the return, past both deletions and both
    // syncs.
    std::optional<platform::FolderLock> lock;
    if (std::optional<JobError> refusal = LockMusicFolder(musicFolder, lock)) return {refusal};

    // The playlists go first, and for good, so the game never lists a copy already gone.
    for (PlaylistType type : {PlaylistType::Gameplay, PlaylistType::LoginScreen}) {
        const std::string playlist = PlaylistFileName(type);
        std::string reason;
        // Examined first so that an absent playlist is not logged as a failed deletion. A failed
        // removal is logged and the loop goes on to the other type.
        if (musicFolder.Examine(playlist) && !musicFolder.RemoveFile(playlist, &reason)) {
            log.LogLine("Could not delete " + musicFolder.PathOf(playlist) + ": " + reason, false);
        }
    }
    // Puts the playlist removals on disk before DeleteTree starts. If this fails, the copies are
    // left alone.
    if (std::optional<JobError> error = SyncEntries(musicFolder)) return {error};
    const size_t stayed = DeleteTree(musicFolder, log);
    // Runs before the count is looked at, so a partial deletion is made durable too.
    if (std::optional<JobError> error = SyncEntries(musicFolder)) return {error};
    if (stayed > 0) {
        return JobResult::Failed(JobError::Kind::FileFailure,
                                 "The music folder " + musicFolder.Path() + " is not empty: " + std::to_string(stayed) +
                                     (stayed == 1 ? " entry" : " entries") + " could not be deleted.",
                                 musicFolder.Path());
    }
    return JobResult::Done();
}

}  // namespace harvola
