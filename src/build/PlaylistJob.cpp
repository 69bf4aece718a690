/*
 * Checks what a build or a reset needs before the music folder is touched, then hands over to
 * RunPlaylistBuild or DeleteTree. For a build, bad options and file errors come back as a
 * JobResult, so the caller need not catch those exceptions.
 */
#include "build/PlaylistJob.h"

#include <optional>
#include <stdexcept>

#include "build/MusicFolder.h"
#include "log/StatusLog.h"
#include "media/CodePage.h"
#include "platform/FileError.h"

namespace {

// A game folder left empty would put the music folder at the root.
std::optional<JobError> CheckGameFolder(const std::string& gameFolder) {
    if (gameFolder.empty()) return JobError{JobError::Kind::NoGameFolder, kChooseFolderFirst};
    return std::nullopt;
}

}  // namespace

JobResult BuildPlaylist(const BuildOptions& options, const std::vector<std::string>& trackPaths,
                        LineListControl& statusLines, const AfterTrack& afterTrack) {
    if (std::optional<JobError> error = CheckGameFolder(options.gameFolder)) return {error};
    if (std::optional<std::string> sizeError = MaxSizeError(options.maxSizeMb)) {
        return JobResult::Failed(JobError::Kind::InvalidOption, *sizeError);
    }
    // Optional so that it can be constructed inside the try block and still be used after it.
    std::optional<CodePage> codePage;
    try {
        codePage.emplace(options.codePage);
    } catch (const std::invalid_argument& error) {
        return JobResult::Failed(JobError::Kind::InvalidOption, error.what());
    }
    // Created only once all options have passed, so a refused option puts nothing in the status
    // list.
    StatusLog log(options.log, statusLines, options.logFileName);
    try {
        return RunPlaylistBuild(options, trackPaths, *codePage, log, afterTrack);
    } catch (const platform::FileError& error) {
        // By now the locals of RunPlaylistBuild are destroyed, so its removal of temporary files
        // has already run.
        return JobResult::Failed(JobError::Kind::FileFailure, error.what(), error.Path());
    }
}

JobResult ResetPlaylist(const std::string& gameFolder, LineListControl& /*statusLines*/) {
    // This check protects a deletion: with an empty name, DeleteTree would be given a path that
    // lies in no game folder.
    if (std::optional<JobError> error = CheckGameFolder(gameFolder)) return {error};
    DeleteTree(MusicFolderPath(gameFolder));
    return JobResult::Done();
}
