#pragma once
// Start-up of the Windows window: registers the common controls, names the
// application after its executable, keeps the game folder under the company
// key in the registry, and runs the dialog modally.
#include <windows.h>

#include <string>

namespace harvola::win32 {

class CPlaylistApp {
public:
    explicit CPlaylistApp(HINSTANCE instance) : instance_(instance) {}

    // Runs the window to its end; the result is the process's exit code.
    [[nodiscard]] int InitInstance();

    // The executable's file name without its extension ("harvola" for
    // harvola.exe): it captions the message boxes and names the settings.
    [[nodiscard]] static std::wstring ApplicationName();

private:
    HINSTANCE instance_;
};

}  // namespace harvola::win32
