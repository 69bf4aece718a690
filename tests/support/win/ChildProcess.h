#pragma once
// A program under test started with CreateProcessW: the command line quoted
// so that CommandLineToArgvW gives back exactly the arguments, its standard
// output and error caught in files. Shared by ProcessWin.cpp and
// RunningProgramWin.cpp.
#include <windows.h>

#include <string>
#include <vector>

namespace fixtures::win {

// One command line from argv: argv[0] as the program name (quoted when it
// holds a blank; it cannot hold a quote), the rest quoted by the rules
// CommandLineToArgvW reads back, so blanks, quotes, backslashes and empty
// arguments arrive as they were.
std::wstring CommandLine(const std::vector<std::string>& argv);

// The file to start for exe: relative to workDir when exe is relative (as
// execve after chdir would find it), with ".exe" added when it has no
// extension.
std::wstring ProgramFile(const std::string& exe, const std::string& workDir);

struct Child {
    HANDLE process = nullptr;  // null when the program could not start
    DWORD processId = 0;
    std::string why;           // why it could not start
};

// Starts exe with args in workDir, with this process's environment, its
// standard output and error in outPath and errPath (made or emptied) and
// no standard input.
Child StartChild(const std::string& exe, const std::vector<std::string>& args, const std::string& workDir,
                 const std::string& outPath, const std::string& errPath);

// A finished child's exit code as a status: the code itself (0 to 255 for
// the programs under test).
int ExitStatus(HANDLE process);

}  // namespace fixtures::win
