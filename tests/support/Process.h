#pragma once
// Programs run as separate processes: a program under test with its output
// caught in files, and a timed run for benchmarks.
#include <sys/resource.h>

#include <string>
#include <vector>

namespace fixtures {

struct ProcessOutcome {
    int status = -1;  // exit status, 128 + the signal that ended it, -1 when it did not start
    std::string out;
    std::string err;
};

struct RunOptions {
    bool unprivileged = false;  // become "nobody" first when we are root
    rlim_t fileSizeLimit = RLIM_INFINITY;  // writes past it fail with EFBIG
};

// Runs the program exe with args in workDir, with nothing in its environment
// but XDG_CONFIG_HOME and HOME (both configHome), LANG=C.UTF-8 and a plain
// PATH. Its standard output and error go to outDir/stdout.txt and
// outDir/stderr.txt and come back in the outcome. A child that cannot be set
// up as asked exits 120 to 122; one that cannot start exe exits 123.
ProcessOutcome RunProgram(const std::string& exe, const std::vector<std::string>& args,
                          const std::string& configHome, const std::string& workDir, const std::string& outDir,
                          const RunOptions& options = {});

// Runs args[0], found on PATH, with args and this process's environment, its
// standard output thrown away, and returns the seconds until it ended. status
// gets what waitpid reports, or stays as it was when the program cannot be
// started.
double TimedRun(const std::vector<std::string>& args, int* status = nullptr);

}  // namespace fixtures
