#pragma once
// harvola-build started in the background in a Cli's folders, its output
// caught under out/<stem>.
#include <string>
#include <vector>

#include "CliHarness.h"
#include "support/RunningProgram.h"

namespace fixtures {

inline std::unique_ptr<RunningProgram> StartCli(Cli& cli, const std::vector<std::string>& args,
                                                const std::string& stem) {
    return std::make_unique<RunningProgram>(HARVOLA_BUILD_EXE, args, cli.config, cli.work, cli.out + "/" + stem);
}

inline std::vector<std::string> BuildArgs(const Cli& cli, const std::vector<std::string>& paths) {
    std::vector<std::string> args = {"--game-folder", cli.game};
    args.insert(args.end(), paths.begin(), paths.end());
    return args;
}

}  // namespace fixtures
