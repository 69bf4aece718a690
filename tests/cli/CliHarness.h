#pragma once
// harvola-build as a real process in a temporary folder: its configuration
// folder, the folder it runs in, a folder for its caught output and a game
// folder. HARVOLA_BUILD_EXE is the program's path, set for cli_tests on
// Linux; on Windows it is harvola-build.exe beside the tests.
#include <filesystem>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/Process.h"
#include "support/RememberedGameFolder.h"
#ifdef _WIN32
#ifndef HARVOLA_BUILD_EXE
#define HARVOLA_BUILD_EXE ::fixtures::BesideTestProgram("harvola-build.exe")
#endif
#else
#include "support/Privileges.h"
#endif

namespace fixtures {

struct Cli {
    TempDir dir;
    std::string config = dir.Join("config");
    std::string work = dir.Join("work");
    std::string out = dir.Join("out");
    std::string game = dir.Join("ZAQ");
    std::string music = NativePath(game + "/res/Sound/Music");
    // No remembered folder unless the test sets one.
    RememberedGameFolder remembered{config};

    Cli() {
        namespace fs = std::filesystem;
        for (const auto& folder : {config, work, out, game}) fs::create_directories(folder);
        // An unprivileged child must reach everything below the folder.
        fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    }
    Cli(const Cli&) = delete;
    Cli& operator=(const Cli&) = delete;

    // Runs harvola-build with args in the work folder.
    ProcessOutcome Run(const std::vector<std::string>& args, const RunOptions& options = {}) {
        return RunProgram(options.unprivileged ? ReachableCopy() : HARVOLA_BUILD_EXE, args, config, work, out,
                          options);
    }
    // The build tree may sit below a folder only root may enter (a checkout
    // in /root), so an unprivileged run starts a copy of the program from
    // inside the temporary folder.
    std::string ReachableCopy() {
        namespace fs = std::filesystem;
        const std::string copy =
            dir.Join("bin/harvola-build" + std::filesystem::path(HARVOLA_BUILD_EXE).extension().string());
        if (!fs::exists(copy)) {
            fs::create_directories(dir.Join("bin"));
            fs::copy_file(HARVOLA_BUILD_EXE, copy);
            fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
            // On Linux the program proper, which harvola-build loads from beside itself.
            const fs::path program = fs::path(HARVOLA_BUILD_EXE).parent_path() / "harvola-build.so";
            if (fs::exists(program)) {
                fs::copy_file(program, dir.Join("bin/harvola-build.so"));
                fs::permissions(dir.Join("bin/harvola-build.so"), fs::perms::owner_all | fs::perms::group_read |
                                                                      fs::perms::others_read);
            }
            // The modules it loads (conversion, settings), which the program
            // finds from its own folder.
#ifdef HARVOLA_CONVERT_MODULE
            const fs::path modules = fs::path(HARVOLA_CONVERT_MODULE).parent_path();
            const fs::path bin = fs::path(HARVOLA_BUILD_EXE).parent_path();
            const fs::path beside = dir.Join("") / fs::relative(modules, bin.parent_path());
            fs::create_directories(beside);
            for (const auto& module : fs::directory_iterator(modules)) {
                fs::copy_file(module.path(), beside / module.path().filename());
            }
#endif
        }
        return copy;
    }
#ifndef _WIN32
    // Lets an unprivileged run write the game folder when we are root.
    void GiveGameToNobody() { GiveToUnprivileged(game); }
#endif
};

}  // namespace fixtures
