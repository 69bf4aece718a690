#pragma once
// What a folder holds, for comparing before and after.
#include <map>
#include <set>
#include <string>

namespace fixtures {

// The names of the entries directly in folder.
std::set<std::string> NamesIn(const std::string& folder);

// Every file, link and folder under root (links not followed), but for the
// folders in skip and what they hold: path -> "folder", "link to <target>"
// or "file <bytes>".
std::map<std::string, std::string> Snapshot(const std::string& root, const std::set<std::string>& skip = {});

}  // namespace fixtures
