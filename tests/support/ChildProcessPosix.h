#pragma once
// Starting a program under test on POSIX systems, shared by RunProgram
// (which waits for it) and RunningProgram (which does not).
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/Process.h"

namespace fixtures {

// Pointers into texts for exec, ending in a null pointer.
std::vector<char*> PointerList(std::vector<std::string>& texts);

// Forks and execs exe with args as RunProgram describes: its own small
// environment with configHome as the configuration folder, workDir as its
// folder, standard output and error in outPath and errPath (made or
// emptied), and options applied in the child. The child starts with every
// signal at its default action and none blocked, as from a shell, whatever
// this process ignores. Returns once the child has called exec (or ended):
// a signal sent then reaches the program, not the fork. The child's pid, or
// -1 when the files could not be opened or the fork failed.
pid_t StartChild(const std::string& exe, const std::vector<std::string>& args, const std::string& configHome,
                 const std::string& workDir, const std::string& outPath, const std::string& errPath,
                 const RunOptions& options = {});

// A waitpid status as a ProcessOutcome status: the exit code, or 128 plus
// the signal that ended the program.
int OutcomeStatus(int waitStatus);

}  // namespace fixtures
