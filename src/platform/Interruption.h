#pragma once
// A request to stop, made from a signal handler (a console control handler
// on Windows) and seen by long work at its next safe point.
namespace harvola::platform {

bool StopRequested();
// Makes SIGINT, SIGTERM, SIGHUP (the terminal closed) and SIGXCPU (the
// processor-time limit reached) request a stop instead of ending the
// process. Safe to call more than once, and before anything else has run.
void StopOnInterruptSignals();
// Makes a write to a pipe or socket no one reads any more (SIGPIPE) and a
// write past the file size limit (SIGXFSZ) fail with EPIPE or EFBIG, which
// the writer then handles, instead of ending the process. Windows has no
// such signals.
void FailWritesInsteadOfSignals();

}  // namespace harvola::platform
