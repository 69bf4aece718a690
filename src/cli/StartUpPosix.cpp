#include "cli/StartUp.h"

#include "platform/Interruption.h"

// What the launcher (LauncherPosix.cpp) calls once the program is loaded.
extern "C" [[gnu::visibility("default")]] int HarvolaBuildMain(int argc, char* argv[]) {
    return harvola::cli::ProgramMain(argc, argv);
}

namespace harvola::cli {

void TakeSignals() {
    platform::StopOnInterruptSignals();
    platform::FailWritesInsteadOfSignals();
}

std::vector<std::string> Utf8Arguments(int argc, char* argv[]) { return std::vector<std::string>(argv, argv + argc); }

void UseUtf8Console() {}  // terminals take the bytes as they are

}  // namespace harvola::cli
