// A stop asked for from the console (Ctrl+C, Ctrl+Break, closing the
// window) on Windows. The handler runs on a thread of its own, so it only
// sets the flag that long work checks at its safe points.
#include "platform/Interruption.h"

#include <windows.h>

#include <atomic>

namespace harvola::platform {

namespace {
std::atomic<bool> stopRequested{false};

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    stopRequested = true;
    return TRUE;
}
}  // namespace

bool StopRequested() { return stopRequested; }

void StopOnInterruptSignals() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

void HoldInterruptSignals() {}  // the console's handler is in place before any library can delay it

// A write to a closed pipe fails with EPIPE or EINVAL there; no signal ends the process.
void FailWritesInsteadOfSignals() {}

}  // namespace harvola::platform
