// What an open folder does the same on every system; FolderPosix.cpp and
// win/FolderWin.cpp do the rest through the descriptor or the handle.
#include "platform/Folder.h"

#include <filesystem>
#include <system_error>

#include "platform/PathText.h"

namespace harvola::platform {

Result<Folder> Folder::OpenMaking(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path folder;
    try {
        folder = ToFsPath(path);
    } catch (const fs::filesystem_error& failure) {  // text Windows cannot name a file by
        return Fail(Error::Kind::Other, failure.code().message());
    }
    while (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
    const fs::path parent = folder.has_parent_path() ? folder.parent_path() : fs::path(".");
    std::error_code error;
    fs::create_directories(parent, error);
    std::string reason;
    std::optional<Folder> above = Open(FromFsPath(parent), &reason);
    if (!above) return Fail(Error::Kind::Other, error ? error.message() : reason);
    return above->OpenMakingChild(FromFsPath(folder.filename()));
}

Result<Folder> Folder::OpenMakingChild(const std::string& name) const {
    // Another process may make it at the same moment: only the open tells.
    std::string notMade;
    const std::optional<EntryFacts> facts = Examine(name);
    if (facts && facts->kind == EntryFacts::Kind::Link) return Fail(LinkRefused());
    if (!facts) (void)CreateChild(name, &notMade);
    std::string reason;
    std::optional<Folder> opened = OpenChild(name, Links::Refuse, &reason);
    if (!opened) return Fail(Error::Kind::Other, notMade.empty() ? reason : notMade);
    return std::move(*opened);
}

std::string Folder::PathOf(const std::string& name) const { return JoinPath(path_, name); }

}  // namespace harvola::platform
