#pragma once
// Programs run as separate processes: a program under test with its output
// caught in files, and a timed run for benchmarks.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace fixtures {

struct ProcessOutcome {
    int status = -1;  // exit status, 128 + the signal that ended it, -1 when it did not start
    std::string out;
    std::string err;
};

constexpr std::uint64_t kNoFileSizeLimit = std::numeric_limits<std::uint64_t>::max();

// A limit set with setrlimit in the child before exec: RLIMIT_AS, RLIMIT_NPROC...
struct ResourceLimit {
    int resource;
    std::uint64_t value;  // soft and hard
};

// POSIX powers: a Windows run that asks for any does not start (status -1).
struct RunOptions {
    bool unprivileged = false;  // become "nobody" (or userId) first when we are root
    std::uint32_t userId = 65534;  // the user and group an unprivileged run becomes
    std::uint64_t fileSizeLimit = kNoFileSizeLimit;  // writes past it fail with EFBIG
    // Set as they are, the signals they raise (SIGXFSZ, SIGXCPU) left to the program.
    std::vector<ResourceLimit> limits = {};
    // A descriptor the child takes as its standard output instead of the
    // file (a pipe's write end); -1 for the file.
    int standardOutput = -1;
    // "NAME=VALUE" entries added to the fixed environment, each taking the
    // place of the entry of the same name there (LANG=pl_PL.UTF-8, say).
    std::vector<std::string> environment = {};
};

// Runs the program exe with args in workDir, with nothing in its environment
// but XDG_CONFIG_HOME and HOME (both configHome), LANG=C.UTF-8 and a plain
// PATH. Its standard output and error go to outDir/stdout.txt and
// outDir/stderr.txt and come back in the outcome. A child that cannot be set
// up as asked exits 120 to 122; one that cannot start exe exits 123.
// On Windows (support/win) the program gets this process's environment, as
// its settings live in the registry, not below configHome; a relative exe is
// found from workDir, ".exe" added when it has no extension; its output comes
// back with CR LF line ends turned into LF (see TextWithLf).
ProcessOutcome RunProgram(const std::string& exe, const std::vector<std::string>& args,
                          const std::string& configHome, const std::string& workDir, const std::string& outDir,
                          const RunOptions& options = {});

// Runs args[0], found on PATH, with args and this process's environment, its
// standard output thrown away, and returns the seconds until it ended. status
// gets what waitpid reports, or stays as it was when the program cannot be
// started. POSIX only: the benchmarks use it.
double TimedRun(const std::vector<std::string>& args, int* status = nullptr);

#ifdef _WIN32
// The path of name in the folder of the running test program, where the
// Windows build puts the programs under test: under Wine the build tree's
// Linux paths would not name them.
std::string BesideTestProgram(const std::string& name);
#endif

}  // namespace fixtures
