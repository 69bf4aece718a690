#include "tracks/PathTrouble.h"

#include "platform/FileSystem.h"

namespace harvola {

namespace {

PathTroubleKind KindOf(platform::Unreachable why) {
    switch (why) {
        case platform::Unreachable::TooLong: return PathTroubleKind::TooLong;
        case platform::Unreachable::LinkLoops: return PathTroubleKind::LinkLoops;
        case platform::Unreachable::LinkLeadsNowhere: return PathTroubleKind::LinkLeadsNowhere;
        case platform::Unreachable::NothingThere: return PathTroubleKind::NothingThere;
        case platform::Unreachable::Other: break;
    }
    return PathTroubleKind::Other;
}

}  // namespace

std::optional<PathTrouble> FindPathTrouble(const std::string& path) {
    std::optional<platform::UnreachablePath> unreachable = platform::WhyUnreachable(path);
    if (!unreachable) return std::nullopt;
    return PathTrouble{KindOf(unreachable->why), std::move(unreachable->text)};
}

std::string WhyFolderCannotBeListed(const std::string& folder) {
    std::string refusal = platform::ListingRefusal(folder);
    return refusal.empty() ? "it changed while it was read" : refusal;
}

}  // namespace harvola
