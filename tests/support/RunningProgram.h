#pragma once
// A program under test left running in the background, so a test can
// signal it, race a second one against it or give up on one that hangs.
// The Windows side is support/win/RunningProgramWin.cpp.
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
    // outStem.stdout.txt and outStem.stderr.txt, and options as RunProgram
    // takes them.
    RunningProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& configHome,
                   const std::string& workDir, const std::string& outStem, const RunOptions& options = {});
    // A program still running is killed and waited for.
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool Started() const;
    // False once the program has ended (it is then reaped and its outcome kept).
    bool Running();
    // POSIX only: Windows has no signals to send to a console program.
    void Signal(int signal) const;
    // Sends SIGSTOP and returns once the program has stopped (true), or
    // ended (false); a stop request alone returns before the stop. On
    // Windows every thread of the program is suspended.
    bool Freeze();
    // Lets a frozen program go on (SIGCONT; on Windows its threads resume).
    void Thaw();
    // The outcome once the program has ended, or nullopt when it still runs
    // after seconds.
    std::optional<ProcessOutcome> WaitFor(double seconds);
    // What the program wrote to standard output so far.
    std::string OutputSoFar() const;
#ifndef _WIN32
    // For a look at /proc/<pid>; -1 when it did not start.
    pid_t Pid() const { return pid_; }
#endif

private:
    void Reaped(int status);

#ifdef _WIN32
    void* process_ = nullptr;  // the program's HANDLE
    unsigned long processId_ = 0;
#else
    pid_t pid_ = -1;
#endif
    std::string outPath_;
    std::string errPath_;
    std::optional<ProcessOutcome> outcome_;
};

}  // namespace fixtures
