/*
 * Joins, splits and compares paths as plain bytes, without touching the disk. Splitting rests on
 * the platform's separator test, and display names are put back together from the split parts. The
 * comparisons and the folded key share one ASCII folding, so they agree on which names differ only
 * in case.
 */
#include "platform/PathText.h"

#include <algorithm>

namespace harvola::platform {

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    path += kSeparator;
    path.append(name);
    return path;
}

namespace {
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

PathParts SplitPath(std::string_view path) {
    size_t nameStart = 0;
    for (size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1])) {
            nameStart = i;
            break;
        }
    }
    std::string_view name = path.substr(nameStart);
    PathParts parts;
    parts.folder = std::string(path.substr(0, nameStart));
    // The dot is sought in the name alone: "/a.b/c" has no extension, while "/m/.x" gives an empty
    // base name and the extension ".x".
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        parts.baseName = std::string(name);
    } else {
        parts.baseName = std::string(name.substr(0, dot));
        parts.extension = std::string(name.substr(dot));
    }
    return parts;
}

std::string DisplayName(std::string_view path) {
    PathParts parts = SplitPath(path);
    return parts.baseName + parts.extension;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

std::string FoldedCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = FoldCase(c);
    return folded;
}

bool LessIgnoreCase(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
        auto x = static_cast<unsigned char>(FoldCase(a[i]));
        auto y = static_cast<unsigned char>(FoldCase(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // Equal but for case: "A" comes before "a", so only identical names tie.
    return a < b;
}

}  // namespace harvola::platform
