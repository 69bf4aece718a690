/*
 * Parses M3U playlists strictly and compares the files they list, byte for byte, with the audio
 * known for each title. ReadReferenceBuild fills the title-to-bytes map from a finished build;
 * EveryEntryPlaysItsTitle then inverts that map, so a wrong copy can be traced to the title it
 * belongs to. Both go through ReadPlaylistEntries, so a malformed playlist fails before any copy
 * is opened. The first failing AssertionResult is handed up unchanged.
 */
#include "support/PlaylistInvariant.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "support/Fixtures.h"

namespace fixtures {

namespace {

namespace fs = std::filesystem;

constexpr size_t kWrongEntriesDescribed = 3;

// Takes an optional minus and at least one digit: "215" and "-1" pass, while "", "-" and "3.5" do
// not.
bool IsDuration(const std::string& text) {
    const size_t digitsFrom = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > digitsFrom && std::all_of(text.begin() + static_cast<long>(digitsFrom), text.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; });
}

// symlink_status does not follow links, so even a link to a good file is refused. With the error
// code a missing path gives false instead of throwing.
bool IsRegularFile(const std::string& path) {
    std::error_code missing;
    return fs::is_regular_file(fs::symlink_status(path, missing));
}

// Why the copy listed under entry does not play its title, or "" when it does.
std::string WhyWrong(const std::string& musicFolder, const PlaylistEntry& entry, const TitledAudio& expected,
                     const std::map<std::string, std::string>& titleOfAudio) {
    const auto wanted = expected.find(entry.title);
    if (wanted == expected.end()) return "no track has this title";
    const std::string copy = musicFolder + "/" + entry.name;
    if (!IsRegularFile(copy)) return "the file is missing or no regular file";
    const std::string bytes = ReadBytes(copy);
    if (bytes == wanted->second) return "";
    // Bytes that match another title mean a swapped track; anything else, such as a copy cut
    // short, is reported by its size against the expected one.
    const auto other = titleOfAudio.find(bytes);
    if (other != titleOfAudio.end()) return "it holds the audio of \"" + other->second + "\"";
    return "its " + std::to_string(bytes.size()) + " bytes are no track's audio (" +
           std::to_string(wanted->second.size()) + " expected)";
}

::testing::AssertionResult CheckPlaylist(const std::string& musicFolder, const std::string& playlistName,
                                         const TitledAudio& expected,
                                         const std::map<std::string, std::string>& titleOfAudio) {
    const std::string path = musicFolder + "/" + playlistName;
    std::vector<PlaylistEntry> entries;
    if (::testing::AssertionResult read = ReadPlaylistEntries(path, &entries); !read) return read;
    size_t wrong = 0;
    std::ostringstream described;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string why = WhyWrong(musicFolder, entries[i], expected, titleOfAudio);
        if (why.empty()) continue;
        // Counts every wrong entry but describes three: with 5 wrong of 8 the message says "5 of
        // 8" and details the first three.
        if (wrong++ < kWrongEntriesDescribed) {
            described << "\n  entry " << i << " \"" << entries[i].title << "\" lists " << entries[i].name << ": "
                      << why;
        }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path << ": " << wrong << " of " << entries.size()
                                         << " entries do not play the track their title names" << described.str();
}

}  // namespace

::testing::AssertionResult ReadPlaylistEntries(const std::string& path, std::vector<PlaylistEntry>* entries) {
    if (!IsRegularFile(path)) return ::testing::AssertionFailure() << path << " is missing or no regular file";
    const std::string text = ReadBytes(path);
    const std::string header = "#EXTM3U\r\n";
    if (text.rfind(header, 0) != 0) return ::testing::AssertionFailure() << path << " does not start with #EXTM3U CR LF";
    std::vector<std::string> lines;
    // A playlist of the header alone skips this loop and succeeds with no entries.
    for (size_t start = header.size(); start < text.size();) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            return ::testing::AssertionFailure() << path << " ends inside a line: \"" << text.substr(start) << "\"";
        }
        lines.push_back(text.substr(start, end - start));
        // The search stopped at the first CR LF, so a CR or LF still inside the line stands alone.
        if (lines.back().find_first_of("\r\n") != std::string::npos) {
            return ::testing::AssertionFailure() << path << " has a line not ended by CR LF: \"" << lines.back() << "\"";
        }
        start = end + 2;
    }
    // The loop below reads lines[i + 1], which an odd count would put past the end.
    if (lines.size() % 2 != 0) return ::testing::AssertionFailure() << path << " ends after half an entry";
    for (size_t i = 0; i < lines.size(); i += 2) {
        const std::string& info = lines[i];
        const size_t comma = info.find(',');
        // The prefix is 8 characters long and holds no comma, so once it matches, comma - 8 cannot
        // wrap. In "#EXTINF:215,Ace" the comma is at 11, giving "215" and the title "Ace". Only
        // the first comma splits, so a title may contain more.
        if (info.rfind("#EXTINF:", 0) != 0 || comma == std::string::npos || !IsDuration(info.substr(8, comma - 8))) {
            return ::testing::AssertionFailure() << path << " entry " << i / 2 << " has no #EXTINF line: \"" << info << "\"";
        }
        entries->push_back({info.substr(comma + 1), lines[i + 1]});
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ReadReferenceBuild(const std::string& musicFolder, const std::string& playlistName,
                                              TitledAudio* audio) {
    std::vector<PlaylistEntry> entries;
    if (::testing::AssertionResult read = ReadPlaylistEntries(musicFolder + "/" + playlistName, &entries); !read) {
        return read;
    }
    // Starts from what audio already holds, so a second playlist read into the same map is checked
    // against the first too.
    std::set<std::string> known;
    for (const auto& [title, bytes] : *audio) known.insert(bytes);
    for (const PlaylistEntry& entry : entries) {
        const std::string copy = musicFolder + "/" + entry.name;
        if (!IsRegularFile(copy)) return ::testing::AssertionFailure() << "the reference build has no " << copy;
        const std::string bytes = ReadBytes(copy);
        if (audio->count(entry.title) != 0) {
            return ::testing::AssertionFailure() << "two tracks have the title \"" << entry.title << "\"";
        }
        if (!known.insert(bytes).second) {
            return ::testing::AssertionFailure() << "\"" << entry.title << "\" has the same audio as another track";
        }
        (*audio)[entry.title] = bytes;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EveryEntryPlaysItsTitle(const std::string& musicFolder, const TitledAudio& expected) {
    std::map<std::string, std::string> titleOfAudio;
    // Needs distinct audio per title, which ReadReferenceBuild enforces; with equal bytes the
    // later title would replace the earlier.
    for (const auto& [title, bytes] : expected) titleOfAudio[bytes] = title;
    for (const char* playlist : {"inflight.m3u", "login.m3u"}) {
        std::error_code missing;
        // A dangling link counts as existing here and then fails as no regular file, rather than
        // being skipped. A folder with neither playlist passes.
        if (!fs::exists(fs::symlink_status(musicFolder + "/" + playlist, missing))) continue;
        if (::testing::AssertionResult checked = CheckPlaylist(musicFolder, playlist, expected, titleOfAudio);
            !checked) {
            return checked;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace fixtures
