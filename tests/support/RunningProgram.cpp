/*
 * Starts a child process with its output going to two files and follows it by pid until waitpid
 * collects it. A positive pid with no stored outcome means the child has still to be reaped; the
 * signalling, polling and clean-up paths test for that before they touch the pid. Running and
 * Freeze can each be the one to see the end, and both hand the status to Reaped, after which the
 * outcome answers later calls.
 */
#include "support/RunningProgram.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/ChildProcessPosix.h"
#include "support/Fixtures.h"

namespace fixtures {

RunningProgram::RunningProgram(const std::string& exe, const std::vector<std::string>& args,
                               const std::string& configHome, const std::string& workDir, const std::string& outStem,
                               const RunOptions& options)
    : outPath_(outStem + ".stdout.txt"), errPath_(outStem + ".stderr.txt") {
    pid_ = StartChild(exe, args, configHome, workDir, outPath_, errPath_, options);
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
    outcome.status = OutcomeStatus(status);
    outcome.out = ReadBytes(outPath_);
    outcome.err = ReadBytes(errPath_);
    outcome_ = outcome;
}

bool RunningProgram::Started() const { return pid_ > 0; }

bool RunningProgram::Running() {
    if (pid_ <= 0 || outcome_) return false;
    int status = 0;
    // WNOHANG returns 0 at once while the child lives, so this polls without blocking.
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
    // WUNTRACED makes waitpid report a stop as well as an end. If the child ended first, this call
    // has consumed its status, so it must be stored below; a later waitpid could not get it again.
    if (waitpid(pid_, &status, WUNTRACED) != pid_) return false;
    if (WIFSTOPPED(status)) return true;
    Reaped(status);
    return false;
}

void RunningProgram::Thaw() { Signal(SIGCONT); }

std::optional<ProcessOutcome> RunningProgram::WaitFor(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (Running()) {
        // Tested after the poll, so even a wait of 0 seconds notices a child that has already
        // ended.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (pid_ <= 0) return ProcessOutcome{};
    return outcome_;
}

std::string RunningProgram::OutputSoFar() const { return ReadBytes(outPath_); }

}  // namespace fixtures
