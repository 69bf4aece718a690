#pragma once
// Path text helpers with the semantics the rest of the program expects on
// every platform: one separator, extensions from the last dot of the last
// component, and letter-case-insensitive comparison of names.
#include <string>
#include <string_view>

namespace harvola::platform {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
inline constexpr std::string_view kLineBreak = "\r\n";
#else
inline constexpr char kSeparator = '/';
inline constexpr std::string_view kLineBreak = "\n";
#endif

// folder, one separator, name: the separator is added even when folder
// already ends in one, as listings and drops build their children.
[[nodiscard]] std::string JoinPath(std::string_view folder, std::string_view name);

// True for the characters that end a path component on this platform.
[[nodiscard]] bool IsSeparator(char c);

struct PathParts {
    std::string folder;     // everything up to and including the last separator
    std::string baseName;   // last component without its extension
    std::string extension;  // from the last dot of the last component, dot included; may be empty
};

[[nodiscard]] PathParts SplitPath(std::string_view path);

// The name a track is listed under: base name followed by extension.
[[nodiscard]] std::string DisplayName(std::string_view path);

// ASCII letter case is ignored; other bytes compare as they are.
[[nodiscard]] bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// text with ASCII letters in lower case: equal for names EqualsIgnoreCase
// finds equal, for looking them up in a set.
[[nodiscard]] std::string FoldedCase(std::string_view text);
// Strict weak order ignoring ASCII letter case; names equal but for case are
// ordered by their bytes so listings are deterministic.
[[nodiscard]] bool LessIgnoreCase(std::string_view a, std::string_view b);

}  // namespace harvola::platform
