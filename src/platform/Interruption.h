#pragma once
// A request to stop, made from a signal handler (a console control handler
// on Windows) and seen by long work at its next safe point.
namespace harvola::platform {

bool StopRequested();
// Makes SIGINT and SIGTERM request a stop instead of ending the process.
void StopOnInterruptSignals();

}  // namespace harvola::platform
