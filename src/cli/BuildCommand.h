#pragma once
// harvola-build's command line: what to collect and how to build.
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

struct BuildCommand {
    bool reset = false;
    std::string gameFolder;
    int typeSelection = 0;  // 0 Gameplay, 1 Login Screen, as the window's combo
    std::string maxSizeMb = "10";
    bool allowVbr = false;
    bool useFileNames = false;
    bool shuffle = false;
    bool saveLog = false;
    bool debug = false;
    std::string codePage;
    std::vector<std::string> paths;
};

struct ParsedCommand {
    std::optional<BuildCommand> command;  // nullopt: exit with exitCode after printing output
    int exitCode = 0;
    std::string output;  // usage or help text
};

// storedGameFolder is the folder the window remembers, used when none is given.
ParsedCommand ParseBuildCommand(const QStringList& arguments, const QString& storedGameFolder);
