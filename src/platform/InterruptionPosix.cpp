#include "platform/Interruption.h"

#include <signal.h>

#include <initializer_list>

namespace harvola::platform {

namespace {
volatile sig_atomic_t stopRequested = 0;

extern "C" void OnInterruptSignal(int) { stopRequested = 1; }

// SA_RESTART: a read or write under way when the signal comes goes on, and
// the stop is seen at the next safe point.
void Take(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

const int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXCPU};

sigset_t InterruptSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : kInterruptSignals) sigaddset(&signals, signal);
    return signals;
}
}  // namespace

bool StopRequested() { return stopRequested != 0; }

void StopOnInterruptSignals() {
    for (int signal : kInterruptSignals) Take(signal, OnInterruptSignal);
    const sigset_t signals = InterruptSignals();
    sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

void HoldInterruptSignals() {
    const sigset_t signals = InterruptSignals();
    sigprocmask(SIG_BLOCK, &signals, nullptr);
}

void FailWritesInsteadOfSignals() {
    for (int signal : {SIGPIPE, SIGXFSZ}) Take(signal, SIG_IGN);
}

}  // namespace harvola::platform
