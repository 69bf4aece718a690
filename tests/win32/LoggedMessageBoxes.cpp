// harvola.exe's message boxes for the window tests, linked in place of
// src/win32/WinMessageBoxes.cpp: when HARVOLA_MESSAGE_LOG names a file, no
// box is shown; each text is appended there as "<kind>: <text>" and taken as
// confirmed. The tests read that file.
#include <cstdio>

#include "platform/win/WideText.h"
#include "win32/WinMessageBoxes.h"

namespace harvola::win32 {

namespace {

// The file named by HARVOLA_MESSAGE_LOG, empty when unset.
std::wstring MessageLogPath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"HARVOLA_MESSAGE_LOG", path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

}  // namespace

void WinMessageBoxes::Show(const std::string& text, UINT icon, const char* kind) {
    const std::wstring logPath = MessageLogPath();
    if (logPath.empty()) {
        MessageBoxW(owner_, platform::win::Widen(text).c_str(), caption_.c_str(), MB_OK | icon);
        return;
    }
    if (FILE* log = _wfopen(logPath.c_str(), L"ab")) {
        std::fprintf(log, "%s: %s\n", kind, text.c_str());
        std::fclose(log);
    }
}

}  // namespace harvola::win32
