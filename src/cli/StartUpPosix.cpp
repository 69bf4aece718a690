#include "cli/StartUp.h"

#include "platform/Interruption.h"

namespace harvola::cli {

namespace {

// Entries of the program's .preinit_array run before the start-up code of
// every library it loads (Qt's, FFmpeg's, the C++ library's) and before its
// own static objects: from then on a stop signal is a request, not the
// end, however early it comes.
void TakeSignalsFirst(int, char**, char**) { TakeSignals(); }

[[gnu::used, gnu::section(".preinit_array")]] void (*kTakeSignalsFirst)(int, char**, char**) =
    &TakeSignalsFirst;

}  // namespace

void TakeSignals() {
    platform::StopOnInterruptSignals();
    platform::FailWritesInsteadOfSignals();
}

std::vector<std::string> Utf8Arguments(int argc, char* argv[]) { return std::vector<std::string>(argv, argv + argc); }

void UseUtf8Console() {}  // terminals take the bytes as they are

}  // namespace harvola::cli
