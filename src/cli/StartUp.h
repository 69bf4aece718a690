#pragma once
// What harvola-build was started with, as the UTF-8 the program works in,
// and a console that shows UTF-8 status lines.
#include <string>
#include <vector>

namespace harvola::cli {

// The command line's arguments as UTF-8. Linux hands them over as bytes;
// Windows' argv is in the ANSI code page, which cannot hold every file name,
// so there they are read from the wide command line instead.
[[nodiscard]] std::vector<std::string> Utf8Arguments(int argc, char* argv[]);

// The whole program: main on Windows, and what the launcher runs on Linux
// once it has loaded the program (LauncherPosix.cpp).
[[nodiscard]] int ProgramMain(int argc, char* argv[]);

// Makes a stop signal (Ctrl+C, kill, the terminal closed) request a stop at
// the build's next safe point, lets through one the launcher held back, and
// makes a closed output fail its writes rather than end the program.
void TakeSignals();

// Makes the console show the UTF-8 the status lines are written in.
void UseUtf8Console();

}  // namespace harvola::cli
