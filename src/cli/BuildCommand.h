#pragma once
// harvola-build's command line: what to collect and how to build.
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "build/BuildOptions.h"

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

// storedGameFolder is the folder the window remembers, used when none is given.
ParsedCommand ParseBuildCommand(const QStringList& arguments, const QString& storedGameFolder);
