#pragma once
// The words of harvola-build's command line sorted into options and paths by
// CLI11, with no meaning given to the values yet. The rules are the ones the
// program has always had: "--name value" and "--name=value"; one-letter
// options may run together ("-h"); a value is the next word whatever it
// looks like; every word after "--" is a path; a word that starts with "-"
// before that is an option, never a path, and any other word is a path, one
// that starts with "/" included, on Windows too. Words are bytes, kept as
// given.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandOptions.h"

namespace harvola::cli {

struct ScannedArguments {
    // Why the words are no command line, as the usage message says it.
    std::optional<std::string> error;
    // The values given to each option (by long name), in order; a switch has
    // one empty value per use.
    std::map<std::string_view, std::vector<std::string>> given;
    std::vector<std::string> paths;

    [[nodiscard]] bool IsSet(const CommandOption& option) const { return given.contains(option.longName); }
    // The last value given, or fallback when the option is not there.
    [[nodiscard]] std::string LastValue(const CommandOption& option, std::string_view fallback) const;
};

// words: the command line without the program's name.
[[nodiscard]] ScannedArguments ScanArguments(const std::vector<std::string>& words);

}  // namespace harvola::cli
