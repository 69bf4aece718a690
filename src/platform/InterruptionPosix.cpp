/*
 * The handler only stores to a volatile sig_atomic_t, which StopRequested polls; nothing clears
 * it, so a request lasts until exit.
 */
#include "platform/Interruption.h"

#include <csignal>

namespace harvola::platform {

namespace {
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void OnInterruptSignal(int) { stopRequested = 1; }
}  // namespace

bool StopRequested() { return stopRequested != 0; }

void StopOnInterruptSignals() {
    std::signal(SIGINT, OnInterruptSignal);
    std::signal(SIGTERM, OnInterruptSignal);
}

}  // namespace harvola::platform
