/*
 * Asks the file system again about a path that failed and sorts the answer into a kind the user
 * can be told.
 */
#include "tracks/PathTrouble.h"

#include <filesystem>
#include <system_error>

#include "platform/FileSystem.h"

namespace harvola {

namespace fs = std::filesystem;

std::optional<PathTrouble> FindPathTrouble(const std::string& path) {
    const fs::path native = platform::ToFsPath(path);
    std::error_code error;
    const fs::file_status target = fs::status(native, error);
    if (!error && fs::exists(target)) return std::nullopt;
    if (error == std::errc::filename_too_long) return PathTrouble{PathTroubleKind::TooLong, {}};
    if (error == std::errc::too_many_symbolic_link_levels) return PathTrouble{PathTroubleKind::LinkLoops, {}};
    // The path does not lead anywhere: is the entry itself a link?
    std::error_code entryError;
    // Must come before the missing-file test below: a link with a lost target gives the same error
    // as a missing name, and only the entry itself shows the difference.
    if (fs::is_symlink(fs::symlink_status(native, entryError)) && !entryError) {
        return PathTrouble{PathTroubleKind::LinkLeadsNowhere, {}};
    }
    // A missing target may be reported with or without an error code, so both count.
    if (!error || error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
        return PathTrouble{PathTroubleKind::NothingThere, {}};
    }
    return PathTrouble{PathTroubleKind::Other, error.message()};
}

std::string WhyFolderCannotBeListed(const std::string& folder) {
    std::error_code error;
    // The listing is opened only for its error. If it opens now, the folder has changed since the
    // caller failed.
    fs::directory_iterator listing(platform::ToFsPath(folder), error);
    return error ? error.message() : "it changed while it was read";
}

}  // namespace harvola
