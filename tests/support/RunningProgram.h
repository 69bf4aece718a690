#pragma once
// A program under test left running in the background, so a test can
// signal it, race a second one against it or give up on one that hangs.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "support/Process.h"

namespace fixtures {

class RunningProgram {
public:
    // Starts exe as RunProgram does (same environment, workDir as its
    // folder) with its standard output and error caught in
    // outStem.stdout.txt and outStem.stderr.txt.
    RunningProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& configHome,
                   const std::string& workDir, const std::string& outStem);
    // A program still running is killed and waited for.
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t Pid() const { return pid_; }
    bool Started() const { return pid_ > 0; }
    // False once the program has ended (it is then reaped and its outcome kept).
    bool Running();
    void Signal(int signal) const;
    // Sends SIGSTOP and returns once the program has stopped (true), or
    // ended (false); a stop request alone returns before the stop.
    bool Freeze();
    // The outcome once the program has ended, or nullopt when it still runs
    // after seconds.
    std::optional<ProcessOutcome> WaitFor(double seconds);
    // What the program wrote to standard output so far.
    std::string OutputSoFar() const;

private:
    void Reaped(int status);

    pid_t pid_ = -1;
    std::string outPath_;
    std::string errPath_;
    std::optional<ProcessOutcome> outcome_;
};

}  // namespace fixtures
