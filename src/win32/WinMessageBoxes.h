#pragma once
// The session's message boxes as modal Windows message boxes over the dialog,
// captioned with the application name.
//
// Show is defined in WinMessageBoxes.cpp for harvola.exe. The window tests
// run a build of harvola.exe that links tests/win32/LoggedMessageBoxes.cpp
// in its place, as nobody is there to press OK.
#include <windows.h>

#include <string>

#include "session/Controls.h"

namespace harvola::win32 {

class WinMessageBoxes : public MessageBoxes {
public:
    explicit WinMessageBoxes(std::wstring caption) : caption_(std::move(caption)) {}
    void SetOwner(HWND owner) { owner_ = owner; }

    void Exclamation(const std::string& text) override { Show(text, MB_ICONEXCLAMATION, "exclamation"); }
    void Plain(const std::string& text) override { Show(text, 0, "plain"); }
    void Error(const std::string& text) override { Show(text, MB_ICONERROR, "error"); }

private:
    // kind names the icon in words, for the window tests' build.
    void Show(const std::string& text, UINT icon, const char* kind);

    std::wstring caption_;
    HWND owner_ = nullptr;
};

}  // namespace harvola::win32
