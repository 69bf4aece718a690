// RunningProgram on Windows: a process handle, frozen by suspending its
// threads, ended by TerminateProcess.
#include "support/RunningProgram.h"

#include <windows.h>
#include <tlhelp32.h>

#include <chrono>
#include <thread>

#include "support/Fixtures.h"
#include "support/win/ChildProcess.h"

namespace fixtures {

namespace {

// Calls act on every thread of the process; false when there was none.
template <typename Act>
bool ForEachThread(DWORD processId, Act act) {
    // A thread snapshot covers the whole system whatever process id is passed, which is why the
    // loop compares the owner of each entry.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    bool any = false;
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is filled in first.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != processId) continue;
        // The context right is for Freeze, which reads the thread's context; suspending and
        // resuming need the other one.
        HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, entry.th32ThreadID);
        // A thread can end between the snapshot and this call; it is passed over and does not
        // count towards the result.
        if (thread == nullptr) continue;
        act(thread);
        any = true;
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return any;
}

}  // namespace

RunningProgram::RunningProgram(const std::string& exe, const std::vector<std::string>& args,
                               const std::string& /*configHome: the registry holds the settings*/,
                               const std::string& workDir, const std::string& outStem,
                               const RunOptions& /*POSIX powers: the Windows tests ask for none*/)
    : outPath_(outStem + ".stdout.txt"), errPath_(outStem + ".stderr.txt") {
    win::Child child = win::StartChild(exe, args, workDir, outPath_, errPath_);
    process_ = child.process;
    processId_ = child.processId;
}

RunningProgram::~RunningProgram() {
    if (process_ == nullptr) return;
    // A stored outcome means the process has already ended. Otherwise it is killed and waited for,
    // because TerminateProcess returns before the process is gone.
    if (!outcome_) {
        TerminateProcess(process_, 137);
        WaitForSingleObject(process_, INFINITE);
    }
    CloseHandle(process_);
}

bool RunningProgram::Started() const { return process_ != nullptr; }

void RunningProgram::Reaped(int status) {
    // Filled completely before it is stored, since the presence of outcome_ is what tells the
    // other methods that the program is over.
    ProcessOutcome outcome;
    outcome.status = status;
    outcome.out = TextWithLf(ReadBytes(outPath_));
    outcome.err = TextWithLf(ReadBytes(errPath_));
    outcome_ = outcome;
}

bool RunningProgram::Running() {
    if (process_ == nullptr || outcome_) return false;
    // A zero timeout polls without blocking. The first poll that finds the process ended also
    // collects its status and output, so later calls stop at the check above.
    if (WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) {
        Reaped(win::ExitStatus(process_));
        return false;
    }
    return true;
}

// The exit status follows the shell's convention: signal 9 gives 128 + 9 = 137, the status the
// destructor uses too.
void RunningProgram::Signal(int signal) const {
    // No signals to send: the program ends at once, as by SIGKILL.
    if (process_ != nullptr && !outcome_) TerminateProcess(process_, static_cast<UINT>(128 + signal));
}

bool RunningProgram::Freeze() {
    if (!Running()) return false;
    // A suspension of another process's thread takes hold asynchronously;
    // reading the thread's context waits until it has.
    const bool any = ForEachThread(processId_, [](HANDLE thread) {
        // SuspendThread returns the previous suspend count, or -1 on failure, when there is no
        // suspension to wait for.
        if (SuspendThread(thread) == static_cast<DWORD>(-1)) return;
        CONTEXT context{};
        context.ContextFlags = CONTEXT_CONTROL;
        GetThreadContext(thread, &context);
    });
    // Asked again because the program may have ended while its threads were being suspended.
    return any && Running();
}

void RunningProgram::Thaw() {
    // ResumeThread lowers the suspend count by one, so two calls of Freeze need two of Thaw.
    if (process_ != nullptr && !outcome_) ForEachThread(processId_, [](HANDLE thread) { ResumeThread(thread); });
}

std::optional<ProcessOutcome> RunningProgram::WaitFor(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Running comes before the deadline check, so a program that has already ended yields its
    // outcome even with zero seconds; nullopt means that it was still running at the deadline.
    while (Running()) {
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A program that never started has no outcome to wait for and gets a default one at once.
    if (process_ == nullptr) return ProcessOutcome{};
    return outcome_;
}

std::string RunningProgram::OutputSoFar() const { return TextWithLf(ReadBytes(outPath_)); }

}  // namespace fixtures
