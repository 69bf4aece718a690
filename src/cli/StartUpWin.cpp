/*
 * Enters the program straight from main and gives the start-up steps their Win32 form: stop
 * signals, arguments and the console's code page.
 */
#include "cli/StartUp.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/Interruption.h"
#include "platform/win/WideText.h"

int main(int argc, char* argv[]) { return harvola::cli::ProgramMain(argc, argv); }

namespace harvola::cli {

void TakeSignals() {
    platform::StopOnInterruptSignals();
    platform::FailWritesInsteadOfSignals();
}

std::vector<std::string> Utf8Arguments(int argc, char* argv[]) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // When the split fails, argv serves as it came, in the ANSI code page.
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) arguments.push_back(platform::win::Narrow(wide[i]));
    // One block holds the array and its strings, so it is freed only after the last is narrowed.
    LocalFree(wide);
    return arguments;
}

void UseUtf8Console() { SetConsoleOutputCP(CP_UTF8); }

}  // namespace harvola::cli
