#pragma once
// A request to stop, made from a signal handler and seen by long work at
// its next safe point. Only async-signal-safe operations happen in
// RequestStop.
namespace platform {

void RequestStop();
bool StopRequested();
// Makes SIGINT and SIGTERM request a stop instead of ending the process.
void StopOnInterruptSignals();

}  // namespace platform
