/*
 * Lays out the help text in two columns from the option table. HelpText makes all the names first,
 * since the longest sets the column; Entry then puts each name beside its description, which
 * Wrapped has broken into lines.
 */
#include "cli/HelpText.h"

#include <algorithm>
#include <vector>

#include "cli/CommandOptions.h"

namespace harvola::cli {

namespace {

constexpr size_t kLineWidth = 79;
constexpr std::string_view kIndent = "  ";
// Caps the column so that one long name cannot squeeze the descriptions into a narrow strip.
constexpr size_t kLongestNameColumn = 50;

// "-h, --help" or "--type <TYPE>".
std::string NamesOf(const CommandOption& option) {
    std::string names;
    if (!option.shortName.empty()) names.append("-").append(option.shortName).append(", ");
    names.append("--").append(option.longName);
    if (!option.valueName.empty()) names.append(" <").append(option.valueName).append(">");
    return names;
}

// Words in order, broken into lines of at most width characters.
std::vector<std::string> Wrapped(std::string_view text, size_t width) {
    std::vector<std::string> lines(1);
    size_t start = 0;
    // The test includes text.size(), so an empty text still takes one pass and gives one empty
    // line. After the last word start is size() + 1, which ends the loop.
    while (start <= text.size()) {
        size_t end = std::min(text.find(' ', start), text.size());
        std::string_view word = text.substr(start, end - start);
        std::string& line = lines.back();
        if (line.empty()) {
            line = word;
        } else if (line.size() + 1 + word.size() <= width) {
            line.append(" ").append(word);
        } else {
            // A word longer than width gets a line of its own and is not cut.
            lines.emplace_back(word);
        }
        start = end + 1;
    }
    return lines;
}

// The names padded to the column, the description beside them.
std::string Entry(const std::string& names, std::string_view description, size_t column) {
    std::string text;
    // What is left after the indent, the column and one blank: with a column of 20 it is 79 - (2 +
    // 20 + 1) = 56.
    const size_t width = kLineWidth - (kIndent.size() + column + 1);
    bool first = true;
    for (const std::string& line : Wrapped(description, width)) {
        std::string label = first ? names : std::string();
        // Pads but never cuts: a name longer than the column pushes its description to the right.
        label.resize(std::max(column, label.size()), ' ');
        text.append(kIndent).append(label).append(" ").append(line).append("\n");
        first = false;
    }
    return text;
}

}  // namespace

std::string HelpText(std::string_view programName) {
    std::vector<std::string> names;
    // Starts from the PATH label because that row shares the column with the options.
    size_t longest = kPathsName.size();
    for (const CommandOption* option : kOptions) {
        names.push_back(NamesOf(*option));
        longest = std::max(longest, names.back().size());
    }
    // With the present table the longest name is "--game-folder <DIR>" with 19 characters, so the
    // column is 20.
    const size_t column = std::min(kLongestNameColumn, longest + 1);

    std::string text;
    text.append("Usage: ").append(programName).append(" [options] ").append(kPathsSyntax).append("\n");
    text.append(kProgramDescription).append("\n\nOptions:\n");
    for (size_t i = 0; i < kOptions.size(); ++i) text += Entry(names[i], kOptions[i]->description, column);
    text.append("\nArguments:\n");
    text += Entry(std::string(kPathsName), kPathsDescription, column);
    return text;
}

}  // namespace harvola::cli
