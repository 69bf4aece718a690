/*
 * Starts a program, waits for it to end and reports the result: RunProgram gathers its status and
 * output, TimedRun measures how long it took.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>

#include "support/ChildProcessPosix.h"
#include "support/Fixtures.h"

extern char** environ;

namespace fixtures {

ProcessOutcome RunProgram(const std::string& exe, const std::vector<std::string>& args,
                          const std::string& configHome, const std::string& workDir, const std::string& outDir,
                          const RunOptions& options) {
    const std::string outPath = outDir + "/stdout.txt", errPath = outDir + "/stderr.txt";
    ProcessOutcome outcome;
    const pid_t pid = StartChild(exe, args, configHome, workDir, outPath, errPath, options);
    // Without a child, status keeps its initial -1.
    if (pid > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.status = OutcomeStatus(status);
    }
    outcome.out = ReadBytes(outPath);
    outcome.err = ReadBytes(errPath);
    return outcome;
}

double TimedRun(const std::vector<std::string>& args, int* status) {
    // argv needs pointers to writable characters, which the const args cannot give.
    std::vector<std::string> argvText = args;
    std::vector<char*> argv = PointerList(argvText);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Taken before the spawn, so the time includes starting the program; the steady clock ignores
    // changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int ended = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &ended, 0);
        // This is the raw wait status, to be read with WIFEXITED and WEXITSTATUS: on Linux exit
        // code 1 arrives as 256.
        if (status) *status = ended;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return seconds;
}

}  // namespace fixtures
