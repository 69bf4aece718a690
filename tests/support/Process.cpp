#include "support/Process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "support/Fixtures.h"
#include "support/Privileges.h"

extern char** environ;

namespace fixtures {

namespace {

// Pointers into texts for exec, ending in a null pointer.
std::vector<char*> PointerList(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProcessOutcome RunProgram(const std::string& exe, const std::vector<std::string>& args,
                          const std::string& configHome, const std::string& workDir, const std::string& outDir,
                          const RunOptions& options) {
    const std::string outPath = outDir + "/stdout.txt", errPath = outDir + "/stderr.txt";
    std::vector<std::string> envText = {"XDG_CONFIG_HOME=" + configHome, "HOME=" + configHome, "LANG=C.UTF-8",
                                        "PATH=/usr/bin:/bin"};
    std::vector<char*> env = PointerList(envText);
    std::vector<std::string> argvText = {exe};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv = PointerList(argvText);
    const bool drop = options.unprivileged && geteuid() == 0;

    ProcessOutcome outcome;
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_t pid = (out >= 0 && err >= 0) ? fork() : -1;
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(workDir.c_str()) != 0) _exit(120);
        if (options.fileSizeLimit != kNoFileSizeLimit) {
            signal(SIGXFSZ, SIG_IGN);  // stays ignored across exec: writes fail with EFBIG
            const auto bytes = static_cast<rlim_t>(options.fileSizeLimit);
            struct rlimit limit = {bytes, bytes};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(121);
        }
        if (drop && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(122);
        execve(exe.c_str(), argv.data(), env.data());
        _exit(123);
    }
    if (pid > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
    outcome.out = ReadBytes(outPath);
    outcome.err = ReadBytes(errPath);
    return outcome;
}

double TimedRun(const std::vector<std::string>& args, int* status) {
    std::vector<std::string> argvText = args;
    std::vector<char*> argv = PointerList(argvText);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int ended = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &ended, 0);
        if (status) *status = ended;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return seconds;
}

}  // namespace fixtures
