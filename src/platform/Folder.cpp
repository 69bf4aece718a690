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
    Result<Folder> above = Open(FromFsPath(parent));
    if (!above) return Fail(error ? Error{Error::Kind::Other, error.message()} : std::move(above.error()));
    return above->OpenMakingChild(FromFsPath(folder.filename()));
}

Result<Folder> Folder::OpenMakingChild(const std::string& name) const {
    // Another process may make it at the same moment: only the open tells.
    const Result<EntryFacts> facts = Examine(name);
    if (facts && facts->kind == EntryFacts::Kind::Link) return Fail(LinkRefused());
    const Done made = facts ? Done{} : CreateChild(name);
    Result<Folder> opened = OpenChild(name, Links::Refuse);
    if (!opened) return Fail(made ? std::move(opened.error()) : made.error());
    return opened;
}

std::string Folder::PathOf(const std::string& name) const { return JoinPath(path_, name); }

}  // namespace harvola::platform
