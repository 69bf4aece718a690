/*
 * Builds the argument and environment lists, opens the output files and forks. The child redirects
 * its output, sets signals, limits and user, then execs, while the parent waits on a pipe that
 * closes at that moment. The lists are built before the fork because the child must not allocate
 * memory. A step that fails in the child becomes its exit code, 120 to 123, which the caller gets
 * from waitpid by way of OutcomeStatus. StartChild does not reap the child.
 */
#include "support/ChildProcessPosix.h"

#include <fcntl.h>
#include <cerrno>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Privileges.h"

namespace fixtures {

// The pointers lead into the strings themselves, so texts must outlive the result and stay
// unchanged while it is in use.
std::vector<char*> PointerList(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

pid_t StartChild(const std::string& exe, const std::vector<std::string>& args, const std::string& configHome,
                 const std::string& workDir, const std::string& outPath, const std::string& errPath,
                 const RunOptions& options) {
    std::vector<std::string> envText = {"XDG_CONFIG_HOME=" + configHome, "HOME=" + configHome, "LANG=C.UTF-8",
                                        "PATH=/usr/bin:/bin"};
    for (const std::string& entry : options.environment) {
        // The name keeps its '=', so "LANG=de" replaces "LANG=C.UTF-8" but would leave
        // "LANGUAGE=en" alone. A later entry replaces an earlier one of the same name.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(envText, [&name](const std::string& fixed) { return fixed.starts_with(name); });
        envText.push_back(entry);
    }
    std::vector<char*> env = PointerList(envText);
    std::vector<std::string> argvText = {exe};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv = PointerList(argvText);
    const bool drop = options.unprivileged && geteuid() == 0;

    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (options.standardOutput >= 0 && out >= 0) out = ::dup3(options.standardOutput, out, O_CLOEXEC);
    int execSeen[2] = {-1, -1};  // closed by the exec: the read end then sees its end
    const bool ready = out >= 0 && err >= 0 && ::pipe2(execSeen, O_CLOEXEC) == 0;
    const pid_t pid = ready ? fork() : -1;
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(workDir.c_str()) != 0) _exit(120);
        for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const ResourceLimit& resourceLimit : options.limits) {
            const auto value = static_cast<rlim_t>(resourceLimit.value);
            struct rlimit limit = {value, value};
            if (setrlimit(resourceLimit.resource, &limit) != 0) _exit(121);
        }
        if (options.fileSizeLimit != kNoFileSizeLimit) {
            signal(SIGXFSZ, SIG_IGN);  // stays ignored across exec: writes fail with EFBIG
            const auto bytes = static_cast<rlim_t>(options.fileSizeLimit);
            struct rlimit limit = {bytes, bytes};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(121);
        }
        // The user id goes last: once setuid has given up root, setgroups and setgid would be
        // refused.
        if (drop && (setgroups(0, nullptr) != 0 || setgid(options.userId) != 0 || setuid(options.userId) != 0)) _exit(122);
        execve(exe.c_str(), argv.data(), env.data());
        _exit(123);
    }
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
    // The parent's own write end must go before the read below, which would otherwise never see
    // the end of the pipe.
    if (execSeen[1] >= 0) ::close(execSeen[1]);
    if (execSeen[0] >= 0) {
        char byte = 0;
        while (pid > 0 && ::read(execSeen[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::close(execSeen[0]);
    }
    return pid;
}

int OutcomeStatus(int waitStatus) {
    // A program killed by SIGKILL (9) gives 137.
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

}  // namespace fixtures
