#pragma once
// A request to stop, made from a signal handler (a console control handler
// on Windows) and seen by long work at its next safe point.
namespace harvola::platform {

[[nodiscard]] bool StopRequested();
// Makes SIGINT, SIGTERM, SIGHUP (the terminal closed) and SIGXCPU (the
// processor-time limit reached) request a stop instead of ending the
// process, and lets through those HoldInterruptSignals held back: one that
// came meanwhile is a stop request now. Safe to call more than once.
void StopOnInterruptSignals();
// Holds those signals back (blocks them) until StopOnInterruptSignals: for
// a program that has slow work to do before it can take them, such as
// loading its libraries. Windows asks nothing of the kind.
void HoldInterruptSignals();
// Makes a write to a pipe or socket no one reads any more (SIGPIPE) and a
// write past the file size limit (SIGXFSZ) fail with EPIPE or EFBIG, which
// the writer then handles, instead of ending the process. Windows has no
// such signals.
void FailWritesInsteadOfSignals();

}  // namespace harvola::platform
