#include "playlist/PlaylistJob.h"

#include <optional>

#include "playlist/FileFailure.h"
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
    const platform::Done synced = folder.Sync();
    if (synced) return std::nullopt;
    return JobError{JobError::Kind::FileFailure,
                    "An error occurred while writing " + folder.Path() + ": " + synced.error().text + ".",
                    folder.Path()};
}

}  // namespace

JobResult BuildPlaylist(const BuildOptions& options, const std::vector<std::string>& trackPaths,
                        LineListControl& statusLines, const BuildProgress& progress) {
    if (std::optional<JobError> error = CheckGameFolder(options.gameFolder)) return {error};
    if (std::optional<std::string> sizeError = MaxSizeError(options.maxSizeMb)) {
        return JobResult::Failed(JobError::Kind::InvalidOption, *sizeError);
    }
    platform::Result<CodePage> codePage = CodePage::Open(options.codePage);
    if (!codePage) return JobResult::Failed(JobError::Kind::InvalidOption, codePage.error().text);
    if (!codePage->ReadableByGame()) {
        return JobResult::Failed(JobError::Kind::InvalidOption,
                                 "The playlist cannot be written in " + options.codePage +
                                     ": the game reads single-byte code pages such as WINDOWS-1252, WINDOWS-1250, "
                                     "ISO-8859-1, or UTF-8.");
    }
    StatusLog log(options.log, statusLines, options.logFileName);
    JobResult result;
    // The boundary's FileError catch, here so that the user reads the names
    // the files were to have.
    if (std::optional<JobError> failure =
            CatchFileError([&] { result = RunPlaylistBuild(options, trackPaths, *codePage, log, progress); })) {
        return JobResult::Failed(failure->kind, WithFinalNames(failure->message), WithFinalNames(failure->path));
    }
    return result;
}

JobResult ResetPlaylist(const std::string& gameFolder, StatusLog& log) {
    if (std::optional<JobError> error = CheckGameFolder(gameFolder)) return {error};
    const MusicFolderOpening opening =
        OpenMusicFolder(gameFolder, platform::Folder::Links::Refuse, MissingFolders::Stop);
    if (!opening) {
        const MusicFolderFailure& failure = opening.error();
        switch (failure.kind) {
            case MusicFolderFailure::Kind::Link:
                return JobResult::Failed(JobError::Kind::Refused,
                                         "Nothing was deleted: " + failure.path +
                                             " is a link, and emptying the music folder would empty what it leads to.",
                                         failure.path);
            case MusicFolderFailure::Kind::Missing: return JobResult::Done();  // nothing to empty
            case MusicFolderFailure::Kind::Failed: break;
        }
        return JobResult::Failed(JobError::Kind::FileFailure,
                                 "Cannot open the music folder " + failure.path + ": " + failure.reason, failure.path);
    }
    const platform::Folder& musicFolder = *opening;
    const std::expected<platform::FolderLock, JobError> lock = LockMusicFolder(musicFolder);
    if (!lock) return {lock.error()};

    // The playlists go first, and for good, so the game never lists a copy already gone.
    for (PlaylistType type : {PlaylistType::Gameplay, PlaylistType::LoginScreen}) {
        const std::string playlist = PlaylistFileName(type);
        if (!musicFolder.Examine(playlist)) continue;
        if (platform::Done removed = musicFolder.RemoveFile(playlist); !removed) {
            log.LogLine("Could not delete " + musicFolder.PathOf(playlist) + ": " + removed.error().text, false);
        }
    }
    if (std::optional<JobError> error = SyncEntries(musicFolder)) return {error};
    const size_t stayed = DeleteTree(musicFolder, log);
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
