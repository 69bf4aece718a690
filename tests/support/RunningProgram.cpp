#include "support/RunningProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/Fixtures.h"

namespace fixtures {

namespace {

std::vector<char*> PointerList(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

RunningProgram::RunningProgram(const std::string& exe, const std::vector<std::string>& args,
                               const std::string& configHome, const std::string& workDir, const std::string& outStem)
    : outPath_(outStem + ".stdout.txt"), errPath_(outStem + ".stderr.txt") {
    std::vector<std::string> envText = {"XDG_CONFIG_HOME=" + configHome, "HOME=" + configHome, "LANG=C.UTF-8",
                                        "PATH=/usr/bin:/bin"};
    std::vector<char*> env = PointerList(envText);
    std::vector<std::string> argvText = {exe};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv = PointerList(argvText);
    int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0 && err >= 0) pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(workDir.c_str()) != 0) _exit(120);
        execve(exe.c_str(), argv.data(), env.data());
        _exit(123);
    }
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
}

RunningProgram::~RunningProgram() {
    if (pid_ > 0 && !outcome_) {
        ::kill(pid_, SIGKILL);
        ::kill(pid_, SIGCONT);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

void RunningProgram::Reaped(int status) {
    ProcessOutcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = ReadBytes(outPath_);
    outcome.err = ReadBytes(errPath_);
    outcome_ = outcome;
}

bool RunningProgram::Started() const { return pid_ > 0; }

bool RunningProgram::Running() {
    if (pid_ <= 0 || outcome_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        Reaped(status);
        return false;
    }
    return true;
}

void RunningProgram::Signal(int signal) const {
    // A program already reaped keeps its pid no longer; nothing to signal.
    if (pid_ > 0 && !outcome_) ::kill(pid_, signal);
}

bool RunningProgram::Freeze() {
    if (pid_ <= 0 || outcome_) return false;
    ::kill(pid_, SIGSTOP);
    int status = 0;
    if (waitpid(pid_, &status, WUNTRACED) != pid_) return false;
    if (WIFSTOPPED(status)) return true;
    Reaped(status);
    return false;
}

void RunningProgram::Thaw() { Signal(SIGCONT); }

std::optional<ProcessOutcome> RunningProgram::WaitFor(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (Running()) {
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (pid_ <= 0) return ProcessOutcome{};
    return outcome_;
}

std::string RunningProgram::OutputSoFar() const { return ReadBytes(outPath_); }

}  // namespace fixtures
