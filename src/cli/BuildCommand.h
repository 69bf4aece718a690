#pragma once
// harvola-build's command line: what to collect and how to build. Plain C++
// (no Qt): every argument is bytes and stays as given.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "playlist/BuildOptions.h"

namespace harvola::cli {

struct BuildCommand {
    bool reset = false;
    BuildOptions options;  // the game folder included
    bool shuffle = false;
    std::vector<std::string> paths;
};

struct ParsedCommand {
    std::optional<BuildCommand> command;  // nullopt: exit with exitCode after printing output
    int exitCode = 0;
    std::string output;  // usage or help text
};

// arguments: the command line as started, the program's name first.
// storedGameFolder gives the folder the window remembers; it is asked only
// when no --game-folder is given.
[[nodiscard]] ParsedCommand ParseBuildCommand(const std::vector<std::string>& arguments,
                                const std::function<std::string()>& storedGameFolder);

}  // namespace harvola::cli
