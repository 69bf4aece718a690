#include "support/WholePlaylist.h"

#include <algorithm>
#include <filesystem>

#include "support/Fixtures.h"

namespace fixtures {

namespace {

namespace fs = std::filesystem;

bool IsDuration(const std::string& text) {
    const size_t digitsFrom = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > digitsFrom &&
           std::all_of(text.begin() + static_cast<long>(digitsFrom), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

::testing::AssertionResult WholePlaylist(const std::string& musicFolder, const std::string& playlistName,
                                         const AcceptedAudio& accepted, PlaylistReading* reading) {
    PlaylistReading read;
    const std::string path = musicFolder + "/" + playlistName;
    std::error_code missing;
    const fs::file_status facts = fs::symlink_status(path, missing);
    if (!fs::exists(facts)) {
        if (reading) *reading = read;
        return ::testing::AssertionSuccess();
    }
    read.present = true;
    if (reading) *reading = read;
    if (!fs::is_regular_file(facts)) return ::testing::AssertionFailure() << path << " is not a regular file";
    const std::string text = ReadBytes(path);
    const std::string header = "#EXTM3U\r\n";
    if (text.rfind(header, 0) != 0) return ::testing::AssertionFailure() << path << " does not start with #EXTM3U CR LF";
    std::vector<std::string> lines;
    for (size_t start = header.size(); start < text.size();) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            return ::testing::AssertionFailure() << path << " ends inside a line: \"" << text.substr(start) << "\"";
        }
        std::string line = text.substr(start, end - start);
        if (line.find_first_of("\r\n") != std::string::npos) {
            return ::testing::AssertionFailure() << path << " has a line not ended by CR LF: \"" << line << "\"";
        }
        lines.push_back(std::move(line));
        start = end + 2;
    }
    if (lines.size() % 2 != 0) return ::testing::AssertionFailure() << path << " ends after half an entry";
    for (size_t i = 0; i < lines.size(); i += 2) {
        const std::string& info = lines[i];
        const std::string& name = lines[i + 1];
        const size_t comma = info.find(',');
        if (info.rfind("#EXTINF:", 0) != 0 || comma == std::string::npos || !IsDuration(info.substr(8, comma - 8))) {
            return ::testing::AssertionFailure() << path << " entry " << i / 2 << " has no #EXTINF line: \"" << info << "\"";
        }
        read.titles.push_back(info.substr(comma + 1));
        read.names.push_back(name);
        const auto wanted = accepted.find(name);
        if (wanted == accepted.end()) return ::testing::AssertionFailure() << path << " lists an unknown file " << name;
        const std::string copy = musicFolder + "/" + name;
        if (!fs::is_regular_file(fs::symlink_status(copy, missing))) {
            return ::testing::AssertionFailure() << path << " lists " << name << ", which is missing or no regular file";
        }
        const std::string bytes = ReadBytes(copy);
        if (std::find(wanted->second.begin(), wanted->second.end(), bytes) == wanted->second.end()) {
            return ::testing::AssertionFailure() << path << " lists " << name << ", whose " << bytes.size()
                                                 << " bytes are not the audio of a track at that place";
        }
    }
    if (reading) *reading = read;
    return ::testing::AssertionSuccess();
}

std::set<std::string> PartFilesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string name = e.path().filename().string();
        if (name.ends_with(".harvola-part")) names.insert(name);
    }
    return names;
}

}  // namespace fixtures
