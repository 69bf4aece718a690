/*
 * Records a directory as plain strings, so a test can compare two states of it with ==.
 */
#include "support/FolderContents.h"

#include <filesystem>

#include "support/Fixtures.h"

namespace fixtures {
namespace fs = std::filesystem;

std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

std::map<std::string, std::string> Snapshot(const std::string& root, const std::set<std::string>& skip) {
    std::map<std::string, std::string> items;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().string();
        if (skip.count(path)) {
            // Passing over the entry alone would still descend into it. skip matches by exact
            // text, so its paths must be spelt as the walk from root spells them.
            it.disable_recursion_pending();
            continue;
        }
        // Asked before is_directory, which follows links and would record a link to a folder as
        // "folder".
        if (it->is_symlink()) {
            items[path] = "link to " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            items[path] = "folder";
        } else {
            items[path] = "file " + ReadBytes(path);
        }
    }
    return items;
}

}  // namespace fixtures
