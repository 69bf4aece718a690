#pragma once
// Why a dropped path cannot be used, told apart so that a drop can say
// which path it leaves out and why.
#include <optional>
#include <string>

namespace harvola {

enum class PathTroubleKind {
    NothingThere,      // no file, folder or link has the name
    TooLong,           // longer than the system takes (PATH_MAX, or a name over NAME_MAX)
    LinkLeadsNowhere,  // a symbolic link whose target is gone
    LinkLoops,         // links that lead back to one another (ELOOP)
    Other,             // anything else the system refuses: reason says what
};

struct PathTrouble {
    PathTroubleKind kind = PathTroubleKind::Other;
    std::string reason;  // the system's words, for Other
};

// What keeps path, links followed, from leading anywhere; nullopt when it
// leads to a file or folder.
[[nodiscard]] std::optional<PathTrouble> FindPathTrouble(const std::string& path);

// The system's words for why folder cannot be listed.
[[nodiscard]] std::string WhyFolderCannotBeListed(const std::string& folder);

}  // namespace harvola
